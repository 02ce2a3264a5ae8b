/*
 * Fills the game state with share holdings, calls ShowWaveResult over the opening backdrop and
 * compares the result screen row by row, in text and in colour attributes. A hook in the fixture
 * photographs the screen at the key read, because the window is closed again when the call
 * returns. The helpers build expected rows at the full 80 columns, so a window that is off by one
 * column or too wide fails at once. Without shares a notice is expected, otherwise a table whose
 * height and position follow from the number of holdings.
 */
#include "game/wave_result_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/enterprise_table.h"
#include "game/game_records.h"
#include "game/opening_screens.h"
#include "platform/keys.h"
#include "platform/kit.h"
#include "platform/screen_memory.h"
#include "tests/support/screen_text.h"
#include "tui/windows.h"

namespace veloran {
namespace {

using testing::Attrs;
using testing::Cp437ToUtf8;
using testing::Padded;
using testing::Repeat;
using testing::RowAttrs;
using testing::ScreenText;

// Converted characters can take several bytes in UTF-8, so these are strings multiplied with
// Repeat and not single chars given to a std::string constructor.
const std::string Shade = Cp437ToUtf8("\xB0");
const std::string DoubleBar = Cp437ToUtf8("\xCD");
const std::string DoubleSide = Cp437ToUtf8("\xBA");

// A screen row of the table window: 68 inner columns between the double sides, the backdrop
// around it and the shadow at column 79.
std::string TableRow(std::string_view inner) {
  // 8 + 1 + 68 + 1 + 2 makes 80 columns. The shadow changes attributes alone, so column 79 still
  // reads as a shade character here.
  return Repeat(Shade, 8) + DoubleSide + Padded(inner, 68) + DoubleSide + Shade + Shade;
}

std::string DividerRow() {
  return Repeat(Shade, 8) + Cp437ToUtf8("\xC7") + Repeat(Cp437ToUtf8("\xC4"), 68) +
         Cp437ToUtf8("\xB6") + Shade + Shade;
}

const char* const Heading = " Nazev                   A         B         C         D         E";
// In the order of the columns A to E; ExpectTableFooter walks through it by index.
const char* const Legend[] = {
    "A - pocet akcii, ktere jste ziskal",
    "B - prumerna cena Vaseho nakupu v bodech",
    "C - prumerna cena nakupu ostatnich ucastniku v bodech",
    "D - cena, za kterou se akcie naposled prodaly (aktualni trzni cena)",
    "E - aktualni trzni hodnota Vasich akcii v bodech",
};

// What one enterprise contributes to the table, in whole shares and points; Hold copies it into
// the game state.
struct Holding {
  int enterprise;
  int shares;
  int playerPaid;
  int pointsPaid;
  int sharesSold;
  // Decimal text, so that the price goes into Real6 without passing through a binary double.
  const char* lastPrice;
  // B is playerPaid / shares and C is pointsPaid / sharesSold, both rounded to two places; D is
  // lastPrice, and E is shares times lastPrice cut to a whole number. Enterprise 4: 100 / 3 =
  // 33.33, 200000 / 7000 = 28.57, and 3 * 31.97 = 95.91 gives 95. Tests that write out their own
  // row pass nullptr.
  const char* columns;  // A to E as they must appear
};

// Every E has a fraction to drop; the whole parts add to 1126, the exact sum is 1133.47.
const std::vector<Holding> TenHoldings = {
    {2, 4, 100, 95000, 4000, "26.49", "    4       25.00     23.75     26.49      105"},
    {4, 3, 100, 200000, 7000, "31.97", "    3       33.33     28.57     31.97       95"},
    {7, 7, 200, 123456, 5000, "30.13", "    7       28.57     24.69     30.13      210"},
    {9, 1, 100, 9999, 101, "104.99", "    1      100.00     99.00    104.99      104"},
    {13, 25, 100, 30000, 7600, "3.33", "   25        4.00      3.95      3.33       83"},
    {16, 2, 100, 6666, 130, "49.95", "    2       50.00     51.28     49.95       99"},
    {20, 6, 100, 500000, 33000, "17.49", "    6       16.67     15.15     17.49      104"},
    {24, 9, 100, 111111, 10000, "12.87", "    9       11.11     11.11     12.87      115"},
    {29, 12, 100, 777777, 88888, "9.19", "   12        8.33      8.75      9.19      110"},
    {32, 50, 100, 4321, 2000, "2.03", "   50        2.00      2.16      2.03      101"},
};

class WaveResultTest : public ::testing::Test {
 public:
  GameRecords game;

