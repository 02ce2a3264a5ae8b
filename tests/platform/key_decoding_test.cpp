#include "platform/key_decoding.h"

#include <gtest/gtest.h>

#define NCURSES_NOMACROS
#include <curses.h>
#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "tests/support/described_keys.h"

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

// Reads of the terminal and the time each came, in milliseconds.
using Reads = std::vector<std::pair<std::string, std::int64_t>>;

// What the decoder makes of the reads, time enough for every wait after the last one, as text:
// a key its character code, an extended key 0,scan, a character of a paste p<its paste>:code,
// the mouse click@column:row, up@ and down@ for the wheel, and the terminal's answer ready.
std::string Decode(const Reads& reads, const std::vector<DescribedKey>& described = {}) {
  KeyDecoder decoder(described);
  std::vector<TerminalEvent> out;
  for (const auto& [bytes, at] : reads) decoder.Feed(bytes, at, out);
  decoder.Idle(reads.empty() ? 0 : reads.back().second + 10'000, out);
  std::string text;
  for (const TerminalEvent& event : out) {
    const std::string cell = "@" + std::to_string(event.Column) + ":" + std::to_string(event.Row);
    switch (event.What) {
      case TerminalEvent::Kind::Key: {
        const KeyPress key = event.Key;
        if (key.Paste != 0) text += "p" + std::to_string(key.Paste) + ":";
        text += key.Char != 0 ? std::to_string(key.Char) : "0," + std::to_string(key.Scan);
        break;
      }
      case TerminalEvent::Kind::Click:
        text += "click" + cell;
        break;
      case TerminalEvent::Kind::WheelUp:
        text += "up" + cell;
        break;
      case TerminalEvent::Kind::WheelDown:
        text += "down" + cell;
        break;
      case TerminalEvent::Kind::Ready:
        text += "ready";
        break;
    }
    text += " ";
  }
  return text;
}
std::string Decode(const std::string& bytes) {
  return Decode(Reads{{bytes, 0}});
}

struct Case {
  std::string Bytes;
  const char* Events;
};

class KeyDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override { std::setlocale(LC_CTYPE, "C.UTF-8"); }
  void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_F(KeyDecoderTest, KnownKeysInTheirCommonEncodings) {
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
      // Alt with a letter or a digit, as Esc before it, and with an editing or function key.
      {"\033x", "0,45 "},
      {"\033X", "0,45 "},
      {"\033q", "0,16 "},
      {"\033m", "0,50 "},
      {"\0331", "0,120 "},
      {"\0330", "0,129 "},
      {"\033\033[A", "0,152 "},
      {"\033\033OP", "0,104 "},
      {"\033\033[21~", "0,113 "},
      // The numeric keypad in application mode: the characters on its keys, whatever a
      // description names them (vt100 calls keypad 9 its F10, PuTTY keypad 1 its Home).
      {"\033Op\033Oq\033Or\033Os\033Ot\033Ou\033Ov\033Ow\033Ox\033Oy",
       "48 49 50 51 52 53 54 55 56 57 "},
      {"\033On\033Ol\033Om\033Ok\033Oj\033Oo\033OX", "46 44 45 43 42 47 61 "},
      {"\033OM", "13 "},
      // The terminal's answer to a status request.
      {"\033[0n", "ready "},
      {"\033[3n", "ready "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Decode(c.Bytes), c.Events) << testing::PrintToString(c.Bytes);
}

TEST_F(KeyDecoderTest, WhatIsNoKeyGoesWholeAndWhatFollowsCounts) {
  const std::vector<std::string> dropped = {
      "\033[99~",   // an unknown key
      "\033[1;6A",  // Ctrl+Shift+Up: no DOS code
      "\033[201~",  // the end of a paste that never began
      "\033[I",     // focus in and out
      "\033[O",
      "\033[12;40R",   // cursor position report
      "\033[?62;22c",  // device attributes
      "\033[>0;10;1c",
      "\033]11;rgb:0000/0000/0000\033\\",            // colour reply, ended by ST
      "\033]11;rgb:0000/0000/0000\a",                // and by BEL
      "\033P1$r0 q\033\\",                           // DCS reply
      "\033_kitty\033\\",                            // APC
      "\033^private\033\\",                          // PM
      "\033Xstart of string\033\\",                  // SOS
      "\033]52;c;" + std::string(5000, 'D') + "\a",  // a clipboard reply of any length
      "\xc2\x9d"
      "0;title\xc2\x9c",                           // OSC and ST as UTF-8 C1 controls
      "\033]0;" + std::string(300, 'A') + "\x18",  // cancelled
      "\033[97;5u",                                // CSI u
      "\033[1;2;3;4;5;6A",
      "\033[" + std::string(100, '1') + "A",  // past any key's length
      "\xc2\x9b"
      "99~",  // CSI as a UTF-8 C1 control: an unknown key
      // Alt with a key that has no DOS code: the chord goes whole.
      "\033!",
      "\033\r",
      "\033\t",
      "\033\004",
      "\033\b",
      "\033\x7f",
      "\033\xc3\xa9",
      // Mouse reports other than a press of the first button or a step of the wheel.
      "\033[<0;12;5m",
      "\033[<2;12;5M",
      "\033[<128;12;5M",
      "\033[<129;12;5M",
      "\033[<66;5;5M",
      "\033[<32;12;5M",
      "\033[M#!!",
      "\033[<0;12;0M",  // a cell off the terminal
      "\033[M  !",
      "\033[M\xff\xff\xff",
  };
  for (const std::string& bytes : dropped) {
    EXPECT_EQ(Decode(bytes), "") << testing::PrintToString(bytes);
    // Nothing of it leaks into the key after it, however the reads fall.
    EXPECT_EQ(Decode(bytes + ";"), "59 ") << testing::PrintToString(bytes);
    const std::size_t half = bytes.size() / 2;
    EXPECT_EQ(Decode(Reads{{bytes.substr(0, half), 0}, {bytes.substr(half) + ";", 20}}), "59 ")
        << testing::PrintToString(bytes);
  }
}

TEST_F(KeyDecoderTest, EscAloneChordsAndSequencesSplitOrCutShort) {
  struct TimedCase {
    Reads In;
    const char* Events;
  };
  const std::vector<TimedCase> cases = {
      {{{"\033", 0}}, "27 "},                  // Esc alone: the key, once the delay is over
      {{{"\033", 0}, {"x", 50}}, "27 120 "},   // and a key after it
      {{{"\033", 0}, {"x", 10}}, "0,45 "},     // at once: Alt with it
      {{{"\033", 0}, {"\r", 10}}, ""},         // Alt+Enter: no key
      {{{"\033\033", 0}, {"x", 50}}, "120 "},  // Alt+Esc: no key either
      // An Esc right before a report of the terminal is the key: the answer to a status
      // request, the mouse, a string, a paste.
      {{{"\033", 0}, {"\033[0n", 10}}, "27 ready "},
      {{{"\033\033[<0;3;4M", 0}}, "27 click@3:4 "},
      {{{"\033\033[M !!", 0}}, "27 click@1:1 "},
      {{{"\033\033]11;rgb:0/0/0\a", 0}}, "27 "},
      {{{"\033\033[200~ab\033[201~", 0}}, "27 p1:97 p1:98 "},
      {{{"\033[", 0}, {"2~", 60}}, "0,82 "},  // split by a slow link
      {{{"\033[1;", 0}, {"5", 50}, {"A", 120}}, "0,141 "},
      {{{"\033", 0}, {"[A", 20}}, "0,72 "},  // split within the escape delay
      // Split by more than the delay: the Esc has acted, the rest of the sequence goes whole.
      {{{"\033", 0}, {"[A", 40}}, "27 "},
      {{{"\033", 0}, {"OP", 40}}, "27 "},
      {{{"\033", 0}, {"[", 400}}, "27 91 "},  // long after it: typed
      // Cut short: the sequence goes, the digits typed after it count.
      {{{"\033[2", 0}, {"3", 300}, {"0", 400}}, "51 48 "},
      {{{"\033[1;5\003", 0}}, "3 "},       // Ctrl+C breaks a sequence off and still counts
      {{{"\033]0;title\003", 0}}, "3 "},   // also a string
      {{{"\033[1;5\033[B", 0}}, "0,80 "},  // a new Esc starts afresh
      {{{"\033]x\033[A", 0}}, "0,72 "},    // an Esc in a string that is no ST
      {{{"\033[M \003", 0}}, "3 "},
      {{{"\033[1;5\xc3\xa9", 0}}, "130 "},  // a character cuts a sequence off and counts
      {{{"\033O", 0}}, "0,24 "},            // Alt+O and Alt+P, not the start of a sequence
      {{{"\033P", 0}}, "0,25 "},
      {{{"\033[", 0}}, ""},  // Alt+[
      // A long string split over many reads, as over a slow link.
      {{{"\033]52;c;", 0}, {std::string(900, 'D'), 50}, {std::string(900, 'D') + "\a;", 99}},
       "59 "},
      {{{"\xc2\x9b"
         "A",
         0}},
       "0,72 "},  // C1 controls in UTF-8 as their 7-bit forms
      {{{"\xc2\x8f"
         "P",
         0}},
       "0,59 "},
  };
  for (const TimedCase& c : cases) {
    std::string shown;
    for (const auto& [bytes, at] : c.In)
      shown += testing::PrintToString(bytes) + "@" + std::to_string(at) + " ";
    EXPECT_EQ(Decode(c.In), c.Events) << shown;
  }
}

TEST_F(KeyDecoderTest, APasteIsItsCharactersAloneAndNumbered) {
  struct TimedCase {
    Reads In;
    const char* Events;
  };
  const std::vector<TimedCase> cases = {
      // Bracketed: every character of the text, numbered by its paste; no control key and no
      // sequence inside it counts. The key after it is typed.
      {{{"\033[200~Drub;a\r\n\t\033[A\033\033[201~;", 0}},
       "p1:68 p1:114 p1:117 p1:98 p1:59 p1:97 59 "},
      {{{"\033[200~\xc3\xa9\xe4\xb8\xad"
         "1\033[201~",
         0}},
       "p1:130 p1:49 "},  // the locale's
      {{{"\033[200~a\033[201~\033[200~b\033[201~", 0}}, "p1:97 p2:98 "},
      {{{"\033[200~ab", 0}, {"cd\033[201~", 500}}, "p1:97 p1:98 p1:99 p1:100 "},
      {{{"\xc2\x9b"
         "200~ab\xc2\x9b"
         "201~",
         0}},
       "p1:97 p1:98 "},
      // A paste whose end never comes ends when nothing has come for a second.
      {{{"\033[200~ab", 0}, {"x", 3000}}, "p1:97 p1:98 120 "},
      // Unmarked: three characters or more in one read are faster than anyone types, and so
      // are those that follow them at once; controls and keys around them count.
      {{{"Drub", 0}}, "p1:68 p1:114 p1:117 p1:98 "},
      {{{"300\r", 0}}, "p1:51 p1:48 p1:48 13 "},
      {{{"abc", 0}, {"de", 2}}, "p1:97 p1:98 p1:99 p1:100 p1:101 "},
      {{{"abc", 0}, {"de", 60}}, "p1:97 p1:98 p1:99 100 101 "},
      {{{"ab", 0}, {"c", 2}}, "97 98 99 "},
      {{{"a\033[Ab", 0}}, "97 0,72 98 "},
      {{{"\033Op\033Oq\033Or", 0}}, "48 49 50 "},  // the keypad's digits are keys
  };
  for (const TimedCase& c : cases) {
    std::string shown;
    for (const auto& [bytes, at] : c.In)
      shown += testing::PrintToString(bytes) + "@" + std::to_string(at) + " ";
    EXPECT_EQ(Decode(c.In), c.Events) << shown;
  }
  // However long a paste, no more than a field could ever take of it.
  const std::string pasted = Decode("\033[200~" + std::string(10'000, '7') + "\033[201~");
  EXPECT_EQ(pasted.size(), std::string("p1:55 ").size() * 4096);
  const std::string burst = Decode(std::string(10'000, '7'));
  EXPECT_EQ(burst.size(), std::string("p1:55 ").size() * 4096);
}

TEST_F(KeyDecoderTest, TheMousesPressesAndWheel) {
  const std::vector<Case> cases = {
      {"\033[<0;12;5M", "click@12:5 "},
      {"\033[<16;12;5M", "click@12:5 "},  // with Ctrl held
      {"\033[<64;5;6M\033[<65;5;6M", "up@5:6 down@5:6 "},
      // Two clicks in one read, releases and all.
      {"\033[<0;12;5M\033[<0;12;5m\033[<0;13;6M\033[<0;13;6m", "click@12:5 click@13:6 "},
      // A press whose release was lost, then another.
      {"\033[<0;12;5M\033[<0;14;7M", "click@12:5 click@14:7 "},
      {"\033[<0;300;200M", "click@300:200 "},
      // The X10 form: button, column and row as bytes.
      {"\033[M !!", "click@1:1 "},
      {"\033[M !!\033[M#!!\033[M +-", "click@1:1 click@11:13 "},
      {"\033[Ma!!\033[M`!!", "down@1:1 up@1:1 "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Decode(c.Bytes), c.Events) << testing::PrintToString(c.Bytes);
}

TEST_F(KeyDecoderTest, CharactersOfTheLocaleAndStrayBytes) {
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
      {std::string("\0a", 2), "97 "},  // Ctrl+@ has no code
  };
  for (const Case& c : cases)
    EXPECT_EQ(Decode(c.Bytes), c.Events) << testing::PrintToString(c.Bytes);
  // A character split over two reads is one.
  EXPECT_EQ(Decode(Reads{{"\xc3", 0}, {"\xa9", 30}}), "130 ");
  // In a locale of single bytes every byte past ASCII is a stray one, but the C1 controls.
  std::setlocale(LC_CTYPE, "C");
  EXPECT_EQ(Decode("\xe9"
                   "1\xc3\xa9"
                   "2"),
            "49 50 ");
  EXPECT_EQ(Decode("\x9b"
                   "A\x8f"
                   "P"),
            "0,72 0,59 ");
}

TEST_F(KeyDecoderTest, WaitsOnlyAsLongAsSomethingIsUnderWay) {
  KeyDecoder decoder(std::vector<DescribedKey>{}, TimesFor(40));
  std::vector<TerminalEvent> out;
  EXPECT_EQ(decoder.Deadline(), -1);
  decoder.Feed("\033", 1000, out);
  EXPECT_EQ(decoder.Deadline(), 1040);  // the escape delay
  decoder.Feed("[", 1030, out);
  EXPECT_EQ(decoder.Deadline(), 1130);  // a sequence under way may pause longer
  decoder.Feed("A\033[200~x", 1050, out);
  EXPECT_EQ(decoder.Deadline(), 2050);  // a paste that has not ended
  decoder.Feed("\033[201~", 1060, out);
  EXPECT_EQ(decoder.Deadline(), -1);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].Key.Scan, ScanUp);
  EXPECT_EQ(out[1].Key.Char, 'x');
  EXPECT_NE(out[1].Key.Paste, 0u);
}

TEST(KeyDecoding, TheEscapeDelayIsReadStrictly) {
  const std::vector<std::pair<const char*, int>> cases = {
      {nullptr, 25}, {"", 25},      {"abc", 25},    {"-5", 25},          {" 5", 25},
      {"12a", 25},   {"0", 0},      {"10", 10},     {"100", 100},        {"10000", 10000},
      {"10001", 25}, {"00010", 10}, {"000010", 25}, {"99999999999", 25},
  };
  for (const auto& [text, delay] : cases) {
    EXPECT_EQ(EscapeDelayFrom(text), delay) << (text != nullptr ? text : "(unset)");
  }
  EXPECT_EQ(TimesFor(25).SequenceGap, 100);
  EXPECT_EQ(TimesFor(500).SequenceGap, 500);
}

TEST_F(KeyDecoderTest, EachTerminalsOwnStringsComeFirst) {
  struct TermCase {
    const char* Term;
    std::string Bytes;
    const char* Events;
  };
  const std::vector<TermCase> cases = {
      {"linux", "\033[G", "0,76 "},                   // keypad 5 without num lock
      {"linux", "\033\t", "0,15 "},                   // Shift+Tab, which elsewhere is Alt+Tab
      {"linux", "\033[25~", "0,84 "},                 // Shift+F1
      {"rxvt-unicode-256color", "\033[d", "0,75 "},   // Shift+Left
      {"rxvt-unicode-256color", "\033[7$", "0,71 "},  // Shift+Home
      {"rxvt-unicode-256color", "\033Oa", "0,141 "},  // Ctrl+Up
      {"putty", "\033[25~", "0,84 "},
      {"putty", "\033Oq\033Op", "49 48 "},  // keypad 1 and 0, which it names Home and End
      {"vt100", "\033Oy\033OM", "57 13 "},  // keypad 9, which it names F10, and Enter
      {"xterm-256color", "\033Ow\033OE", "55 0,76 "},
      {"xterm-256color", "\033[1;5A\033\r", "0,141 "},
      {"screen", "\033[1~\033[4~", "0,71 0,79 "},
  };
  for (const TermCase& c : cases) {
    const std::vector<DescribedKey> keys = DescribedKeysOf(c.Term);
    ASSERT_FALSE(keys.empty()) << "no description of " << c.Term;
    EXPECT_EQ(Decode(Reads{{c.Bytes, 0}}, keys), c.Events)
        << c.Term << " " << testing::PrintToString(c.Bytes);
  }
}

}  // namespace
}  // namespace veloran
