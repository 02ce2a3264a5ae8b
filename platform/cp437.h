// Code page 437, the character set of the game's texts and frames.
#pragma once

#include <cstdint>
#include <string>

namespace veloran {

// The glyph the DOS screen shows for a byte, control codes included (24 is an arrow up).
char32_t Cp437ToUnicode(std::uint8_t code);
// The byte for a typed character, or -1 when code page 437 has none.
int UnicodeToCp437(char32_t ch);
void AppendUtf8(std::string& out, char32_t ch);

}  // namespace veloran
