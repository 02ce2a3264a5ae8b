// The screen and keyboard kit: a current text window, a text attribute and a cursor over the
// screen memory, writing text and reading keys through the installed backend.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/backend.h"

namespace veloran {

struct KitState {
  // Zero-based column in the low byte, zero-based row in the high byte.
  std::uint16_t WindowUpperLeft = 0x0000;
  std::uint16_t WindowLowerRight = 0x184F;
  std::uint8_t TextAttribute = 0x07;
  CursorView Cursor;  // absolute screen position and shape
  // Where the last mouse report came from (screen column and row), for whoever reads it.
  CursorView Mouse;
  // The keys named on the key-hint row, by screen column, as whoever draws the row sets them:
  // a click on a name, while the cell there is still the one noted, is that key.
  struct HintKey {
    KeyPress Key;
    Cell Shown;
  };
  int HintRow = 0;
  std::array<HintKey, 80> HintKeys{};
};

// The program's one kit. Its fields are the toolkit's to read and assign directly.
KitState& Kit();

// The kit's window corners and attribute, as a window or an overlay saves them to put back.
struct KitWindow {
  std::uint16_t UpperLeft = 0x0000;
  std::uint16_t LowerRight = 0x184F;
  std::uint8_t Attribute = 0x07;
};
KitWindow CurrentKitWindow();
// Assigns them back directly: the cursor stays where it is and nothing is cleared.
void RestoreKitWindow(const KitWindow& saved);

// Start-up: the whole screen as window, light grey on black, cursor at (1, 1), normal shape.
void InitKit();

void SetTextWindow(int left, int top, int right, int bottom);
void ClearTextWindow();
void PlaceCursor(int column, int row);  // 1-based in the current window
int CursorColumn();                     // 1-based in the current window
int CursorRow();
void SetTextColour(int colour);
void SetBackColour(int colour);
// Code page 437 bytes. 7 sounds the bell, 8 steps back, 10 and 13 are line feed and return.
void WriteText(std::string_view text);
// A plain key returns its character; an extended key returns 0, then its scan code on the
// next call. Ctrl+C writes "^C" and a line break and ends the program (ProgramEnd). A click
// on a key's name in the hint row is that key; any other mouse report is passed over. Text
// pasted into the terminal is passed over whole: a paste is never commands.
std::uint8_t NextKey();
// One key as a single code: a plain key's character, or an extended key's scan code with
// Extended set (NextKey's leading 0 read and dropped).
struct KeyCode {
  std::uint8_t Code = 0;
  bool Extended = false;
  bool Pasted = false;  // a character of a paste (ReadKeyOrPaste only)
};
KeyCode ReadKeyCode();
// As ReadKeyCode, but a mouse report that is no hint-row key comes back too, as its extended
// code (ScanMouseClick with the cell in Kit().Mouse, ScanWheelUp, ScanWheelDown).
KeyCode ReadKeyOrMouse();
// As ReadKeyCode, but a character pasted into the terminal comes back too, with Pasted set:
// for a field that takes text.
KeyCode ReadKeyOrPaste();
// The rest of the paste that the key read last came from goes unread.
void DropPaste();
void CursorNormal();
void CursorBlock();
void CursorHidden();
void Pause(int milliseconds);
void ToneOn(int hertz);
void ToneOff();
// The time of day in hundredths of a second since midnight.
std::uint32_t TimeOfDayNow();

}  // namespace veloran
