// What the kit needs of the world outside: a terminal for the real game, a script for tests.
#pragma once

#include <cstdint>

#include "platform/screen_memory.h"

namespace veloran {

enum class CursorShape { Normal, Block, Hidden };

struct CursorView {
  int Column = 1;  // 1-based screen position
  int Row = 1;
  CursorShape Shape = CursorShape::Normal;
};

// One key as the keyboard delivers it: Char is the character, or 0 for an extended key whose
// scan code is in Scan. A mouse report (ScanMouseClick, ScanWheelUp, ScanWheelDown) also has
// the screen cell it came from. A character pasted into the terminal, rather than typed, has
// the number of its paste.
struct KeyPress {
  std::uint8_t Char = 0;
  std::uint8_t Scan = 0;
  std::uint8_t Column = 0;  // 1-based, mouse reports only
  std::uint8_t Row = 0;
  std::uint32_t Paste = 0;  // 0 for a key typed
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Shows the cell array and the cursor; called whenever the program is about to wait.
  virtual void Present(const ScreenMemory& screen, const CursorView& cursor) = 0;
  // Blocks until a key arrives.
  virtual KeyPress ReadKey() = 0;
  // Throws away keys typed but not read yet.
  virtual void DrainInput() = 0;
  // Throws away the rest of the paste numbered `paste`: what waits and what is still to come.
  // A backend that has no pastes has none to drop.
  virtual void DropPaste(std::uint32_t paste) { (void)paste; }
  virtual void Bell() = 0;
  virtual void ToneOn(int hertz) = 0;
  virtual void ToneOff() = 0;
  // Sleeps without reading keys: keys typed meanwhile stay buffered.
  virtual void Sleep(int milliseconds) = 0;
  // The local time of day in hundredths of a second since midnight.
  virtual std::uint32_t Now() = 0;
};

// The backend the kit talks to; tests install a headless one, main a terminal.
void InstallBackend(Backend* backend);
Backend& InstalledBackend();

}  // namespace veloran
