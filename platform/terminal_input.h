// The terminal's input: its bytes read as they come, each read timed, and what the key decoder
// makes of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/key_decoding.h"

namespace veloran {

class TerminalInput {
 public:
  // For the current curses screen: its description's key strings, with its keypad turned on
  // (application mode, where the terminal has one), and the escape delay of ESCDELAY.
  TerminalInput();
  ~TerminalInput();
  TerminalInput(const TerminalInput&) = delete;
  TerminalInput& operator=(const TerminalInput&) = delete;

  // Takes what the terminal has sent by now, without waiting; false once it has gone (its
  // input ended or failed).
  bool Take(std::vector<TerminalEvent>& out);
  // Milliseconds until Take has something to end even if nothing more comes; -1 for never.
  int TimeToDeadline() const;
  // Throws away what was typed and not read, and whatever is under way.
  void Drop();

  // The bytes that turn on and off what the terminal reports beyond keys: the mouse's presses
  // and bracketed paste, where its description has them.
  static void Reports(std::string& on, std::string& off);

 private:
  KeyDecoder decoder_;
  void* window_;  // curses' WINDOW, kept out of this header with the rest of curses.h
};

// Milliseconds on a steady clock, the decoder's time.
std::int64_t SteadyMilliseconds();

}  // namespace veloran
