/*
 * Checks the scrolling table of the 32 enterprises against the data it is built from. The fixture
 * paints a pattern, sets a window and colours as a caller would, copies both, and has the whole
 * screen stored at every key read. Each test queues its keys, ending in Esc, before it calls
 * ShowEnterpriseData; the stored screen number i then shows the table after i keys, with number 0
 * as it opened. At the end the caller's screen, window and colours must be back, except for the
 * hint line in row 25, which stays.
 */
#include "game/enterprise_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/enterprise_table.h"
#include "game/game_records.h"
#include "platform/keys.h"
#include "platform/kit.h"
#include "platform/screen_memory.h"
#include "tests/support/screen_text.h"
#include "tui/windows.h"

namespace veloran {
namespace {

using testing::HeadlessScreen;
using testing::Repeat;
using testing::TextOf;

// The widths add up to 19 + 7 + 9 + 5 + 9 + 8 + 8 + 6 = 71, the length of columns 5 to 75 where
// the tests look for it. A name over 19 characters would push the numbers to the right.
std::string DataLine(const char* name, int a, int b, int c, int d, int e, int f, int g) {
  char line[80];
  std::snprintf(line, sizeof line, "%-19s%7d%9d%5d%9d%8d%8d%6d", name, a, b, c, d, e, f, g);
  return line;
}

// The list row of enterprise n as shown between the side frames (columns 4..76).
std::string ShownLine(int n) {
  return " " + Enterprises().EconomicDataLine[n] + " ";
}

class EnterpriseDataTest : public ::testing::Test {
 public:
  GameRecords game;

 protected:
  EnterpriseDataTest() {
    InitWindows();
    // Letter and colour both change from a cell to its neighbours, so text put back one place off
    // is noticed. Cell (1,1) gets 'E' with colour 8, and (2,1) gets 'H' with colour 9.
    for (int r = 1; r <= ScreenRows; ++r) {
      for (int c = 1; c <= ScreenColumns; ++c) {
        Screen().Write(c, r,
                       Cell{static_cast<std::uint8_t>('A' + (c * 3 + r) % 26),
                            static_cast<std::uint8_t>((c + r * 7) % 256)});
      }
    }
    // The caller's own window and colours, as an order sheet would leave them.
    SetTextWindow(12, 5, 78, 23);
    SetBackColour(7);
    SetTextColour(0);
    before_ = Screen();
    // Taken after the window and colours are set, so that it holds the caller's values and not
    // those of InitWindows.
    kitBefore_ = Kit();
    screen_.Keys().OnReadKey = [this] { seen_.push_back(Screen()); };
  }

  // Checks one page of 17 lines in rows 6 to 22, with enterprise top in the first. The marks are
  // code page 437 characters standing in the side frames of the first and last row: 30 and 31 are
  // the up and down triangles, shown where more lines follow, and 186 is the plain double bar,
  // shown at an end of the list.
  void ExpectPage(const ScreenMemory& screen, int top, std::uint8_t up, std::uint8_t down) {
    for (int k = 1; k <= 17; ++k) {
      EXPECT_EQ(TextOf(screen, 5 + k, 4, 76), ShownLine(top + k - 1)) << "page row " << k;
    }
    const std::string upMark = testing::Cp437ToUtf8(std::string(1, static_cast<char>(up)));
    const std::string downMark = testing::Cp437ToUtf8(std::string(1, static_cast<char>(down)));
    EXPECT_EQ(TextOf(screen, 6, 3, 3), upMark);
    EXPECT_EQ(TextOf(screen, 6, 77, 77), upMark);
    EXPECT_EQ(TextOf(screen, 22, 3, 3), downMark);
    EXPECT_EQ(TextOf(screen, 22, 77, 77), downMark);
  }

  void ExpectCallerBack() {
    // Stops at row 24 because the hint line is not put back.
    for (int r = 1; r <= 24; ++r) {
      for (int c = 1; c <= ScreenColumns; ++c) {
        ASSERT_EQ(Screen().Read(c, r), before_.Read(c, r)) << c << "," << r;
      }
    }
    EXPECT_EQ(Kit().WindowUpperLeft, kitBefore_.WindowUpperLeft);
    EXPECT_EQ(Kit().WindowLowerRight, kitBefore_.WindowLowerRight);
    EXPECT_EQ(Kit().TextAttribute, kitBefore_.TextAttribute);
  }

