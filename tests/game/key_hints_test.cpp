#include "game/key_hints.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "game/game_records.h"
#include "platform/keys.h"
#include "platform/kit.h"
#include "platform/screen_memory.h"
#include "tests/support/screen_text.h"
#include "tui/windows.h"

namespace veloran {
namespace {

using testing::HeadlessScreen;
using testing::RowText;

struct Variant {
  int Number;
  std::string Text;  // as shown, UTF-8
  std::vector<int> SegmentLengths;
  int Total;
};

const std::vector<Variant>& Variants() {
  static const std::vector<Variant> variants = {
      {1, " F10,Esc konec,     jina klavesa pokracovani", {8, 7, 17, 12}, 44},
      {2,
       " PgUp,PgDn listovani, Esc navrat,pokracovani,      F10 konec hry",
       {10, 11, 4, 20, 9, 10},
       64},
      {3, "↑↓ nastaveni, Enter volba,       F10 konec hry", {2, 11, 6, 7, 10, 10}, 46},
      {4,
       "↑↓ nastaveni PgUp,PgDn listovani Enter volba Esc konec objednavek F10 konec hry",
       {2, 10, 10, 10, 6, 6, 4, 17, 4, 10},
       79},
      {5,
       "cislice,←→,Del,Ins,Bcksp editace, Enter konec editace, Esc navrat F10 konec hry",
       {24, 9, 6, 15, 4, 7, 4, 10},
       79},
      {6, " F10 konec hry,    jina klavesa pokracovani", {4, 11, 16, 12}, 43},
      {7, " libovolna klavesa pokracovani", {18, 12}, 30},
      {8, "", {}, 0},
  };
  return variants;
}

// The caller: a window with colours of its own, and a marker in column 80 of the hint row.
class KeyHintsTest : public ::testing::Test {
 public:
  GameRecords game;

 protected:
  KeyHintsTest() {
    InitWindows();
    for (int r = 1; r <= ScreenRows; ++r) {
      for (int c = 1; c <= ScreenColumns; ++c) {
        Screen().Write(c, r, Cell{static_cast<std::uint8_t>('a' + (c + r) % 26), 0x5A});
      }
    }
    Screen().Write(80, 25, Cell{'#', 0x4E});
    SetTextWindow(10, 5, 50, 15);
    SetBackColour(1);
    SetTextColour(14);
    before_ = Screen();
  }

  void ExpectCallerStateBack() {
    EXPECT_EQ(Kit().WindowUpperLeft, 0x0409);
    EXPECT_EQ(Kit().WindowLowerRight, 0x0E31);
    EXPECT_EQ(Kit().TextAttribute, 0x1E);
    EXPECT_EQ(Kit().Cursor.Column, 10);
    EXPECT_EQ(Kit().Cursor.Row, 5);
  }

  // Only columns 1..79 of the hint row may differ from what was there.
  void ExpectNothingElseTouched(int hintRow) {
    for (int r = 1; r <= ScreenRows; ++r) {
      for (int c = 1; c <= ScreenColumns; ++c) {
        if (r == hintRow && c <= 79) continue;
        EXPECT_EQ(Screen().Read(c, r), before_.Read(c, r)) << c << "," << r;
      }
    }
  }

