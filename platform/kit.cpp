#include "platform/kit.h"

#include <optional>

#include "platform/keys.h"
#include "platform/program_end.h"
#include "platform/screen_memory.h"

namespace veloran {

namespace {

// The scan code of an extended key whose 0 has been returned but not the code itself.
std::optional<std::uint8_t> pendingScan;
// The paste that the key read last came from; 0 for a key typed.
std::uint32_t lastPaste = 0;

int WindowLeft() {
  return (Kit().WindowUpperLeft & 0xFF) + 1;
}
int WindowTop() {
  return (Kit().WindowUpperLeft >> 8) + 1;
}
int WindowRight() {
  return (Kit().WindowLowerRight & 0xFF) + 1;
}
int WindowBottom() {
  return (Kit().WindowLowerRight >> 8) + 1;
}

void ScrollWindowUp() {
  ScreenMemory& screen = Screen();
  for (int row = WindowTop(); row < WindowBottom(); ++row) {
    for (int col = WindowLeft(); col <= WindowRight(); ++col) {
      screen.Write(col, row, screen.Read(col, row + 1));
    }
  }
  for (int col = WindowLeft(); col <= WindowRight(); ++col) {
    screen.Write(col, WindowBottom(), Cell{' ', Kit().TextAttribute});
  }
}

void LineFeed() {
  CursorView& cursor = Kit().Cursor;
  if (cursor.Row >= WindowBottom()) {
    ScrollWindowUp();
    cursor.Row = WindowBottom();
  } else {
    ++cursor.Row;
  }
}

void PresentNow() {
  InstalledBackend().Present(Screen(), Kit().Cursor);
}

// A click on a key's name in the hint row is that key; any other report stays as it came, its
// place noted.
KeyPress FromMouse(KeyPress report) {
  KitState& kit = Kit();
  kit.Mouse.Column = report.Column;
  kit.Mouse.Row = report.Row;
  if (report.Scan == ScanMouseClick && report.Row == kit.HintRow && report.Column >= 1 &&
      report.Column <= ScreenColumns) {
    const KitState::HintKey& hint = kit.HintKeys[static_cast<std::size_t>(report.Column - 1)];
    const bool named = hint.Key.Char != 0 || hint.Key.Scan != 0;
    if (named && Screen().Read(report.Column, report.Row) == hint.Shown) return hint.Key;
  }
  return report;
}

// The next key from the backend, the screen presented first. Mouse reports that mean no key
// go to a reader that takes them, and are passed over silently for any other: a screen that
// knows no mouse acts on the keyboard alone. So does a paste for a reader that takes no text,
// all of it.
KeyPress TakeKey(bool takesMouse, bool takesPaste = false) {
  for (;;) {
    PresentNow();
    KeyPress key = InstalledBackend().ReadKey();
    if (key.Paste != 0 && !takesPaste) {
      InstalledBackend().DropPaste(key.Paste);
      continue;
    }
    if (key.Char == 0 && IsMouseScan(key.Scan)) {
      key = FromMouse(key);
      if (key.Char == 0 && IsMouseScan(key.Scan) && !takesMouse) continue;
    }
    if (key.Char == KeyCtrlC) {
      // Ctrl+Break: the rest of the keyboard buffer goes, the caret shows, the program ends.
      InstalledBackend().DrainInput();
      WriteText("^C\r\n");
      PresentNow();
      throw ProgramEnd{130};
    }
    lastPaste = key.Paste;
    return key;
  }
}

}  // namespace

KitState& Kit() {
  static KitState state;
  return state;
}

KitWindow CurrentKitWindow() {
  return KitWindow{Kit().WindowUpperLeft, Kit().WindowLowerRight, Kit().TextAttribute};
}

void RestoreKitWindow(const KitWindow& saved) {
  Kit().WindowUpperLeft = saved.UpperLeft;
  Kit().WindowLowerRight = saved.LowerRight;
  Kit().TextAttribute = saved.Attribute;
}

void InitKit() {
  Kit() = KitState{};
  pendingScan.reset();
  lastPaste = 0;
}

void SetTextWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > ScreenColumns || bottom > ScreenRows || left > right ||
      top > bottom) {
    return;
  }
  Kit().WindowUpperLeft = static_cast<std::uint16_t>(((top - 1) << 8) | (left - 1));
  Kit().WindowLowerRight = static_cast<std::uint16_t>(((bottom - 1) << 8) | (right - 1));
  Kit().Cursor.Column = left;
  Kit().Cursor.Row = top;
}

