// The real backend: the cell array on a terminal through ncursesw, keys decoded into the DOS
// convention, and the signals that a terminal program must survive. It composes the parts
// that do each job: terminal_signals, terminal_description, terminal_input, type_ahead and
// terminal_painter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/backend.h"

namespace veloran {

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
  void DropPaste(std::uint32_t paste) override;
  void Bell() override;
  void ToneOn(int hertz) override;
  void ToneOff() override;
  void Sleep(int milliseconds) override;
  std::uint32_t Now() override;

 private:
  struct Impl;
  explicit CursesTerminal(std::unique_ptr<Impl> impl);
  void TakeInput();
  std::unique_ptr<Impl> impl_;
};

}  // namespace veloran
