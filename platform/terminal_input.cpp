#include "platform/terminal_input.h"

#include <curses.h>
#include <term.h>

#include <cstdint>
#include <cstdlib>

#include "platform/keys.h"
#include "platform/screen_memory.h"
#include "platform/terminal_description.h"

namespace veloran {

void CursesKeyInput::Prepare() {
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(25);
  for (const ExtraSequence& extra : ExtraKeySequences()) {
    if (key_defined(extra.Text) == 0) define_key(extra.Text, extra.Code);
  }
}

void CursesKeyInput::StartMouse(std::string& on, std::string& off) {
  on.clear();
  off.clear();
  // Presses only, so that no click waits to be told from a double click.
  if (TerminalCapability("kmous") != nullptr &&
      mousemask(BUTTON1_PRESSED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr) != 0) {
    mouseinterval(0);
    const char* mode = TerminalCapability("XM");
    on = mode != nullptr ? WithPadding(tiparm(mode, 1)) : "\033[?1000h";
    off = mode != nullptr ? WithPadding(tiparm(mode, 0)) : "\033[?1000l";
  }
}

CursesKeyInput::CursesKeyInput() : window_(newpad(1, 1)) {
  auto* window = static_cast<WINDOW*>(window_);
  keypad(window, TRUE);
  nodelay(window, TRUE);
}

CursesKeyInput::~CursesKeyInput() {
  delwin(static_cast<WINDOW*>(window_));
}

CursesKeyInput::Got CursesKeyInput::Next(std::vector<KeyPress>& out, int originLeft,
                                         int originTop) {
  const int code = wgetch(static_cast<WINDOW*>(window_));
  if (code == ERR) {
    decoder_.Idle(out);
    return Got::Nothing;
  }
  if (code == KEY_RESIZE) return Got::Resize;
  if (code == KEY_MOUSE) {
    MEVENT event{};
    if (getmouse(&event) == OK) {
      // The first button's press and the wheel, with the cell of the screen they came from;
      // whatever lies off the screen counts as no cell.
      const int column = event.x - originLeft + 1;
      const int row = event.y - originTop + 1;
      const bool onScreen = ScreenMemory::Contains(column, row);
      auto report = [&](std::uint8_t scan) {
        out.push_back(KeyPress{0, scan, static_cast<std::uint8_t>(onScreen ? column : 0),
                               static_cast<std::uint8_t>(onScreen ? row : 0)});
      };
      if ((event.bstate & BUTTON4_PRESSED) != 0) report(ScanWheelUp);
      if ((event.bstate & BUTTON5_PRESSED) != 0) report(ScanWheelDown);
      if ((event.bstate & BUTTON1_PRESSED) != 0 && onScreen) report(ScanMouseClick);
    }
    return Got::Keys;
  }
  const char* name = code > KEY_MAX ? keyname(code) : nullptr;
  decoder_.Feed(code, name != nullptr ? name : "", out);
  return Got::Keys;
}

}  // namespace veloran