void ClearTextWindow() {
  for (int row = WindowTop(); row <= WindowBottom(); ++row) {
    for (int col = WindowLeft(); col <= WindowRight(); ++col) {
      Screen().Write(col, row, Cell{' ', Kit().TextAttribute});
    }
  }
  Kit().Cursor.Column = WindowLeft();
  Kit().Cursor.Row = WindowTop();
}

void PlaceCursor(int column, int row) {
  const int x = WindowLeft() + column - 1;
  const int y = WindowTop() + row - 1;
  if (column < 1 || row < 1 || x > WindowRight() || y > WindowBottom()) return;
  Kit().Cursor.Column = x;
  Kit().Cursor.Row = y;
}

int CursorColumn() {
  return Kit().Cursor.Column - WindowLeft() + 1;
}
int CursorRow() {
  return Kit().Cursor.Row - WindowTop() + 1;
}

void SetTextColour(int colour) {
  const int blink = colour >= 16 ? 0x80 : 0;
  Kit().TextAttribute =
      static_cast<std::uint8_t>((Kit().TextAttribute & 0x70) | (colour & 0x0F) | blink);
}

void SetBackColour(int colour) {
  Kit().TextAttribute =
      static_cast<std::uint8_t>((Kit().TextAttribute & 0x8F) | ((colour & 0x07) << 4));
}

void WriteText(std::string_view text) {
  CursorView& cursor = Kit().Cursor;
  for (char c : text) {
    const auto ch = static_cast<std::uint8_t>(c);
    switch (ch) {
      case 7:
        InstalledBackend().Bell();
        break;
      case 8:
        if (cursor.Column > WindowLeft()) --cursor.Column;
        break;
      case 10:
        LineFeed();
        break;
      case 13:
        cursor.Column = WindowLeft();
        break;
      default:
        Screen().Write(cursor.Column, cursor.Row, Cell{ch, Kit().TextAttribute});
        if (++cursor.Column > WindowRight()) {
          cursor.Column = WindowLeft();
          LineFeed();
        }
    }
  }
}

std::uint8_t NextKey() {
  if (pendingScan) {
    const std::uint8_t scan = *pendingScan;
    pendingScan.reset();
    return scan;
  }
  const KeyPress key = TakeKey(false);
  if (key.Char == 0) pendingScan = key.Scan;
  return key.Char;
}

KeyCode ReadKeyCode() {
  const std::uint8_t first = NextKey();
  if (first != 0) return KeyCode{first, false};
  return KeyCode{NextKey(), true};
}

KeyCode ReadKeyOrMouse() {
  // A scan code left by a NextKey on its own goes as ReadKeyCode would give it.
  if (pendingScan) return ReadKeyCode();
  const KeyPress key = TakeKey(true);
  return key.Char != 0 ? KeyCode{key.Char, false} : KeyCode{key.Scan, true};
}

KeyCode ReadKeyOrPaste() {
  if (pendingScan) return ReadKeyCode();
  const KeyPress key = TakeKey(false, true);
  return key.Char != 0 ? KeyCode{key.Char, false, key.Paste != 0} : KeyCode{key.Scan, true};
}

void DropPaste() {
  if (lastPaste != 0) InstalledBackend().DropPaste(lastPaste);
}

void CursorNormal() {
  Kit().Cursor.Shape = CursorShape::Normal;
}
void CursorBlock() {
  Kit().Cursor.Shape = CursorShape::Block;
}
void CursorHidden() {
  Kit().Cursor.Shape = CursorShape::Hidden;
}

void Pause(int milliseconds) {
  PresentNow();
  InstalledBackend().Sleep(milliseconds);
}

void ToneOn(int hertz) {
  if (hertz > 18) InstalledBackend().ToneOn(hertz);
}

void ToneOff() {
  InstalledBackend().ToneOff();
}

std::uint32_t TimeOfDayNow() {
  return InstalledBackend().Now();
}

}  // namespace veloran