  HeadlessScreen screen_;
  ScreenMemory before_;
  KitState kitBefore_;
  std::vector<ScreenMemory> seen_;  // the screen at every key read
};

// The text is 64 characters long, hence the comparisons of row 25 in columns 1 to 64.
const char* const Variant2 = " PgUp,PgDn listovani, Esc navrat,pokracovani,      F10 konec hry";

TEST_F(EnterpriseDataTest, OpensOnTheFirstSeventeenEnterprisesAndEscPutsAllBack) {
  screen_.Keys().Type(KeyEsc);
  ShowEnterpriseData(game);
  ASSERT_EQ(seen_.size(), 1u);
  const ScreenMemory& s = seen_[0];

  EXPECT_EQ(TextOf(s, 2, 3, 77),
            "╔" + Repeat("═", 21) + " Ekonomicke udaje o podnicich " + Repeat("═", 22) + "╗");
  EXPECT_EQ(TextOf(s, 3, 3, 77),
            "║                    Celkovy  Maj.pro  Proc.   Udaje za 1.pol.1991    Poc.║");
  EXPECT_EQ(TextOf(s, 4, 3, 77),
            "║ Nazev              majetek  kup.pr.  k.p.   Trzby    Zisk   Uvery  prac.║");
  EXPECT_EQ(TextOf(s, 5, 3, 77), "╟" + Repeat("─", 73) + "╢");
  ExpectPage(s, 1, 186, 31);
  EXPECT_EQ(TextOf(s, 23, 3, 77), "╚" + Repeat("═", 73) + "╝");
  // The lines are the enterprise table's, in index order.
  EXPECT_EQ(TextOf(s, 6, 5, 75), DataLine("Banka", 510200, 250000, 49, 302172, 112321, 0, 380));
  EXPECT_EQ(TextOf(s, 22, 5, 75), DataLine("Vydavatelstvi POP", 1380, 483, 35, 1980, 89, 4890, 24));

  // One table in black on grey, no bar to be seen, and the shadows beside and below it.
  for (int r = 2; r <= 23; ++r) {
    for (int c = 3; c <= 77; ++c) ASSERT_EQ(s.Read(c, r).Attr, 0x70) << c << "," << r;
  }
  // The table covers columns 3 to 77 and rows 2 to 23. Its shadow lies one column right and one
  // row down, so in row 24 it begins at column 4 and column 3 keeps the caller's cell.
  for (int r = 3; r <= 22; ++r) EXPECT_EQ(s.Read(78, r).Attr, 0x07) << r;
  for (int c = 4; c <= 78; ++c) EXPECT_EQ(s.Read(c, 24).Attr, 0x07) << c;
  EXPECT_EQ(s.Read(3, 24), before_.Read(3, 24));
  EXPECT_EQ(TextOf(s, 25, 1, 64), Variant2);

  ExpectCallerBack();
  EXPECT_EQ(testing::RowText(25, 1, 64), Variant2);
}

TEST_F(EnterpriseDataTest, EndShowsTheLastSeventeen) {
  screen_.Keys().TypeExtended(ScanEnd);
  screen_.Keys().Type(KeyEsc);
  ShowEnterpriseData(game);
  ASSERT_EQ(seen_.size(), 2u);
  // The last page starts at 32 - 17 + 1 = 16, and the marks change places: more lines above, none
  // below.
  ExpectPage(seen_[1], 16, 30, 186);
  EXPECT_EQ(TextOf(seen_[1], 22, 5, 75),
            DataLine("Bytovy podnik", 56700, 55000, 97, 20650, 1830, 0, 101));
  EXPECT_EQ(TextOf(seen_[1], 5, 3, 77), "╟" + Repeat("─", 73) + "╢");
  ExpectCallerBack();
}

TEST_F(EnterpriseDataTest, EnterAndOtherKeysLeaveItOpen) {
  screen_.Keys().Type(KeyEnter);
  screen_.Keys().TypeExtended(ScanF1);
  screen_.Keys().Type('x');
  screen_.Keys().TypeExtended(ScanPgDn);
  screen_.Keys().Type(KeyEsc);
  ShowEnterpriseData(game);
  ASSERT_EQ(seen_.size(), 5u);
  // Screens 1 to 3 follow Enter, F1 and 'x', none of which may change a cell.
  for (std::size_t i = 1; i <= 3; ++i) {
    EXPECT_TRUE(seen_[i].All() == seen_[0].All()) << "after key " << i;
  }
  // Page down from the first page stops at 16 and not at 18, so that the page stays full.
  ExpectPage(seen_[4], 16, 30, 186);
  ExpectCallerBack();
}

TEST_F(EnterpriseDataTest, QuitAnsweredNoKeepsTheScreenWhereItWas) {
  // The letter D asks the question just as F10 does.
  const KeyPress quitKeys[] = {{0, ScanF10}, {'D', 0}};
  for (const KeyPress& quit : quitKeys) {
    SCOPED_TRACE(quit.Char == 0 ? "F10" : "D");
    // The counts and indices below are per pass, so the screens of the first one must go.
    seen_.clear();
    screen_.Keys().TypeExtended(ScanDown);
    screen_.Keys().TypeExtended(ScanEnd);
    if (quit.Char == 0) {
      screen_.Keys().TypeExtended(quit.Scan);
    } else {
      screen_.Keys().Type(quit.Char);
    }
    screen_.Keys().Type('n');
    screen_.Keys().Type(KeyEsc);
    ShowEnterpriseData(game);
    // Screen 2 is the table after Down and End, 3 the question, and 4 the table after the no.
    ASSERT_EQ(seen_.size(), 5u);
    // The question was asked over the table...
    EXPECT_NE(TextOf(seen_[3], 12, 23, 56).find("Opravdu chcete ukoncit hru ? (A/N)"),
              std::string::npos);
    // ...and after the no the table is back as it was, hint line included.
    EXPECT_TRUE(seen_[4].All() == seen_[2].All());
    ExpectPage(seen_[4], 16, 30, 186);
    EXPECT_EQ(TextOf(seen_[4], 25, 1, 64), Variant2);
    ExpectCallerBack();
  }
}

TEST_F(EnterpriseDataTest, BuildingPreparesTheListButShowsNothing) {
  BuildEnterpriseDataList(game.DataList);
  for (int r = 1; r <= 24; ++r) {
    for (int c = 1; c <= ScreenColumns; ++c) {
      ASSERT_EQ(Screen().Read(c, r), before_.Read(c, r)) << c << "," << r;
    }
  }
  // The hint line is drawn already while the list is built, before any window opens.
  EXPECT_EQ(testing::RowText(25, 1, 64), Variant2);
  // An empty SaveBuffer means that the window has not been opened and covers nothing.
  EXPECT_TRUE(game.DataList.Heading.SaveBuffer.empty());
  EXPECT_TRUE(game.DataList.List.Window.SaveBuffer.empty());
  ASSERT_EQ(game.DataList.List.Count, 32);
  int n = 0;
  for (const ListItem* item = game.DataList.List.First.get(); item != nullptr;
       item = item->Next.get()) {
    // Raised before use because the table counts its enterprises from 1.
    ++n;
    EXPECT_EQ(item->Text, " " + Enterprises().EconomicDataLine[n]);
    // A leading blank and the 71 characters of the line; the shown row is 73 wide, as a blank
    // follows it.
    EXPECT_EQ(item->Text.size(), 72u);
    EXPECT_EQ(item->Value, 0);
  }
  EXPECT_EQ(n, 32);
  CloseList(game.DataList.List);  // releases the items; the window was never opened
}

TEST_F(EnterpriseDataTest, ShowingAgainStartsFromTheFirstPage) {
  // The first Esc ends the first call and the second Esc the other, so screen 2 is the opening one
  // of the second call, made with the same records after the list had been left at its end.
  screen_.Keys().TypeExtended(ScanEnd);
  screen_.Keys().Type(KeyEsc);
  screen_.Keys().Type(KeyEsc);
  ShowEnterpriseData(game);
  ShowEnterpriseData(game);
  ASSERT_EQ(seen_.size(), 3u);
  ExpectPage(seen_[2], 1, 186, 31);
  ExpectCallerBack();
}

}  // namespace
}  // namespace veloran
