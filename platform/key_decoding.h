// Keys as the terminal sends them, into the DOS convention: pure tables, testable without a
// terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/backend.h"

namespace veloran {

// A key as wget_wch delivers it: a curses key code (KEY_F(1), KEY_UP, ...) when isKeyCode,
// else a character of the locale. Returns nothing for keys the game has no code for.
std::optional<KeyPress> DecodeCursesKey(bool isKeyCode, std::uint32_t code);

// Sequences that terminals send for F1..F12 and the editing keys, taught to curses where the
// terminal's description lacks them: the text and the curses key code it stands for.
struct ExtraSequence {
  const char* Text;
  int Code;
};
std::span<const ExtraSequence> ExtraKeySequences();

}  // namespace veloran
