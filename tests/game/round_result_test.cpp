/*
 * Sets orders and refusals directly in the game state, calls ShowRoundResult and checks the notice
 * that lists them. The notice is gone when the call returns, so a fixture hook stores the screen
 * text at a key read and the tests examine those copies. Rows 1 to 24 are compared with a snapshot
 * from before the call to show that the notice puts back what it covered. The closing keys have to
 * be queued first, because reading from an empty script throws.
 */
#include "game/round_result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_records.h"
#include "platform/keys.h"
#include "platform/screen_memory.h"
#include "tests/support/screen_text.h"
#include "tui/windows.h"

namespace veloran {
namespace {

using testing::Cp437ToUtf8;
using testing::RowText;
using testing::ScreenText;

// 43 characters long, the width that the checks of row 25 cut out.
const std::string NoticeHints = " F10 konec hry,    jina klavesa pokracovani";

class RoundResultTest : public ::testing::Test {
 public:
  GameRecords game;

 protected:
  RoundResultTest() {
    InitWindows();
    game.State.RoundNumber = 1;
    // The stored rows count from 0, so s[9] is screen row 10, while RowText counts from 1.
    keys().OnReadKey = [this] { screens.push_back(ScreenText()); };
  }
  HeadlessBackend& keys() { return screen_.Keys(); }
  // Any nonzero order would put the enterprise on the list; the flag picks between "prijaty" and
  // "zruseny".
  void OrderIn(int enterprise, bool refused) {
    game.State.OrderPoints[enterprise] = FromInt(300);
    game.State.Refused[enterprise] = refused;
  }

