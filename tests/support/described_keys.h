// The key strings of a real terminal type's description, read as the game reads its own: for
// tests and fuzzers that decode bytes as that terminal would send them.
#pragma once

#include <curses.h>

#include <cstdio>
#include <vector>

#include "platform/key_decoding.h"

namespace veloran {

// Empty when this machine has no description of `type`.
inline std::vector<DescribedKey> DescribedKeysOf(const char* type) {
  FILE* out = std::fopen("/dev/null", "w");
  FILE* in = std::fopen("/dev/null", "r");
  SCREEN* screen = newterm(type, out, in);
  std::vector<DescribedKey> keys;
  if (screen != nullptr) {
    set_term(screen);
    WINDOW* pad = newpad(1, 1);
    keypad(pad, TRUE);
    keys = DescribedKeys();
    delwin(pad);
    endwin();
    delscreen(screen);
  }
  std::fclose(out);
  std::fclose(in);
  return keys;
}

}  // namespace veloran
