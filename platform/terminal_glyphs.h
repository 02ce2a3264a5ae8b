// What each code page 437 byte becomes on the terminal: Unicode where the locale shows it, else
// the terminal's line drawing or plain ASCII.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace veloran {

// What a code page 437 byte becomes where the locale cannot show Unicode: a line-drawing or
// symbol character of the terminal's alternate set when there is one, else plain ASCII.
enum class AltGlyph : std::uint8_t {
  None,
  VLine,
  HLine,
  UpperLeft,
  UpperRight,
  LowerLeft,
  LowerRight,
  LeftTee,
  RightTee,
  TopTee,
  BottomTee,
  Plus,
  Board,
  Block,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  Diamond,
  Bullet,
  Degree,
  PlusMinus,
  LessEqual,
  GreaterEqual,
  Pi,
  Sterling,
};
struct NarrowGlyph {
  AltGlyph Alt = AltGlyph::None;
  char Ascii = '?';  // printable ASCII; also what a terminal without line drawing shows
};
NarrowGlyph Cp437ToNarrow(std::uint8_t code);

// The character that names a glyph of the alternate set in a terminal description's list of
// those it has (acsc): the VT100's own character for it.
char AltGlyphCode(AltGlyph glyph);

// How one code page 437 byte goes to the terminal: its bytes, and whether they are meant for
// the alternate (line-drawing) character set.
struct TerminalGlyph {
  char Bytes[4] = {'?'};
  std::uint8_t Size = 1;
  bool Alt = false;
};
using TerminalGlyphs = std::array<TerminalGlyph, 256>;
// Every code page 437 byte as Unicode where the locale is UTF-8 and the glyph one column wide;
// else the line drawing of the terminal's alternate set where its description lists the glyph
// in `alternateSet` (acsc), and plain ASCII for the rest.
TerminalGlyphs GlyphsFor(bool utf8, const std::string& alternateSet);

}  // namespace veloran