  testing::HeadlessScreen screen_;
  std::vector<std::vector<std::string>> screens;
};

TEST_F(RoundResultTest, NothingOrderedShowsNothingAndReadsNoKey) {
  game.State.Refused[5] = true;  // refused for the others only: not the player's business here
  const std::vector<std::string> before = ScreenText();
  ShowRoundResult(game);  // a key read would throw: the script is empty
  EXPECT_TRUE(screens.empty());
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(RowText(row), before[row - 1]) << row;
  // The hint line is expected even though no window opened, which is why row 25 is left out of the
  // comparison above.
  EXPECT_EQ(RowText(25, 1, 43), NoticeHints);
}

TEST_F(RoundResultTest, ListsTheOrdersInIndexOrder) {
  // Entered as 17 before 3, so the expected order on the screen cannot come from the order of the
  // calls.
  OrderIn(17, true);
  OrderIn(3, false);
  const std::vector<std::string> before = ScreenText();
  keys().Type(KeyEnter);
  ShowRoundResult(game);

  ASSERT_EQ(screens.size(), 1u);
  const std::vector<std::string>& s = screens[0];
  // Five rows from row 10, columns 22 to 56, and the shadow on the right and below.
  EXPECT_EQ(s[9], Cp437ToUtf8(std::string(21, ' ') + "\xDA" + std::string(7, '\xC4') +
                              " Vysledek 1. kola " + std::string(8, '\xC4') + "\xBF" +
                              std::string(24, ' ')));
  EXPECT_EQ(s[10], Cp437ToUtf8(std::string(21, ' ') + "\xB3 Vase objednavky      byly       \xB3" +
                               std::string(24, ' ')));
  EXPECT_EQ(s[11], Cp437ToUtf8(std::string(21, ' ') + "\xB3   Interhotel           prijaty  \xB3" +
                               std::string(24, ' ')));
  EXPECT_EQ(s[12], Cp437ToUtf8(std::string(21, ' ') + "\xB3   Vydavatelstvi POP    zruseny  \xB3" +
                               std::string(24, ' ')));
  EXPECT_EQ(s[13], Cp437ToUtf8(std::string(21, ' ') + "\xC0" + std::string(33, '\xC4') + "\xD9" +
                               std::string(24, ' ')));
  // The rows just above and below the window keep their text; the shadow changes attributes and
  // not characters.
  EXPECT_EQ(s[8], before[8]);
  EXPECT_EQ(s[14], before[14]);
  EXPECT_EQ(testing::AttrAt(57, 11), 0x07);
  EXPECT_EQ(s[24].substr(0, 43), NoticeHints);
  EXPECT_EQ(screen_.Keys().LastCursor().Shape, CursorShape::Hidden);
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(RowText(row), before[row - 1]) << row;
}

TEST_F(RoundResultTest, WindowGrowsWithTheOrdersAndNamesTheRound) {
  // Enterprises 3, 6 and so on up to 30, with the even steps refused: 3 is accepted and heads the
  // list, 30 is refused and ends it.
  for (int i = 1; i <= 10; ++i) OrderIn(i * 3, i % 2 == 0);
  game.State.RoundNumber = 12;
  keys().Type(KeyEsc);
  ShowRoundResult(game);
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_NE(screens[0][5].find(" Vysledek 12. kola "), std::string::npos);  // top (22-10)/2
  // With ten orders the top is row 6, the heading row 7 and the first order row 8, index 7. The
  // name column is 21 wide, so "Interhotel" takes 11 blanks and "Spoje" 16.
  EXPECT_NE(screens[0][7].find("Interhotel" + std::string(11, ' ') + "prijaty"), std::string::npos);
  EXPECT_NE(screens[0][16].find("Spoje" + std::string(16, ' ') + "zruseny"), std::string::npos);
  EXPECT_NE(screens[0][17].find(Cp437ToUtf8("\xC0\xC4")), std::string::npos);  // bottom n+3 rows
}

TEST_F(RoundResultTest, F1AndRefusedF10KeepItOpenOtherKeysCloseIt) {
  struct Case {
    std::vector<KeyPress> keys;
    std::size_t reads;  // of the notice and its nested screens, the closing key included
  };
  const KeyPress esc{KeyEsc, 0};
  // In this notice ';' and 'D' act like F1 and F10, while 'd' closes it. The sixth case opens the
  // data screen twice, leaves it with Esc each time and closes the notice with 'x': 5 reads. The
  // seventh asks the quit question three times, refused by N, n and Esc, and Down closes the
  // notice: 7 reads.
  const std::vector<Case> cases = {
      {{{KeyEnter, 0}}, 1},
      {{esc}, 1},
      {{{' ', 0}}, 1},
      {{{'d', 0}}, 1},
      {{{0, ScanF2}}, 1},
      {{{0, ScanF1}, esc, {';', 0}, esc, {'x', 0}}, 5},
      {{{0, ScanF10}, {'N', 0}, {'D', 0}, {'n', 0}, {'D', 0}, esc, {0, ScanDown}}, 7},
  };
  OrderIn(4, false);
  const std::vector<std::string> before = ScreenText();
  for (const Case& c : cases) {
    screens.clear();
    for (KeyPress k : c.keys) {
      // A character of 0 marks an extended key, for which the scan code counts.
      if (k.Char == 0) {
        keys().TypeExtended(k.Scan);
      } else {
        keys().Type(k.Char);
      }
    }
    ShowRoundResult(game);
    EXPECT_EQ(screens.size(), c.reads);
    EXPECT_EQ(keys().PendingKeys(), 0u);
    // Every read of the notice itself shows it with its own hint line.
    for (std::size_t i = 0; i < screens.size(); ++i) {
      // Index 11 is row 12, where the single order stands and where the quit question covers it;
      // the title of the data screen is in row 2.
      const bool nested = screens[i][11].find("Opravdu") != std::string::npos ||
                          screens[i][1].find("Ekonomicke") != std::string::npos;
      if (nested) continue;
      EXPECT_NE(screens[i][11].find("Automobilka"), std::string::npos) << i;
      EXPECT_EQ(screens[i][24].substr(0, 43), NoticeHints) << i;
    }
    // Checked after each case, since the next one starts on the screen this one leaves.
    for (int row = 1; row <= 24; ++row) EXPECT_EQ(RowText(row), before[row - 1]) << row;
  }
}

}  // namespace
}  // namespace veloran
