/*
 * Checks the mapping from code page 437 bytes to a plain ASCII character plus an optional
 * line-drawing glyph, first by rules over the whole byte range, then by a table of exact pairs.
 */
#include "platform/terminal_glyphs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace veloran {
namespace {

TEST(TerminalGlyphs, EveryByteHasAnAsciiStandInAndLinesUseTheAlternateSet) {
  // An int counter, since a std::uint8_t would wrap from 255 to 0 and never end the loop.
  for (int code = 0; code < 256; ++code) {
    const NarrowGlyph glyph = Cp437ToNarrow(static_cast<std::uint8_t>(code));
    // Printable ASCII only: a control character or DEL would not fill a cell.
    EXPECT_TRUE(glyph.Ascii >= 0x20 && glyph.Ascii < 0x7F) << code;
    if (code >= 0x20 && code < 0x7F) {
      EXPECT_EQ(glyph.Ascii, code);
      EXPECT_EQ(glyph.Alt, AltGlyph::None);
    }
    // 179 to 218, the single and double box-drawing pieces; the table below pins down which glyph
    // some of them get.
    if (code >= 0xB3 && code <= 0xDA) {
      EXPECT_NE(glyph.Alt, AltGlyph::None) << code;
    }
  }
  struct Expect {
    std::uint8_t Code;
    AltGlyph Alt;
  };
  // The frames of the game's windows and the arrows of its key hints.
  const std::vector<Expect> expected = {
      {179, AltGlyph::VLine},      {186, AltGlyph::VLine},      {196, AltGlyph::HLine},
      {205, AltGlyph::HLine},      {218, AltGlyph::UpperLeft},  {201, AltGlyph::UpperLeft},
      {191, AltGlyph::UpperRight}, {187, AltGlyph::UpperRight}, {192, AltGlyph::LowerLeft},
      {200, AltGlyph::LowerLeft},  {217, AltGlyph::LowerRight}, {188, AltGlyph::LowerRight},
      {195, AltGlyph::LeftTee},    {204, AltGlyph::LeftTee},    {180, AltGlyph::RightTee},
      {185, AltGlyph::RightTee},   {194, AltGlyph::TopTee},     {193, AltGlyph::BottomTee},
      {197, AltGlyph::Plus},       {206, AltGlyph::Plus},       {176, AltGlyph::Board},
      {24, AltGlyph::UpArrow},     {25, AltGlyph::DownArrow},   {26, AltGlyph::RightArrow},
      {27, AltGlyph::LeftArrow},   {30, AltGlyph::UpArrow},     {31, AltGlyph::DownArrow},
  };
  // The cast prints the code as a number; a std::uint8_t would stream as a character.
  for (const Expect& e : expected) EXPECT_EQ(Cp437ToNarrow(e.Code).Alt, e.Alt) << int(e.Code);
  // Accented letters lose their accent: 0x82 is e acute, 0x99 is O with diaeresis.
  EXPECT_EQ(Cp437ToNarrow(0x82).Ascii, 'e');
  EXPECT_EQ(Cp437ToNarrow(0x99).Ascii, 'O');
}

}  // namespace
}  // namespace veloran
