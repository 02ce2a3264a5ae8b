#include "platform/key_decoding.h"

#include <gtest/gtest.h>

#define NCURSES_NOMACROS
#include <curses.h>

#include <clocale>
#include <optional>
#include <string>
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
      {true, KEY_F(34), Ext(103)},          // Ctrl+F10
      {true, KEY_F(60), Ext(140)},          // Alt+F12
      {true, KEY_SR, Ext(ScanUp)},          // Shift+Up is Up, as on the DOS keyboard
      {true, KEY_SF, Ext(ScanDown)},
      {true, KEY_SLEFT, Ext(ScanLeft)},
      {true, KEY_SHOME, Ext(ScanHome)},
      {true, KEY_SDC, Ext(ScanDel)},
      {true, KEY_BTAB, Ext(15)},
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
      {true, KEY_SUSPEND, Plain(26)},  // Ctrl+Z on terminals that name it so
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

TEST(KeyDecoding, KeysCursesKnowsOnlyByName) {
  struct NameCase {
    const char* Name;
    std::optional<KeyPress> Expected;
  };
  const std::vector<NameCase> cases = {
      {"kUP5", Ext(141)},
      {"kDN5", Ext(145)},
      {"kLFT5", Ext(115)},
      {"kRIT5", Ext(116)},
      {"kHOM5", Ext(119)},
      {"kEND5", Ext(117)},
      {"kPRV5", Ext(132)},
      {"kNXT5", Ext(118)},
      {"kIC5", Ext(146)},
      {"kDC5", Ext(147)},
      {"kUP3", Ext(152)},
      {"kDC3", Ext(163)},
      {"kUP2", Ext(ScanUp)},
      {"kHOM2", Ext(ScanHome)},
      {"kUP6", std::nullopt},  // Ctrl+Shift: no
                               // DOS code
      {"kUP", std::nullopt},
      {"kUP9", std::nullopt},
      {"kxIN", std::nullopt},
      {"", std::nullopt},
  };
  for (const NameCase& c : cases) {
    const std::optional<KeyPress> got = DecodeKeyName(c.Name);
    ASSERT_EQ(got.has_value(), c.Expected.has_value()) << c.Name;
    if (got) {
      EXPECT_EQ(got->Scan, c.Expected->Scan) << c.Name;
    }
  }
}

// Bytes as curses hands over what it did not match, one byte per call, then the pause after
// them; the keys that come out, as text: a plain key its character code, an extended key 0,scan.
std::string Decode(const std::string& bytes) {
  KeyDecoder decoder;
  std::vector<KeyPress> out;
  for (const char c : bytes) decoder.Feed(static_cast<unsigned char>(c), "", out);
  decoder.Idle(out);
  std::string text;
  for (const KeyPress& key : out) {
    text += key.Char != 0 ? std::to_string(key.Char) : "0," + std::to_string(key.Scan);
    text += " ";
  }
  return text;
}

class KeyDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override { std::setlocale(LC_CTYPE, "C.UTF-8"); }
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_F(KeyDecoderTest, KnownKeysInTheirCommonEncodings) {
  struct Case {
    const char* Bytes;
    const char* Keys;
  };
  const std::vector<Case> cases = {
      // Cursor keys, normal and application mode, with modifiers as xterm sends them.
      {"\033[A", "0,72 "},
      {"\033OA", "0,72 "},
      {"\033[1;2A", "0,72 "},  // Shift+Up
      {"\033[1;5A", "0,141 "},
      {"\033[1;5B", "0,145 "},
      {"\033[1;5D", "0,115 "},
      {"\033[1;5C", "0,116 "},
      {"\033[1;3A", "0,152 "},  // Alt+Up
      {"\033[1;5H", "0,119 "},  // Ctrl+Home
      {"\033[1;5F", "0,117 "},
      {"\033[H", "0,71 "},
      {"\033OH", "0,71 "},
      {"\033[F", "0,79 "},
      {"\033[E", "0,76 "},
      {"\033[1~", "0,71 "},
      {"\033[7~", "0,71 "},
      {"\033[4~", "0,79 "},
      {"\033[8~", "0,79 "},
      {"\033[2~", "0,82 "},
      {"\033[3~", "0,83 "},
      {"\033[3;5~", "0,147 "},
      {"\033[5~", "0,73 "},
      {"\033[6~", "0,81 "},
      {"\033[5;5~", "0,132 "},
      {"\033[6;5~", "0,118 "},
      {"\033[Z", "0,15 "},
      // Function keys: VT, xterm, the Linux console, rxvt, with modifiers.
      {"\033OP", "0,59 "},
      {"\033OS", "0,62 "},
      {"\033[11~", "0,59 "},
      {"\033[15~", "0,63 "},
      {"\033[21~", "0,68 "},
      {"\033[23~", "0,133 "},
      {"\033[24~", "0,134 "},
      {"\033[[A", "0,59 "},
      {"\033[[E", "0,63 "},
      {"\033[1;2P", "0,84 "},
      {"\033O2P", "0,84 "},
      {"\033[21;2~", "0,93 "},
      {"\033[21;5~", "0,103 "},
      {"\033[21;3~", "0,113 "},
      {"\033[24;5~", "0,138 "},
      // Alt with a letter or a digit, as Esc before it.
      {"\033x", "0,45 "},
      {"\033X", "0,45 "},
      {"\033q", "0,16 "},
      {"\033m", "0,50 "},
      {"\0331", "0,120 "},
      {"\0330", "0,129 "},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.Bytes), c.Keys) << testing::PrintToString(c.Bytes);
}

