// Key codes in the DOS convention: a plain key is its character; an extended key reads as 0
// and then its scan code, which every caller takes as the key.
#pragma once

#include <cstdint>

namespace veloran {

inline constexpr std::uint8_t KeyBackspace = 8;
inline constexpr std::uint8_t KeyTab = 9;
inline constexpr std::uint8_t KeyEnter = 13;
inline constexpr std::uint8_t KeyCtrlC = 3;
inline constexpr std::uint8_t KeyCtrlY = 25;
// Taken by the terminal backend for itself: a redraw of the whole screen, a stop (as SIGTSTP)
// and a quit (as SIGQUIT).
inline constexpr std::uint8_t KeyCtrlL = 12;
inline constexpr std::uint8_t KeyCtrlZ = 26;
inline constexpr std::uint8_t KeyCtrlBackslash = 28;
inline constexpr std::uint8_t KeyEsc = 27;

// Scan codes of extended keys.
inline constexpr std::uint8_t ScanF1 = 59;
inline constexpr std::uint8_t ScanF2 = 60;
inline constexpr std::uint8_t ScanF3 = 61;
inline constexpr std::uint8_t ScanF4 = 62;
inline constexpr std::uint8_t ScanF5 = 63;
inline constexpr std::uint8_t ScanF6 = 64;
inline constexpr std::uint8_t ScanF7 = 65;
inline constexpr std::uint8_t ScanF8 = 66;
inline constexpr std::uint8_t ScanF9 = 67;
inline constexpr std::uint8_t ScanF10 = 68;
inline constexpr std::uint8_t ScanHome = 71;
inline constexpr std::uint8_t ScanUp = 72;
inline constexpr std::uint8_t ScanPgUp = 73;
inline constexpr std::uint8_t ScanLeft = 75;
inline constexpr std::uint8_t ScanRight = 77;
inline constexpr std::uint8_t ScanEnd = 79;
inline constexpr std::uint8_t ScanDown = 80;
inline constexpr std::uint8_t ScanPgDn = 81;
inline constexpr std::uint8_t ScanIns = 82;
inline constexpr std::uint8_t ScanDel = 83;
inline constexpr std::uint8_t ScanShiftF1 = 84;  // Shift+F1 .. Shift+F10: 84 .. 93
inline constexpr std::uint8_t ScanF11 = 133;
inline constexpr std::uint8_t ScanF12 = 134;
// The mouse, where the terminal reports it, in codes no key of the keyboard has: a click of
// its first button (the cell it hit is in the kit, KitState::Mouse) and a step of its wheel.
// Only readers that ask for the mouse see them (ReadKeyOrMouse).
inline constexpr std::uint8_t ScanMouseClick = 0xF0;
inline constexpr std::uint8_t ScanWheelUp = 0xF1;
inline constexpr std::uint8_t ScanWheelDown = 0xF2;
inline constexpr bool IsMouseScan(std::uint8_t scan) {
  return scan >= ScanMouseClick && scan <= ScanWheelDown;
}

}  // namespace veloran
