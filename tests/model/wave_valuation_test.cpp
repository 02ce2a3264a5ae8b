/*
 * Checks how the player's holdings are valued at the end of a wave. Each test starts from the
 * standard new game, overwrites the holdings it needs and compares the rows and totals that
 * ValueWave returns. Row values lose their fraction before they are added up, while the conversion
 * of the total into crowns keeps its own.
 */
#include "market/wave_valuation.h"

#include <gtest/gtest.h>

#include "core/real6_text.h"

namespace veloran {
namespace {

// The price is given as text so that values such as 29.99 go through FromDecimal.
struct Holding {
  int Enterprise;
  int Shares;
  int PlayerPoints;
  int SharesSold;
  int PointsPaid;
  const char* LastPrice;
};

// Fields are set by enterprise index, so the order of the list leaves no trace in the state. The
// rest stays as NewGame made it from the standard seed, including the PointValue that the crown
// test relies on.
GameState WithHoldings(std::initializer_list<Holding> holdings) {
  GameState g;
  Random random{StandardSeed};
  NewGame(g, random);
  for (const Holding& h : holdings) {
    g.PlayerShares[h.Enterprise] = FromInt(h.Shares);
    g.PlayerPointsPaid[h.Enterprise] = FromInt(h.PlayerPoints);
    g.SharesSold[h.Enterprise] = FromInt(h.SharesSold);
    g.PointsPaid[h.Enterprise] = FromInt(h.PointsPaid);
    g.LastSalePrice[h.Enterprise] = Real6::FromDecimal(h.LastPrice);
  }
  return g;
}

TEST(ValueWave, NoSharesNoRows) {
  GameState g = WithHoldings({});
  g.LastSalePrice[4] = FromInt(20);  // a price alone is worth nothing
  const WaveValuation v = ValueWave(g);
  EXPECT_TRUE(v.Rows.empty());
  EXPECT_TRUE(v.PortfolioValue.IsZero());
  EXPECT_TRUE(v.CrownValue.IsZero());
}

// Enterprise 20 is listed first, yet row 0 must be enterprise 3. Its average price over all shares
// sold is 70000 / 5000 = 14, while the player's own average is 300 / 23.
TEST(ValueWave, RowsInIndexOrderWithTheirAverages) {
  const GameState g = WithHoldings({
      {20, 10, 200, 1000, 25000, "29.99"},
      {3, 23, 300, 5000, 70000, "13.5"},
  });
  const WaveValuation v = ValueWave(g);
  // The size must hold before the rows are indexed.
  ASSERT_EQ(v.Rows.size(), 2u);
  EXPECT_EQ(v.Rows[0].Enterprise, 3);
  EXPECT_EQ(v.Rows[1].Enterprise, 20);

  const HoldingRow& row = v.Rows[0];
  EXPECT_EQ(row.Shares, FromInt(23));
  EXPECT_EQ(row.PlayerAveragePrice, Real6::FromRatio(300, 23));
  EXPECT_EQ(row.AveragePrice, FromInt(14));
  EXPECT_EQ(row.LastPrice, Real6::FromDecimal("13.5"));
  EXPECT_EQ(row.Value, FromInt(310));        // 310.5, the fraction dropped
  EXPECT_EQ(v.Rows[1].Value, FromInt(299));  // 299.9
}

TEST(ValueWave, TheTotalAddsWholeRowValues) {
  const GameState g = WithHoldings({
      {1, 1, 100, 10, 1000, "299.9"},
      {2, 1, 100, 10, 1000, "700.5"},
  });
  const WaveValuation v = ValueWave(g);
  EXPECT_EQ(v.PortfolioValue, FromInt(999));  // 299 + 700, not the 1000 of the whole sum
}

TEST(ValueWave, CrownsAtTheBookValueOfAPoint) {
  const GameState g = WithHoldings({{7, 40, 1000, 9000, 100000, "25"}});
  const WaveValuation v = ValueWave(g);
  ASSERT_EQ(v.PortfolioValue, FromInt(1000));
  // The standard course's point is worth 75.3204... Kcs.
  EXPECT_EQ(IntPart(v.CrownValue), FromInt(75320));
  EXPECT_EQ(FormatReal(g.PointValue, 6, 2), " 75.32");
  EXPECT_EQ(FormatReal(v.CrownValue, 7, 0), "  75320");
  // Exact equality with the full product shows that the crowns are not cut to a whole number, as
  // the 40 * 25 = 1000 points of the row were.
  EXPECT_EQ(v.CrownValue, FromInt(1000) * g.PointValue);
}

}  // namespace
}  // namespace veloran