 protected:
  WaveResultTest() {
    InitWindows();
    game.BackdropWindow = TextWindow{};
    game.ResultWindow = TextWindow{};
    // The standard course: 70448 participants.
    game.State.TotalShares = FromInt(5306173);
    game.State.TotalPoints = FromInt(70448000);
    // Crowns for one point: 5306173 * 1000 / 70448000 = 75.3204..., shown in the table as 75.32.
    // The crown totals are worked out with the unrounded value.
    game.State.PointValue = game.State.TotalShares * FromInt(1000) / game.State.TotalPoints;
    OpenBackdrop(game);
    // Taken after the backdrop is drawn and before any result window, so it is the picture that
    // must come back.
    backdrop_ = Screen();
    // A later read overwrites an earlier one, so the members hold the screen at the last key read.
    Keys().OnReadKey = [this] {
      shot_ = ScreenText();
      shotAttrs_.clear();
      for (int r = 1; r <= 25; ++r) shotAttrs_.push_back(RowAttrs(r));
      shape_ = Keys().LastCursor().Shape;
    };
  }
  testing::HeadlessScreen screen_;
  HeadlessBackend& Keys() { return screen_.Keys(); }
  ScreenMemory backdrop_;
  std::vector<std::string> shot_;  // the screen at the key read
  std::vector<std::vector<std::uint8_t>> shotAttrs_;
  CursorShape shape_ = CursorShape::Normal;

  void Hold(const Holding& h) {
    GameState& g = game.State;
    g.PlayerShares[h.enterprise] = FromInt(h.shares);
    g.PlayerPointsPaid[h.enterprise] = FromInt(h.playerPaid);
    g.PointsPaid[h.enterprise] = FromInt(h.pointsPaid);
    g.SharesSold[h.enterprise] = FromInt(h.sharesSold);
    g.LastSalePrice[h.enterprise] = Real6::FromDecimal(h.lastPrice);
  }

  // Takes a screen row counted from 1. Without a recorded screen at() throws instead of reading
  // past the end.
  std::string Line(std::size_t row) const { return shot_.at(row - 1); }

  // Compares whole cells, so a leftover shadow attribute fails as well as a leftover character.
  // Row 25 belongs to the hint line and is not compared.
  void ExpectBackdropBack() {
    for (int row = 1; row <= 24; ++row) {
      for (int col = 1; col <= ScreenColumns; ++col) {
        ASSERT_EQ(Screen().Read(col, row), backdrop_.Read(col, row)) << col << "," << row;
      }
    }
  }

  // The rows of a table window of n holdings at top row `top`, after its holding rows.
  void ExpectTableFooter(std::size_t top, std::size_t n, const char* total, const char* crowns) {
    // Window rows 1 to 3 are the frame, the heading and a divider, then come n holdings. With top
    // 6 and n = 1 this is row 10 and the bottom frame is row 19; with top 1 and n = 10 they are
    // rows 14 and 23.
    const std::size_t r = top + n + 3;  // screen row of window row n + 4
    // The dashes fill inner columns 59 to 67 and the total ends in column 67 too, right under the
    // last digit of E.
    EXPECT_EQ(Line(r), TableRow(std::string(58, ' ') + "---------"));
    EXPECT_EQ(Line(r + 1), TableRow(std::string(50, ' ') + "CELKEM :" + total));
    EXPECT_EQ(Line(r + 2),
              TableRow(std::string(" Aktualni ucetni hodnota Vasich akcii (bod= 75.32Kcs) : ") +
                       crowns + " Kcs"));
    EXPECT_EQ(Line(r + 3), DividerRow());
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(Line(r + 4 + i), TableRow(std::string(" ") + Legend[i])) << "legend " << i;
    }
    EXPECT_EQ(Line(r + 9), Repeat(Shade, 8) + Cp437ToUtf8("\xC8") + Repeat(DoubleBar, 68) +
                               Cp437ToUtf8("\xBC") + Shade + Shade);
  }
};

TEST_F(WaveResultTest, NoSharesGetTheNotice) {
  Keys().Type('x');
  ShowWaveResult(game);

  ASSERT_EQ(shot_.size(), 25u);
  const std::string left = Repeat(Shade, 15);
  const std::string right = Repeat(Shade, 18);
  EXPECT_EQ(Line(8), Repeat(Shade, 80));
  EXPECT_EQ(Line(9),
            left + Cp437ToUtf8("\xC9") + Repeat(DoubleBar, 45) + Cp437ToUtf8("\xBB") + right);
  // The window is 47 columns wide and stands at columns 16 to 62. The longest line has 44
  // characters and, after one leading blank, exactly fills the 45 inside the frame.
  const char* inner[] = {"", "     Takhle se da prijit o 1000 Kcs !!",
                         "Nebyt nasi hry, prisel by jste o ne opravdu.",
                         "        Kez je to pro Vas pouceni !", ""};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(Line(10 + i), left + DoubleSide + " " + Padded(inner[i], 44) + DoubleSide + right)
        << "window row " << i + 2;
  }
  EXPECT_EQ(Line(15),
            left + Cp437ToUtf8("\xC8") + Repeat(DoubleBar, 45) + Cp437ToUtf8("\xBC") + right);
  EXPECT_EQ(Line(16), Repeat(Shade, 80));
  EXPECT_EQ(Line(25), Padded(" libovolna klavesa pokracovani", 80));
  EXPECT_EQ(shotAttrs_[8], Attrs({{80, 0x70}}));
  // The shadow lies one column right of and one row below the window: column 63 for rows 10 to 15,
  // then columns 17 to 63 in row 16. The top row 9 has none.
  for (std::size_t row = 10; row <= 15; ++row) {
    EXPECT_EQ(shotAttrs_[row - 1], Attrs({{62, 0x70}, {1, 0x07}, {17, 0x70}})) << row;
  }
  EXPECT_EQ(shotAttrs_[15], Attrs({{16, 0x70}, {47, 0x07}, {17, 0x70}}));
  EXPECT_EQ(shape_, CursorShape::Hidden);