  HeadlessScreen screen_;
  ScreenMemory before_;
};

TEST_F(KeyHintsTest, EveryVariantInItsTextsAndColours) {
  for (const Variant& v : Variants()) {
    SCOPED_TRACE("variant " + std::to_string(v.Number));
    ASSERT_EQ(std::accumulate(v.SegmentLengths.begin(), v.SegmentLengths.end(), 0), v.Total);
    ShowKeyHints(static_cast<KeyHints>(v.Number), KeyHintRow);

    const int total = v.Total;
    EXPECT_EQ(RowText(25, 1, 79), v.Text + std::string(79 - total, ' '));
    std::vector<std::uint8_t> want;
    for (std::size_t i = 0; i < v.SegmentLengths.size(); ++i) {
      want.insert(want.end(), v.SegmentLengths[i], i % 2 == 0 ? 0x0F : 0x07);
    }
    // The cleared rest: black background, the caller's foreground.
    want.resize(79, 0x0E);
    std::vector<std::uint8_t> got = testing::RowAttrs(25);
    got.resize(79);
    EXPECT_EQ(got, want);

    ExpectNothingElseTouched(25);
    ExpectCallerStateBack();
  }
}

TEST_F(KeyHintsTest, NumbersOutsideTheTableOnlyClearTheRow) {
  for (int variant : {0, 9, 255}) {
    SCOPED_TRACE(variant);
    ShowKeyHints(static_cast<KeyHints>(4), KeyHintRow);
    ShowKeyHints(static_cast<KeyHints>(variant), KeyHintRow);
    EXPECT_EQ(RowText(25, 1, 79), std::string(79, ' '));
    for (int c = 1; c <= 79; ++c) EXPECT_EQ(testing::AttrAt(c, 25), 0x0E) << c;
    ExpectNothingElseTouched(25);
    ExpectCallerStateBack();
  }
}

TEST_F(KeyHintsTest, AnyRowCanCarryTheLine) {
  ShowKeyHints(static_cast<KeyHints>(7), 3);
  EXPECT_EQ(RowText(3, 1, 31), " libovolna klavesa pokracovani ");
  ExpectNothingElseTouched(3);
  ExpectCallerStateBack();
}

TEST_F(KeyHintsTest, TheFullLengthVariantsDoNotScrollTheScreen) {
  // A write into column 80 of row 25 would wrap and scroll the whole screen up.
  SetTextWindow(1, 1, 80, 25);
  ShowKeyHints(static_cast<KeyHints>(4), KeyHintRow);
  ShowKeyHints(static_cast<KeyHints>(5), KeyHintRow);
  for (int r = 1; r <= 24; ++r) {
    for (int c = 1; c <= ScreenColumns; ++c) ASSERT_EQ(Screen().Read(c, r), before_.Read(c, r));
  }
  EXPECT_EQ(Screen().Read(80, 25), (Cell{'#', 0x4E}));
}

TEST_F(KeyHintsTest, AClickOnAKeysNameIsThatKey) {
  ShowKeyHints(KeyHints::OrderSheet, KeyHintRow);
  std::string row;  // code page 437, a byte a column
  for (int c = 1; c <= ScreenColumns; ++c)
    row += static_cast<char>(Screen().Read(c, KeyHintRow).Char);
  auto click = [](std::size_t column) {
    return KeyPress{0, ScanMouseClick, static_cast<std::uint8_t>(column + 1), KeyHintRow};
  };
  struct Case {
    std::size_t Column;  // 0-based, in the row's text
    KeyCode Expected;
  };
  const std::size_t pgDn = row.find("PgDn");
  const std::vector<Case> cases = {
      {0, {ScanUp, true}},
      {1, {ScanDown, true}},
      {row.find("PgUp") + 3, {ScanPgUp, true}},
      {pgDn, {ScanPgDn, true}},
      {row.find("Enter") + 2, {KeyEnter, false}},
      {row.find("Esc"), {KeyEsc, false}},
      {row.find("F10") + 2, {ScanF10, true}},
      {row.find("nastaveni"), {ScanMouseClick, true}},  // no key's name: a click as it was
      {pgDn - 1, {ScanMouseClick, true}},               // the comma between two names
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Column);
    screen_.Keys().Type({click(c.Column)});
    const KeyCode got = ReadKeyOrMouse();
    EXPECT_EQ(got.Code, c.Expected.Code);
    EXPECT_EQ(got.Extended, c.Expected.Extended);
  }
  // Once something else is drawn over the name, even the same letter in other colours (a
  // shadow), a click there is a plain click; a reader of keys alone passes it over.
  Screen().Write(static_cast<int>(pgDn) + 1, KeyHintRow, Cell{'P', 0x08});
  screen_.Keys().Type({click(pgDn), click(pgDn)});
  screen_.Keys().Type('x');
  EXPECT_EQ(ReadKeyOrMouse().Code, ScanMouseClick);
  EXPECT_EQ(Kit().Mouse.Column, static_cast<int>(pgDn) + 1);
  EXPECT_EQ(Kit().Mouse.Row, KeyHintRow);
  EXPECT_EQ(ReadKeyCode().Code, 'x');
  // A key's name is read as that key by readers of keys alone too.
  screen_.Keys().Type({click(row.find("F10"))});
  const KeyCode f10 = ReadKeyCode();
  EXPECT_EQ(f10.Code, ScanF10);
  EXPECT_TRUE(f10.Extended);
}

}  // namespace
}  // namespace veloran
