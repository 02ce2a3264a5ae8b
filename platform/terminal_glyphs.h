// What each code page 437 byte becomes on a terminal whose locale cannot show Unicode.
#pragma once

#include <cstdint>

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

}  // namespace veloran
