// Opens nested windows on the real terminal, shows the message box and the key hints, and
// echoes every key code read (a plain code, or 0+scan for an extended key). Esc twice quits.
#include <cstdio>
#include <string>
#include <string_view>

#include "game/key_hints.h"
#include "platform/keys.h"
#include "platform/kit.h"
#include "platform/terminal_session.h"
#include "tui/message_box.h"
#include "tui/windows.h"

namespace veloran {
namespace {

// The interior of the key window, where the echo scrolls.
constexpr int kEchoLeft = 51, kEchoTop = 4, kEchoRight = 76, kEchoBottom = 20;

// Keeps its own write position between keys, since the message box, the hints and the inner window
// use the same global window, colours and cursor.
class Echo {
 public:
  void Add(const std::string& text) {
    // The window is set before the cursor because PlaceCursor counts from the current window's
    // corner.
    SetTextWindow(kEchoLeft, kEchoTop, kEchoRight, kEchoBottom);
    SetBackColour(7);
    SetTextColour(0);
    PlaceCursor(column_, row_);
    WriteText(text);
    // Read back rather than computed, so line ends and scrolling in the written text are accounted
    // for.
    column_ = CursorColumn();
    row_ = CursorRow();
  }

 private:
  int column_ = 1;
  int row_ = 1;
};

// Codes below 32 and 127 are shown by number only, as a raw bell or carriage return would act on
// the screen instead of printing. 65 gives " 65 'A'", Esc gives " 27".
std::string Describe(std::uint8_t ch) {
  char buffer[32];
  if (ch >= 32 && ch != 127) {
    std::snprintf(buffer, sizeof buffer, "%3u '", ch);
    return std::string(buffer) + static_cast<char>(ch) + "'\r\n";
  }
  std::snprintf(buffer, sizeof buffer, "%3u\r\n", ch);
  return buffer;
}

int RunDemo() {
  InitKit();
  InitWindows();
  CursorHidden();

  TextWindow backdrop;
  // Only 24 rows high, so the screen's bottom row stays outside the window.
  DefineWindow(1, 1, 80, 24, 1, 15, FrameDouble, " VELORAN screen kit ", ShadowOff, backdrop);
  OpenWindow(backdrop);
  SetTextColour(7);
  for (int row = 2; row <= 23; ++row) WriteAt(2, row, std::string(78, '\xB0'));

  TextWindow outer;
  DefineWindow(3, 3, 44, 12, 7, 0, FrameDouble, " Outer window ", ShadowOn, outer);
  OpenWindow(outer);
  WriteAt(3, 2, "F1  message box     F2  next key hints");
  WriteAt(3, 3, "F3  inner window    F4  bell");
  WriteAt(3, 4, "F5  warble          F6  cursor shape");
  WriteAt(3, 5, "Esc twice           quit");
  WriteAt(3, 7, "Glyphs: \x18\x19\x1a\x1b \x1e\x1f \xb0\xb1\xb2\xdb \x01\x02\x03\x04\x05\x06");
  WriteAt(3, 8, "        \x80\x81\x82\x83\x84 \xe0\xe1\xe3\xe4 \xf1\xf2\xf3\xf8\xfb \x9c\x9d");
  SetTextColour(4);
  WriteAt(3, 10, "red on grey ");
  SetTextColour(15);
  SetBackColour(0);
  WriteText(" white on black ");

  TextWindow inner;
  // Defines the window afresh at each opening, both at the start and when F3 brings it back.
  auto openInner = [&] {
    DefineWindow(10, 14, 30, 7, 3, 15, FrameSingle, " Inner window ", ShadowOn, inner);
    OpenWindow(inner);
    WriteAt(3, 3, "white on cyan, single frame");
    SetTextColour(14);
    WriteAt(3, 5, "yellow ");
    SetTextColour(10);
    WriteText("green ");
    SetTextColour(12);
    WriteText("red ");
    SetTextColour(9);
    WriteText("blue");
  };
  openInner();
  bool innerOpen = true;

  TextWindow keys;
  // Spans columns 50 to 77 and rows 3 to 21, so its interior is exactly the echo area of 51 to 76
  // by 4 to 20. Moving it means changing those constants too.
  DefineWindow(50, 3, 28, 19, 7, 0, FrameSingle, " Keys read ", ShadowOn, keys);
  OpenWindow(keys);

  std::uint8_t variant = 1;
  ShowKeyHints(static_cast<KeyHints>(variant), KeyHintRow);
  Echo echo;
  CursorNormal();
  int escapes = 0;
  int shape = 0;
  for (;;) {
    // The handlers below can leave another window current, so the echo area is selected again
    // before each wait for a key.
    SetTextWindow(kEchoLeft, kEchoTop, kEchoRight, kEchoBottom);
    const KeyCode key = ReadKeyCode();
    const std::uint8_t ch = key.Extended ? 0 : key.Code;
    if (key.Extended) {
      const std::uint8_t scan = key.Code;
      echo.Add("  0+" + std::to_string(scan) + "\r\n");
      escapes = 0;
      switch (scan) {
        case ScanF1:
          ShowMessageBox(0, 9, "This is the message box.", 900);
          break;
        case ScanF2:
          // Cycles through 1 to 8: 8 % 8 + 1 is 1 again, and 0 is never reached.
          variant = static_cast<std::uint8_t>(variant % 8 + 1);
          ShowKeyHints(static_cast<KeyHints>(variant), KeyHintRow);
          break;
        case ScanF3:
          // The inner window may close while the key window, opened later, stays up: with its
          // shadow it ends at column 40, clear of column 50, so neither buffer holds the other's
          // cells.
          if (innerOpen) {
            CloseWindow(inner);
          } else {
            openInner();
          }
          innerOpen = !innerOpen;
          break;
        case ScanF4:
          WriteText("\x07");
          break;
        case ScanF5:
          ErrorWarble();
          break;
        case ScanF6:
          shape = (shape + 1) % 3;
          if (shape == 0) CursorNormal();
          if (shape == 1) CursorBlock();
          if (shape == 2) CursorHidden();
          break;
        default:
          break;
      }
      continue;
    }
    echo.Add(Describe(ch));
    // Only two Escs in a row quit; any key between them, plain or extended, resets the count.
    if (ch != KeyEsc) {
      escapes = 0;
    } else if (++escapes == 2) {
      break;
    }
  }

  // Reverse order of opening, skipping the inner window if F3 has already closed it.
  CloseWindow(keys);
  if (innerOpen) CloseWindow(inner);
  CloseWindow(outer);
  CloseWindow(backdrop);
  return 0;
}

}  // namespace
}  // namespace veloran

int main() {
  return veloran::RunOnTerminal(veloran::RunDemo);
}
