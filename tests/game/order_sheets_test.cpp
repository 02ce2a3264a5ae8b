/*
 * Plays both order sheets, that of the first round and that of later rounds, from queued keys and
 * checks the screens and the resulting game state. The fixture starts a game from a fixed seed,
 * opens the window with the remaining points and saves a copy of the screen at each key read. A
 * test sets up its blocks, queues keys ending in one that leaves the sheet, and then calls the
 * sheet. Entry n of the captured screens is thus what the player saw before pressing key n,
 * counted from zero, and the last one shows the sheet as it was left.
 */
#include "game/order_sheets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_records.h"
#include "game/opening_screens.h"
#include "game/remaining_window.h"
#include "market/start_round.h"
#include "platform/keys.h"
#include "platform/screen_memory.h"
#include "tests/support/screen_text.h"
#include "tui/windows.h"

namespace veloran {
namespace {

using testing::Cp437ToUtf8;
using testing::RowText;
using testing::ScreenShows;
using testing::ScreenText;
using testing::TextOf;

// The two escapes are the up and down arrows of code page 437. The text fills 79 columns, so the
// checks stop there and leave column 80 out.
const std::string SheetHints = Cp437ToUtf8(
    "\x18\x19 nastaveni PgUp,PgDn listovani Enter volba Esc konec objednavek F10 konec hry");

// The first round of the standard course: 70448 participants, every block 23 shares for 300.
class OrderSheetTest : public ::testing::Test {
 public:
  GameRecords game;

 protected:
  // The fixed seed makes the participant count and the book value repeatable, so tests can compare
  // them as literal text. The hook goes in last and stores a full copy, since the live screen
  // changes with the next key.
  OrderSheetTest() {
    InitWindows();
    GameState& g = game.State;
    g = GameState{};
    Random random{StandardSeed};
    NewGame(g, random);
    StartRound(g);
    OpenRemainingWindow(game);
    ShowRemaining(game);
    keys().OnReadKey = [this] { screens.push_back(Screen()); };
  }
  // Runs before the members are destroyed, so the game records and the headless screen still exist
  // while the window is closed.
  ~OrderSheetTest() override { CloseRemainingWindow(game); }

  HeadlessBackend& keys() { return screen_.Keys(); }
  // Types the points for the enterprise under the bar, replacing what the dialog shows.
  void Order(const std::string& points) {
    // Enter opens the dialog, Ctrl-Y empties its field, and the carriage return confirms. With an
    // empty string the field stays empty, which counts as 0. A refused amount leaves the dialog
    // open, so the caller must queue an Esc after it.
    keys().Type(KeyEnter);
    keys().Type(KeyCtrlY);
    keys().TypeText(points + "\r");
  }

