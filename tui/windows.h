// Framed windows over the screen memory. Opening a window saves the cells it covers (shadow
// included) and the kit's window and attribute; closing it puts all of them back, so windows
// close in the reverse order of opening.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen_memory.h"

namespace veloran {

enum FrameStyle : std::int8_t { FrameBlank = 0, FrameSingle = 1, FrameDouble = 2 };

inline constexpr std::uint8_t ShadowOn = 1;
inline constexpr std::uint8_t ShadowOff = 0;

// Per style: vertical, horizontal, lower-left, lower-right, upper-left, upper-right.
inline constexpr std::array<std::array<std::uint8_t, 6>, 3> FrameChars{{
    {32, 32, 32, 32, 32, 32},
    {179, 196, 192, 217, 218, 191},
    {186, 205, 200, 188, 201, 187},
}};

struct TextWindow {
  std::uint8_t Left = 0;
  std::uint8_t Top = 0;
  std::uint8_t Width = 0;
  std::uint8_t Height = 0;
  std::uint8_t Background = 0;
  std::uint8_t Foreground = 0;
  FrameStyle Style = FrameBlank;
  std::string Title;
  std::uint8_t Shadow = ShadowOff;
  std::vector<Cell> SaveBuffer;  // the covered cells, row by row, while the window is open
  std::uint16_t SavedUpperLeft = 0;
  std::uint16_t SavedLowerRight = 0;
  std::uint16_t SavedAttr = 0;
};

void InitWindows();
void DefineWindow(std::uint8_t left, std::uint8_t top, std::uint8_t width, std::uint8_t height,
                  std::uint8_t background, std::uint8_t foreground, FrameStyle style,
                  std::string_view title, std::uint8_t shadow, TextWindow& window);
void OpenWindow(TextWindow& window);
void ActivateWindow(TextWindow& window);
void CloseWindow(TextWindow& window);

// Writes text at a position of the kit's current window: the screens' usual pair of calls.
void WriteAt(int column, int row, std::string_view text);
// A single line across a double frame `width` wide, joined to both sides: it divides a window,
// or joins a heading to the list beneath it.
std::string JoiningLine(int width);

}  // namespace veloran
