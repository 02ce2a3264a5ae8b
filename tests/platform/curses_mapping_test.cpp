/*
 * Checks the translations between curses and the DOS conventions of keys, colours and code page
 * 437 characters. The functions under test are called with plain numbers, so no terminal is
 * opened. Keys go from curses to DOS, while colours and glyphs go from DOS to what the terminal
 * can show. NCURSES_NOMACROS has to come before curses.h, or the header would define many of its
 * functions as macros.
 */
#include <gtest/gtest.h>

#define NCURSES_NOMACROS
#include <curses.h>

#include <optional>
#include <vector>

#include "platform/cp437.h"
#include "platform/curses_terminal.h"
#include "platform/keys.h"

namespace veloran {
namespace {

// IsKeyCode is needed because key codes and characters overlap: 269 is KEY_F(5) as a key code, but
// c caron, U+010D, as a character. An empty Expected means that the key is dropped.
struct KeyCase {
  bool IsKeyCode;
  std::uint32_t Code;
  std::optional<KeyPress> Expected;
};

std::optional<KeyPress> Plain(std::uint8_t ch) {
  return KeyPress{ch, 0};
}
// An extended key has character 0 and is told apart by its scan code alone.
std::optional<KeyPress> Ext(std::uint8_t scan) {
  return KeyPress{0, scan};
}

// Curses numbers function keys in groups of 12: plain, Shift, Ctrl, Ctrl+Shift, Alt. KEY_F(22) is
// thus Shift+F10, and with Shift+F1 at scan code 84 it becomes 84 + 9 = 93. F11 and F12 do not
// continue these runs, so Shift+F11 is 135, as 94 already belongs to Ctrl+F1. Character 0 has no
// result because it would look like an extended key, and ';' must stay a character although its
// code 59 equals the scan code of F1.
TEST(CursesKeys, DecodeIntoTheDosConvention) {
  const std::vector<KeyCase> cases = {
      {true, KEY_F(1), Ext(ScanF1)},
      {true, KEY_F(7), Ext(65)},
      {true, KEY_F(10), Ext(ScanF10)},
      {true, KEY_F(11), Ext(ScanF11)},
      {true, KEY_F(12), Ext(ScanF12)},
      {true, KEY_F(13), Ext(ScanShiftF1)},  // Shift+F1 on xterm-like terminals
      {true, KEY_F(22), Ext(93)},           // Shift+F10
      {true, KEY_F(23), Ext(135)},          // Shift+F11
      {true, KEY_F(25), Ext(94)},           // Ctrl+F1
      {true, KEY_F(49), Ext(104)},          // Alt+F1
      {true, KEY_F(37), std::nullopt},      // Ctrl+Shift+F1 has no DOS code
      {true, KEY_UP, Ext(ScanUp)},
      {true, KEY_DOWN, Ext(ScanDown)},
      {true, KEY_LEFT, Ext(ScanLeft)},
      {true, KEY_RIGHT, Ext(ScanRight)},
      {true, KEY_HOME, Ext(ScanHome)},
      {true, KEY_FIND, Ext(ScanHome)},
      {true, KEY_A1, Ext(ScanHome)},
      {true, KEY_END, Ext(ScanEnd)},
      {true, KEY_SELECT, Ext(ScanEnd)},
      {true, KEY_C1, Ext(ScanEnd)},
      {true, KEY_PPAGE, Ext(ScanPgUp)},
      {true, KEY_NPAGE, Ext(ScanPgDn)},
      {true, KEY_IC, Ext(ScanIns)},
      {true, KEY_DC, Ext(ScanDel)},
      {true, KEY_BACKSPACE, Plain(KeyBackspace)},
      {true, KEY_ENTER, Plain(KeyEnter)},
      {true, KEY_RESIZE, std::nullopt},
      {true, KEY_MOUSE, std::nullopt},
      {false, 127, Plain(KeyBackspace)},
      {false, 8, Plain(KeyBackspace)},
      {false, '\r', Plain(KeyEnter)},
      {false, '\n', Plain(KeyEnter)},
      {false, 27, Plain(KeyEsc)},
      {false, '\t', Plain(KeyTab)},
      {false, 25, Plain(KeyCtrlY)},
      {false, 3, Plain(KeyCtrlC)},
      {false, 'a', Plain('a')},
      {false, ';', Plain(';')},
      {false, 0, std::nullopt},
      {false, U'\u00e9', Plain(0x82)},  // e acute
      {false, U'\u00c7', Plain(0x80)},
      {false, U'\u00a3', Plain(0x9c)},
      {false, U'\u010d', std::nullopt},  // c caron: not in code page 437
      {false, U'\u4e2d', std::nullopt},
  };
  for (const KeyCase& c : cases) {
    const std::optional<KeyPress> got = DecodeCursesKey(c.IsKeyCode, c.Code);
    // Stops on a mismatch, so that Expected surely holds a value when it is read below.
    ASSERT_EQ(got.has_value(), c.Expected.has_value()) << c.IsKeyCode << " " << c.Code;
    if (got) {
      EXPECT_EQ(got->Char, c.Expected->Char) << c.IsKeyCode << " " << c.Code;
      EXPECT_EQ(got->Scan, c.Expected->Scan) << c.IsKeyCode << " " << c.Code;
    }
  }
}

// A cube index is 16 + 36r + 6g + b with levels 0, 95, 135, 175, 215 and 255. Brown, AA5500, is
// nearest to levels 3, 1, 0, which gives 16 + 108 + 6 = 130. Light grey AA is 170, closer to the
// grey 168 at index 248 than to the cube's 175.
TEST(CursesColours, TheDosPaletteOnTerminalsOf256ColoursUsesFixedIndices) {
  // Nearest cube or grey entries to 00/55/AA/FF; never 0..15, which themes redefine.
  const int expected[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                            240, 63, 83, 87, 203, 207, 227, 231};
  for (int dos = 0; dos < 16; ++dos) {
    EXPECT_EQ(MapDosColour(dos, 256), (TerminalColour{expected[dos], false})) << dos;
    // Terminals with more than 256 colours get the same indices.
    EXPECT_EQ(MapDosColour(dos, 16777216).Index, expected[dos]) << dos;
  }
  EXPECT_EQ(NearestXterm256(0x80, 0x80, 0x80), 244);  // grey ramp 8 + 10 * 12
  // Pure red is the cube corner 16 + 36 * 5, not an entry from the first sixteen.
  EXPECT_EQ(NearestXterm256(0xFF, 0x00, 0x00), 196);
}

// DOS keeps blue in bit 0 and red in bit 2, and ANSI has them the other way round, so the table
// swaps these two bits. Bright red, 12, becomes 1 + 8 = 9 with 16 colours; with 8 colours it stays
// 1 and the flag carries the brightness.
TEST(CursesColours, SixteenAndEightColourTerminalsUseTheAnsiOrder) {
  // DOS: black blue green cyan red magenta brown grey; ANSI: black red green yellow blue ...
  const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int dos = 0; dos < 16; ++dos) {
    EXPECT_EQ(MapDosColour(dos, 16), (TerminalColour{ansi[dos & 7] + (dos & 8), false})) << dos;
    EXPECT_EQ(MapDosColour(dos, 8), (TerminalColour{ansi[dos & 7], dos >= 8})) << dos;
    // Without colours there is no index to give, which -1 marks.
    EXPECT_EQ(MapDosColour(dos, 0).Index, -1);
  }
  EXPECT_EQ(MapDosColour(0x1F, 16), MapDosColour(15, 16));  // only the colour bits count
}

TEST(CursesGlyphs, EveryByteHasAnAsciiStandInAndLinesUseTheAlternateSet) {
  // The counter is an int because an 8-bit one would wrap to 0 and never reach 256.
  for (int code = 0; code < 256; ++code) {
    const NarrowGlyph glyph = Cp437ToNarrow(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(glyph.Ascii >= 0x20 && glyph.Ascii < 0x7F) << code;
    if (code >= 0x20 && code < 0x7F) {
      EXPECT_EQ(glyph.Ascii, code);
      EXPECT_EQ(glyph.Alt, AltGlyph::None);
    }
    // This range holds the single and double line-drawing characters of code page 437; the
    // alternate set has one shape for both, so 179 and 186 share VLine.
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
  // The cast prints the code as a number; a std::uint8_t would come out as a character.
  for (const Expect& e : expected) EXPECT_EQ(Cp437ToNarrow(e.Code).Alt, e.Alt) << int(e.Code);
  // Accented letters fall back to their base letter: 0x82 is e acute and 0x99 is O with diaeresis.
  EXPECT_EQ(Cp437ToNarrow(0x82).Ascii, 'e');
  EXPECT_EQ(Cp437ToNarrow(0x99).Ascii, 'O');
}

}  // namespace
}  // namespace veloran
