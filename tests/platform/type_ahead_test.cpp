#include "platform/type_ahead.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/keys.h"

namespace veloran {
namespace {

KeyPress Char(std::uint8_t ch, std::uint32_t paste = 0) {
  KeyPress key{ch, 0};
  key.Paste = paste;
  return key;
}
const KeyPress kEnter = Char(KeyEnter);
const KeyPress kF10{0, ScanF10};

// What waits, in order: characters as themselves, Enter as '/', extended keys as '#'.
std::string Drain(TypeAhead& typed) {
  std::string text;
  while (!typed.Empty()) {
    const KeyPress key = typed.Take();
    text += key.Char == KeyEnter       ? '/'
            : key.Char == KeyBackspace ? '<'
            : key.Char != 0            ? static_cast<char>(key.Char)
                                       : '#';
  }
  return text;
}

TEST(TypeAhead, KeepsEveryKeyInOrderUpToMoreThanAnyoneTypesAhead) {
  TypeAhead typed;
  for (int i = 0; i < 300; ++i) typed.Add(Char(static_cast<std::uint8_t>('a' + i % 26)));
  // A paste's characters neither count nor go.
  for (char c : std::string("pasted")) typed.Add(Char(static_cast<std::uint8_t>(c), 1));
  const std::string kept = Drain(typed);
  ASSERT_EQ(kept.size(), TypeAhead::kRoom + 6);
  EXPECT_EQ(kept.substr(0, 4), "stuv");  // the oldest 44 went: a..z, a..r
  EXPECT_EQ(kept.substr(kept.size() - 6), "pasted");
}

TEST(TypeAhead, APauseKeepsWhatIsTypedButRepeatsOfTheRefusedKey) {
  struct Case {
    const char* Name;
    std::vector<KeyPress> Before;  // waiting when the pause begins
    std::vector<KeyPress> During;  // typed during it
    const char* Read;
  };
  const std::vector<Case> cases = {
      // 350 refused: Backspace twice, 00 and Enter typed during the message are all read.
      {"correction",
       {},
       {Char(KeyBackspace), Char(KeyBackspace), Char('0'), Char('0'), kEnter},
       "<<00/"},
      // A flood of the refused Enter and then F10: F10 comes next.
      {"flood", {kEnter, kEnter, kEnter}, {kEnter, kEnter, kF10, kEnter}, "#/"},
      {"held", {}, {kEnter, kEnter, Char('5'), kEnter}, "5/"},
      {"other first", {Char('x'), kEnter}, {kEnter}, "x//"},
  };
  for (const Case& c : cases) {
    TypeAhead typed;
    typed.Add(kEnter);
    const KeyPress refused = typed.Take();
    for (const KeyPress& key : c.Before) typed.Add(key);
    // A warble pauses six times for one refusal.
    for (int i = 0; i < 6; ++i) {
      typed.Pause(refused);
      if (static_cast<std::size_t>(i) < c.During.size())
        typed.Add(c.During[static_cast<std::size_t>(i)]);
    }
    for (std::size_t i = 6; i < c.During.size(); ++i) typed.Add(c.During[i]);
    EXPECT_EQ(Drain(typed), c.Read) << c.Name;
  }
}

TEST(TypeAhead, ThePasteDroppedGoesWholeAndNoOther) {
  TypeAhead typed;
  typed.Add(Char('1', 7));
  typed.Add(Char('2', 7));
  typed.Add(Char('x'));
  typed.Add(Char('3', 8));
  typed.DropPaste(7);
  typed.Add(Char('4', 7));  // more of it, still coming
  typed.Add(Char('5', 8));
  EXPECT_EQ(Drain(typed), "x35");
}

TEST(TypeAhead, CtrlCBreaksIn) {
  TypeAhead typed;
  for (char c : std::string("abc")) typed.Add(Char(static_cast<std::uint8_t>(c)));
  typed.BreakIn(Char(KeyCtrlC));
  typed.Add(Char('d'));
  EXPECT_EQ(Drain(typed),
            "\x03"
            "d");
}

}  // namespace
}  // namespace veloran
