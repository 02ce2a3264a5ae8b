// The keyboard and the mouse of the current curses screen: what the terminal sends, through
// curses' keypad and the decoder of what curses leaves, as keys of the DOS convention.
#pragma once

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/key_decoding.h"

namespace veloran {

class CursesKeyInput {
 public:
  // Teaches the current screen the key sequences and sets the escape delay.
  static void Prepare();
  // Asks curses for the mouse's presses where the terminal reports them; the bytes that turn
  // the reports on and off, both empty where the terminal has no mouse.
  static void StartMouse(std::string& on, std::string& off);
  // Reads through a window of its own on the current screen: a pad, which curses never
  // draws when asked for a key, so that the terminal's cells stay the painter's alone.
  CursesKeyInput();
  ~CursesKeyInput();
  CursesKeyInput(const CursesKeyInput&) = delete;
  CursesKeyInput& operator=(const CursesKeyInput&) = delete;
  enum class Got { Nothing, Keys, Resize };
  // Takes one result of curses from the terminal; Keys appends the keys it completes to out
  // (possibly none), Nothing means no input is ready (and ends a lone Esc). A mouse report
  // comes as the screen cell it hit, the screen's column 1, row 1 being at (originLeft,
  // originTop) of the terminal, counted from 0.
  Got Next(std::vector<KeyPress>& out, int originLeft = 0, int originTop = 0);

 private:
  KeyDecoder decoder_;
  void* window_;  // curses' WINDOW, kept out of this header with the rest of curses.h
};

}  // namespace veloran