  testing::HeadlessScreen screen_;
  std::vector<ScreenMemory> screens;
};

TEST_F(OrderSheetTest, FirstRoundSheetLayout) {
  // The blocks are given different widths, 3/100, 23/300 and 1/12300, to show that the slash keeps
  // its column. The order of 600 is written straight into the state, so the remaining points stay
  // at 1000.
  GameState& g = game.State;
  g.BlockShares[1] = FromInt(3);
  g.BlockPoints[1] = FromInt(100);
  g.OrderPoints[2] = FromInt(600);
  g.BlockShares[3] = FromInt(1);
  g.BlockPoints[3] = FromInt(12300);
  const std::vector<std::string> before = ScreenText();
  keys().Type(KeyEsc);
  FirstRoundOrderSheet(game);

  // Esc is the sole key, so there is one read and one picture.
  ASSERT_EQ(screens.size(), 1u);
  const ScreenMemory& s = screens[0];
  // TextOf takes the row first and then the first and last column, while Read below takes the
  // column before the row.
  EXPECT_EQ(TextOf(s, 9, 2, 38), Cp437ToUtf8("\xB3Zaregistrovalo se 70448 ucastniku. \xB3"));
  // Forty times the participants: 70448 * 40 = 2817920.
  EXPECT_EQ(TextOf(s, 10, 3, 37), "To odpovida 2817920 ve skutecnosti.");
  EXPECT_EQ(TextOf(s, 11, 3, 37), "Ucetni hodnota: 1 bod =  75.32 Kcs ");
  // The title takes 19 of the 36 inner columns. The other 17 cannot be split evenly, and the extra
  // line character goes to the left, 9 against 8.
  EXPECT_EQ(TextOf(s, 2, 41, 78),
            Cp437ToUtf8("\xC9" + std::string(9, '\xCD') + " Objednavka 1.kola " +
                        std::string(8, '\xCD') + "\xBB"));
  EXPECT_EQ(TextOf(s, 3, 42, 77), " Nazev                Kurs    Body  ");
  EXPECT_EQ(TextOf(s, 4, 41, 78), Cp437ToUtf8("\xC7" + std::string(36, '\xC4') + "\xB6"));
  // The item rows: name, shares per block of points, order.
  EXPECT_EQ(TextOf(s, 5, 42, 77), " Banka                 3/100      0 ");
  EXPECT_EQ(TextOf(s, 6, 42, 77), " Mlekarna             23/300    600 ");
  EXPECT_EQ(TextOf(s, 7, 42, 77), " Interhotel            1/12300    0 ");
  // Enterprise n stands on row n + 4 until the list scrolls, so the 17th is on row 21, the last
  // one visible.
  EXPECT_EQ(TextOf(s, 21, 42, 77), " Vydavatelstvi POP    23/300      0 ");
  EXPECT_EQ(s.Read(42, 5).Attr, 0x0F);  // the bar, white on black
  EXPECT_EQ(s.Read(42, 6).Attr, 0x70);
  EXPECT_EQ(TextOf(s, 25, 1, 79), SheetHints);

  // Esc at once changes no order and puts the screen back.
  EXPECT_EQ(g.RemainingPoints, FromInt(1000));
  EXPECT_EQ(g.OrderPoints[1], Real6());
  const std::vector<std::string> after = ScreenText();
  // Row 25 is left out because the hints were drawn there.
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(after[row - 1], before[row - 1]) << row;
}

// Banka gives 8 shares per 100 points. The first order takes 300 of the 1000 points; replacing it
// with 200 returns the 300 first, so 800 remain and the shares are 200 / 100 * 8 = 16. The refused
// 400 for Interhotel must change neither its order nor the remaining points.
TEST_F(OrderSheetTest, ChangingAnOrderGivesTheOldPointsBack) {
  game.State.BlockShares[1] = FromInt(8);
  game.State.BlockPoints[1] = FromInt(100);
  Order("300");  // Banka
  keys().TypeExtended(ScanDown);
  keys().TypeExtended(ScanDown);
  Order("400");  // Interhotel: not a multiple of 300, refused; the dialog stays until Esc
  keys().Type(KeyEsc);
  keys().TypeExtended(ScanUp);
  keys().TypeExtended(ScanUp);
  Order("200");
  keys().Type(KeyEsc);
  FirstRoundOrderSheet(game);

  const GameState& g = game.State;
  EXPECT_EQ(g.OrderPoints[1], FromInt(200));
  EXPECT_EQ(g.OrderShares[1], FromInt(16));
  EXPECT_EQ(g.OrderPoints[3], Real6());
  EXPECT_EQ(g.RemainingPoints, FromInt(800));
  // The points stand in columns 4 to 7 of row 3, right-aligned. The window was opened by the
  // fixture and is still up after the sheet closes.
  EXPECT_EQ(RowText(3, 4, 7), " 800");

  // At the read that ends the sheet the row shows the new order and Zbyva the rest.
  const ScreenMemory& last = screens.back();
  EXPECT_EQ(TextOf(last, 5, 42, 77), " Banka                 8/100    200 ");
  EXPECT_EQ(TextOf(last, 3, 4, 7), " 800");
}

TEST_F(OrderSheetTest, ZeroWithdrawsAndTheLastEnterpriseIsReachable) {
  Order("300");
  Order("");  // an empty field is 0
  // End jumps to enterprise 32, the last. The list scrolls so that it lands on row 21.
  keys().TypeExtended(ScanEnd);
  Order("600");
  keys().Type(KeyEsc);
  FirstRoundOrderSheet(game);

  const GameState& g = game.State;
  EXPECT_EQ(g.OrderPoints[1], Real6());
  EXPECT_EQ(g.OrderShares[1], Real6());
  EXPECT_EQ(g.OrderPoints[32], FromInt(600));
  // Two blocks of 300 points at 23 shares each: 600 / 300 * 23 = 46.
  EXPECT_EQ(g.OrderShares[32], FromInt(46));
  EXPECT_EQ(g.RemainingPoints, FromInt(400));
  EXPECT_EQ(TextOf(screens.back(), 21, 42, 77), " Bytovy podnik        23/300    600 ");
}

// The characters ';' and 'D' have the codes 59 and 68, the scan codes of F1 and F10, and the sheet
// treats them alike. The two Downs put the bar on the third enterprise, so a return to the top row
// after a data screen or a declined quit would be noticed.
TEST_F(OrderSheetTest, TypedSemicolonAndDActAsF1AndF10) {
  keys().TypeExtended(ScanDown);
  keys().TypeExtended(ScanDown);
  keys().Type(';');
  keys().Type(KeyEsc);  // leaves the data screen
  keys().Type('D');
  keys().Type('N');
  keys().TypeExtended(ScanF1);
  keys().Type(KeyEsc);
  keys().TypeExtended(ScanF10);
  keys().Type('n');
  keys().Type(KeyEsc);
  FirstRoundOrderSheet(game);

  // One picture per key. Indexes 3 and 7 show the data screen, 5 and 9 the quit question, and the
  // even ones from 4 on the sheet after each return.
  ASSERT_EQ(screens.size(), 11u);
  EXPECT_TRUE(ScreenShows(screens[3], " Ekonomicke udaje o podnicich "));
  EXPECT_TRUE(ScreenShows(screens[5], "Opravdu chcete ukoncit hru ? (A/N)"));
  EXPECT_TRUE(ScreenShows(screens[7], " Ekonomicke udaje o podnicich "));
  EXPECT_TRUE(ScreenShows(screens[9], "Opravdu chcete ukoncit hru ? (A/N)"));
  for (std::size_t i : {4u, 6u, 8u, 10u}) {
    const ScreenMemory& s = screens[i];
    EXPECT_FALSE(ScreenShows(s, "Ekonomicke")) << i;
    EXPECT_EQ(s.Read(42, 7).Attr, 0x0F) << i;  // the bar still on Interhotel
    EXPECT_EQ(s.Read(42, 5).Attr, 0x70) << i;
    EXPECT_EQ(TextOf(s, 25, 1, 79), SheetHints) << i;
  }
}

TEST_F(OrderSheetTest, APasteOnTheSheetIsDroppedWhole) {
  keys().TypeExtended(ScanDown);
  // Typed by hand, these characters would act: 'D' asks to quit, an 'a' confirms, ';' opens the
  // data screen and the return opens an order.
  keys().Paste("Drubezarske zavody; a\r");
  keys().TypeExtended(ScanDown);
  keys().Type(KeyEsc);
  FirstRoundOrderSheet(game);
  // The paste is passed over at its first character, and nothing opened.
  ASSERT_EQ(screens.size(), 4u);
  for (const ScreenMemory& s : screens) {
    EXPECT_FALSE(ScreenShows(s, "Ekonomicke")) << TextOf(s, 25, 1, 79);
    EXPECT_FALSE(ScreenShows(s, "Opravdu chcete ukoncit hru"));
    EXPECT_EQ(TextOf(s, 25, 1, 79), SheetHints);
  }
  // Both Downs around the paste count, so it swallowed neither neighbour.
  EXPECT_EQ(screens[3].Read(42, 7).Attr, 0x0F);  // the bar two rows down
  EXPECT_EQ(keys().PendingKeys(), 0u);
}

// Round 2 onwards, set up by hand so that every column shows something of its own.
class LaterSheetTest : public OrderSheetTest {
 protected:
  // The base constructor has already started a round, so the values here replace its results.
  // Arrays are indexed from 1. Entries not set keep the usual block of 23 for 300.
  LaterSheetTest() {
    GameState& g = game.State;
    g.RoundNumber = 2;
    for (int s = 1; s <= EnterpriseCount; ++s) g.TrendMark[s] = {' ', ' ', '-', ' ', ' '};
    g.TrendMark[1] = {' ', '\x18', '\x18', ' ', ' '};
    g.TrendMark[4] = {' ', ' ', '\x19', ' ', ' '};
    g.Refused[1] = true;  // the player did not order it
    g.Refused[17] = true;
    g.PlayerShares[4] = FromInt(23);
    g.PlayerShares[5] = FromInt(12345);
    g.BlockShares[4] = FromInt(7);
    g.BlockPoints[4] = FromInt(100);
  }
};

TEST_F(LaterSheetTest, LayoutAndOrderLines) {
  const std::vector<std::string> before = ScreenText();
  keys().Type(KeyEsc);
  LaterRoundOrderSheet(game);

  ASSERT_EQ(screens.size(), 1u);
  const ScreenMemory& s = screens[0];
  // The 19-column title leaves 46 of the 65 inner columns, 23 on each side.
  EXPECT_EQ(TextOf(s, 2, 12, 78),
            Cp437ToUtf8("\xC9" + std::string(23, '\xCD') + " Objednavka 2.kola " +
                        std::string(23, '\xCD') + "\xBB"));
  EXPECT_EQ(TextOf(s, 3, 13, 77),
            "                       Novy   Zmena   Objed. v   Ziskane   Nova  ");
  EXPECT_EQ(TextOf(s, 4, 13, 77),
            " Nazev                 kurs   kursu   min.kole    akcie    objed.");
  EXPECT_EQ(TextOf(s, 5, 12, 78), Cp437ToUtf8("\xC7" + std::string(65, '\xC4') + "\xB6"));
  EXPECT_EQ(TextOf(s, 6, 13, 77),
            Cp437ToUtf8(" Banka                23/300   \x18\x18     Zruseny        0        0  "));
  // Prijaty appears wherever Refused is not set, even for an enterprise in which the player holds
  // no shares.
  EXPECT_EQ(TextOf(s, 7, 13, 77),
            " Mlekarna             23/300    -     Prijaty        0        0  ");
  EXPECT_EQ(TextOf(s, 9, 13, 77),
            Cp437ToUtf8(" Automobilka           7/100    \x19     Prijaty       23        0  "));
  // Read up to column 78 to include the border, which five digits of shares must not push aside.
  EXPECT_EQ(TextOf(s, 10, 13, 78),
            Cp437ToUtf8(" Autodoprava          23/300    -     Prijaty    12345        0  \xBA"));
  // Rows here are n + 5, one lower than on the first sheet, because the heading takes two lines.
  EXPECT_EQ(TextOf(s, 22, 13, 77),
            " Vydavatelstvi POP    23/300    -     Zruseny        0        0  ");
  EXPECT_EQ(TextOf(s, 25, 1, 79), SheetHints);
  const std::vector<std::string> after = ScreenText();
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(after[row - 1], before[row - 1]) << row;
}

// Three Downs reach the fourth enterprise at 7 shares per 100 points, so 700 points buy 7 * 7 =
// 49. The 23 shares already won stay in their own column and are not added to the new order.
TEST_F(LaterSheetTest, AnOrderChangesOnlyTheLastColumnAndZbyva) {
  keys().TypeExtended(ScanDown);
  keys().TypeExtended(ScanDown);
  keys().TypeExtended(ScanDown);
  Order("700");
  keys().Type(KeyEsc);
  LaterRoundOrderSheet(game);

  const GameState& g = game.State;
  EXPECT_EQ(g.OrderPoints[4], FromInt(700));
  EXPECT_EQ(g.OrderShares[4], FromInt(49));
  EXPECT_EQ(g.RemainingPoints, FromInt(300));
  const ScreenMemory& last = screens.back();
  EXPECT_EQ(TextOf(last, 9, 13, 77),
            Cp437ToUtf8(" Automobilka           7/100    \x19     Prijaty       23      700  "));
  EXPECT_EQ(TextOf(last, 3, 4, 7), " 300");
}

TEST_F(LaterSheetTest, TitleCarriesTheRoundNumber) {
  // One, two and three digits. The title is searched for instead of compared in place, as its
  // length shifts where it starts.
  for (int round : {9, 12, 100}) {
    game.State.RoundNumber = static_cast<std::uint8_t>(round);
    keys().Type(KeyEsc);
    LaterRoundOrderSheet(game);
    const std::string title = " Objednavka " + std::to_string(round) + ".kola ";
    // Captures pile up over the three passes, so the last one belongs to the current round.
    EXPECT_NE(TextOf(screens.back(), 2, 12, 78).find(title), std::string::npos) << round;
  }
}

}  // namespace
}  // namespace veloran