  ExpectBackdropBack();
}

TEST_F(WaveResultTest, OneHoldingTableStandsAtRowSixAndDropsTheFractionOfE) {
  Hold({5, 10, 300, 470000, 20000, "29.99", nullptr});
  // An extended key arrives as two codes. If the screen took just the first, the second would be
  // left in front of 'z' and the check of NextKey at the end would fail.
  Keys().TypeExtended(ScanF10);  // any key, both of its codes
  Keys().Type('z');
  ShowWaveResult(game);

  ASSERT_EQ(shot_.size(), 25u);
  EXPECT_EQ(Line(5), Repeat(Shade, 80));
  EXPECT_EQ(Line(6), Repeat(Shade, 8) + Cp437ToUtf8("\xC9") + Repeat(DoubleBar, 20) +
                         " Vysledek privatizacni vlny " + Repeat(DoubleBar, 20) +
                         Cp437ToUtf8("\xBB") + Shade + Shade);
  EXPECT_EQ(Line(7), TableRow(Heading));
  EXPECT_EQ(Line(8), DividerRow());
  // 10 shares at 29.99 are worth 299.9, shown as 299. B is 300 / 10 and C is 470000 / 20000.
  EXPECT_EQ(Line(9), TableRow(" Autodoprava         " +
                              std::string("   10       30.00     23.50     29.99      299")));
  // 299 points at 75.3204... Kcs a point.
  ExpectTableFooter(6, 1, "      299", "  22521");
  EXPECT_EQ(Line(20), Repeat(Shade, 80));
  EXPECT_EQ(Line(25), Padded(" libovolna klavesa pokracovani", 80));

  EXPECT_EQ(shotAttrs_[5], Attrs({{80, 0x70}}));
  for (std::size_t row = 7; row <= 19; ++row) {
    EXPECT_EQ(shotAttrs_[row - 1], Attrs({{78, 0x70}, {1, 0x07}, {1, 0x70}})) << row;
  }
  // The bottom shadow, columns 10 to 79 of row 20, is as wide as the window's 70 columns.
  EXPECT_EQ(shotAttrs_[19], Attrs({{9, 0x70}, {70, 0x07}, {1, 0x70}}));
  EXPECT_EQ(shape_, CursorShape::Hidden);
  ExpectBackdropBack();
  EXPECT_EQ(NextKey(), 'z');
}

TEST_F(WaveResultTest, TenHoldingsFillRowsOneToTwentyThreeInEnterpriseOrder) {
  // Put into the state in reverse, so the screen's order is its own doing.
  for (auto it = TenHoldings.rbegin(); it != TenHoldings.rend(); ++it) Hold(*it);
  Keys().Type(' ');
  ShowWaveResult(game);

  ASSERT_EQ(shot_.size(), 25u);
  EXPECT_EQ(Line(1), Repeat(Shade, 8) + Cp437ToUtf8("\xC9") + Repeat(DoubleBar, 20) +
                         " Vysledek privatizacni vlny " + Repeat(DoubleBar, 20) +
                         Cp437ToUtf8("\xBB") + Shade + Shade);
  EXPECT_EQ(Line(2), TableRow(Heading));
  EXPECT_EQ(Line(3), DividerRow());
  for (std::size_t k = 0; k < TenHoldings.size(); ++k) {
    const Holding& h = TenHoldings[k];
    EXPECT_EQ(Line(4 + k),
              TableRow(" " + Padded(Enterprises().EnterpriseName[h.enterprise], 20) + h.columns))
        << "enterprise " << h.enterprise;
  }
  // The total adds the rows' whole parts: 1126, not the 1133 of the exact sum.
  ExpectTableFooter(1, 10, "     1126", "  84811");
  // With ten holdings the shadow falls on row 24, the last one above the hint line, so the table
  // has no room to grow.
  EXPECT_EQ(shotAttrs_[23], Attrs({{9, 0x70}, {70, 0x07}, {1, 0x70}}));
  EXPECT_EQ(Line(25), Padded(" libovolna klavesa pokracovani", 80));

  ExpectBackdropBack();
}

// A price without a fraction leaves E nothing to drop, so this checks the conversion alone: 1000 *
// 75.3204 = 75320.4, shown as 75320.
TEST_F(WaveResultTest, ThousandPointsAtTheStandardPointValueAreSeventyFiveThousandCrowns) {
  Hold({11, 10, 1000, 300000, 3000, "100", nullptr});
  Keys().Type(KeyEnter);
  ShowWaveResult(game);
  ASSERT_EQ(shot_.size(), 25u);
  EXPECT_EQ(Line(9), TableRow(" Pivovar             " +
                              std::string("   10      100.00    100.00    100.00     1000")));
  ExpectTableFooter(6, 1, "     1000", "  75320");
}

}  // namespace
}  // namespace veloran
