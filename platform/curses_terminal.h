// The real backend: the cell array on a terminal through ncursesw, keys decoded into the DOS
// convention, and the signals that a terminal program must survive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/key_decoding.h"

namespace veloran {

// The smallest terminal that shows the whole screen; a smaller one gets a request to enlarge it.
inline constexpr int MinColumns = 80;
inline constexpr int MinRows = 25;

// The keyboard side of the current curses screen: what the terminal sends, through curses'
// keypad and the decoder, as keys of the DOS convention.
class CursesKeyInput {
 public:
  // Teaches the current screen the key sequences and sets the escape delay.
  static void Prepare();
  // Reads through a window of its own on the current screen: a pad, which curses never
  // draws when asked for a key, so that the terminal's cells stay the painter's alone.
  CursesKeyInput();
  ~CursesKeyInput();
  CursesKeyInput(const CursesKeyInput&) = delete;
  CursesKeyInput& operator=(const CursesKeyInput&) = delete;
  enum class Got { Nothing, Keys, Resize, Mouse };
  // Takes one result of curses from the terminal; Keys appends the keys it completes to out
  // (possibly none), Nothing means no input is ready (and ends a lone Esc).
  Got Next(std::vector<KeyPress>& out);

 private:
  KeyDecoder decoder_;
  void* window_;  // curses' WINDOW, kept out of this header with the rest of curses.h
};

class CursesTerminal : public Backend {
 public:
  // Takes over the terminal on standard input and output; nullptr (and nothing touched but
  // the locale) when there is no usable terminal, with error saying what failed.
  static std::unique_ptr<CursesTerminal> Open(std::string& error);
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  // Leaves curses mode: modes, cursor and the main screen back, pending input dropped. Safe
  // to call more than once.
  void Restore();

  void Present(const ScreenMemory& screen, const CursorView& cursor) override;
  KeyPress ReadKey() override;
  void DrainInput() override;
  void Bell() override;
  void ToneOn(int hertz) override;
  void ToneOff() override;
  void Sleep(int milliseconds) override;
  ClockTime Now() override;

 private:
  struct Impl;
  explicit CursesTerminal(std::unique_ptr<Impl> impl);
  void TakeTypedKeys(bool pausing);
  std::unique_ptr<Impl> impl_;
};

}  // namespace veloran
