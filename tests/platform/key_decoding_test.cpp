#include "platform/key_decoding.h"

#include <gtest/gtest.h>

#define NCURSES_NOMACROS
#include <curses.h>

#include <optional>
#include <vector>

#include "platform/keys.h"

namespace veloran {
namespace {

struct KeyCase {
  bool IsKeyCode;
  std::uint32_t Code;
  std::optional<KeyPress> Expected;
};

std::optional<KeyPress> Plain(std::uint8_t ch) {
  return KeyPress{ch, 0};
}
std::optional<KeyPress> Ext(std::uint8_t scan) {
  return KeyPress{0, scan};
}

TEST(KeyDecoding, DecodeIntoTheDosConvention) {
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
    ASSERT_EQ(got.has_value(), c.Expected.has_value()) << c.IsKeyCode << " " << c.Code;
    if (got) {
      EXPECT_EQ(got->Char, c.Expected->Char) << c.IsKeyCode << " " << c.Code;
      EXPECT_EQ(got->Scan, c.Expected->Scan) << c.IsKeyCode << " " << c.Code;
    }
  }
}

}  // namespace
}  // namespace veloran