TEST_F(KeyDecoderTest, UnknownSequencesGoWholeAndWhatFollowsCounts) {
  const std::vector<const char*> dropped = {
      "\033[99~",       // an unknown key
      "\033[1;6A",      // Ctrl+Shift+Up: no DOS code
      "\033[<0;12;5M",  // SGR mouse press and release
      "\033[<0;12;5m",
      "\033[M !!",  // X10 mouse report
      "\033[M\xff\xff\xff",
      "\033[200~",  // bracketed paste markers
      "\033[201~",
      "\033[I",  // focus in and out
      "\033[O",
      "\033[12;40R",   // cursor position report
      "\033[?62;22c",  // device attributes
      "\033[>0;10;1c",
      "\033]11;rgb:0000/0000/0000\033\\",  // colour reply, ended by ST
      "\033]11;rgb:0000/0000/0000\a",      // and by BEL
      "\033P1$r0 q\033\\",                 // DCS reply
      "\033_kitty\033\\",                  // APC
      "\033[97;5u",                        // CSI u
      "\033[1;2;3;4;5;6A",
      "\033["
      "1111111111111111111111111111111111111111111111111111111111111111111A",
      "\033!",  // Alt with a key of no DOS code
  };
  for (const char* bytes : dropped) {
    EXPECT_EQ(Decode(bytes), "") << testing::PrintToString(bytes);
    // Nothing of the sequence leaks into the key after it.
    EXPECT_EQ(Decode(std::string(bytes) + ";"), "59 ") << testing::PrintToString(bytes);
  }
}

TEST_F(KeyDecoderTest, LoneEscAndBrokenSequences) {
  struct Case {
    const char* Bytes;
    const char* Keys;
  };
  const std::vector<Case> cases = {
      {"\033", "27 "},  // Esc alone: the key, as soon as nothing follows
      {"\033\033", "27 27 "},
      {"\033\033[A", "27 0,72 "},
      {"\033\r", "27 13 "},         // a control key after Esc is both
      {"\033[1;5\003", "3 "},       // Ctrl+C breaks a sequence off and still counts
      {"\033]0;title\003", "3 "},   // also a string
      {"\033[1;5\033[B", "0,80 "},  // a new Esc starts afresh
      {"\033]x\033[A", "0,72 "},    // an Esc in a string that is no ST
      {"\033[M \003", "3 "},
      {"\033[1;5\xc3\xa9", "130 "},  // a character cuts a sequence off and counts
      {"\033O", "0,24 "},            // Alt+O and Alt+P, not the start of a sequence
      {"\033P", "0,25 "},
      {"\033[", ""},  // Alt+[
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.Bytes), c.Keys) << testing::PrintToString(c.Bytes);
}

TEST_F(KeyDecoderTest, CharactersOfTheLocaleAndStrayBytes) {
  struct Case {
    const char* Bytes;
    const char* Keys;
  };
  const std::vector<Case> cases = {
      {"\xc3\xa9", "130 "},  // e acute
      {"\xc2\xa3", "156 "},  // pound sign
      {"\xc4\x8d"
       "1",
       "49 "},  // c caron: not in code page 437, dropped alone
      {"\xff"
       "1",
       "49 "},  // a byte that starts nothing
      {"\xfe\xff"
       "12",
       "49 50 "},
      {"\x80"
       "1",
       "49 "},  // a continuation byte alone
      {"\xc3"
       "1",
       "49 "},           // a character cut short
      {"\xe2\x82", ""},  // cut short at the end
      {"\xc3\033[A", "0,72 "},
      {"\xe4\xb8\xad", ""},  // a character the game cannot show
      {"\x7f\x08\r\n\t", "8 8 13 13 9 "},
      {"\x19\x03", "25 3 "},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.Bytes), c.Keys) << testing::PrintToString(c.Bytes);
  EXPECT_EQ(Decode(std::string("\0a", 2)), "97 ");  // Ctrl+@ has no code
  // In the C locale every byte past ASCII is a stray one.
  std::setlocale(LC_CTYPE, "C");
  EXPECT_EQ(Decode("\xe9"
                   "1\xc3\xa9"
                   "2"),
            "49 50 ");
}

TEST_F(KeyDecoderTest, AKeyCursesMatchedEndsWhatWasUnderWay) {
  KeyDecoder decoder;
  std::vector<KeyPress> out;
  for (const char c : std::string("\033[1;")) decoder.Feed(static_cast<unsigned char>(c), "", out);
  decoder.Feed(KEY_F(1), "", out);
  decoder.Feed('A', "", out);
  // Esc and then a key at once: Alt with the key.
  decoder.Feed(27, "", out);
  decoder.Feed(KEY_UP, "", out);
  decoder.Feed(27, "", out);
  decoder.Feed(KEY_F(10), "", out);
  decoder.Feed(KEY_MAX + 5, "kUP5", out);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0].Scan, ScanF1);
  EXPECT_EQ(out[1].Char, 'A');
  EXPECT_EQ(out[2].Scan, 152);
  EXPECT_EQ(out[3].Scan, 113);
  EXPECT_EQ(out[4].Scan, 141);
}

}  // namespace
}  // namespace veloran
