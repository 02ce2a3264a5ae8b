#include "market/start_round.h"

#include <gtest/gtest.h>

#include "core/game_state.h"
#include "market/normalise_price.h"

namespace veloran {
namespace {

// Every price must come out as normalising it alone gives, also where the same price comes
// twice in a row: a price too high for any block keeps each enterprise's own previous block.
TEST(StartRound, NormalisesEveryPriceOnItsOwnAlsoWhenPricesRepeat) {
  const char* prices[] = {"13",   "13",     "13",     "9500", "9500", "7.25",
                          "9500", "1500.5", "1500.5", "9100", "9100", "0.5"};
  GameState g;
  for (int s = 1; s <= EnterpriseCount; ++s) {
    g.SharePrice[s] = Real6::FromDecimal(prices[(s - 1) % std::size(prices)]);
    g.BlockShares[s] = FromInt(s);  // a different previous block for every enterprise
    g.BlockPoints[s] = FromInt(100 * (s % 7 + 1));
    g.OrderPoints[s] = FromInt(100);
    g.OrderShares[s] = FromInt(3);
  }
  GameState want = g;
  for (int s = 1; s <= EnterpriseCount; ++s) {
    NormalisePrice(want.SharePrice[s], want.BlockShares[s], want.BlockPoints[s]);
    want.OrderPoints[s] = Real6();
    want.OrderShares[s] = Real6();
  }
  ++want.RoundNumber;
  StartRound(g);
  for (int s = 1; s <= EnterpriseCount; ++s) {
    EXPECT_EQ(g.SharePrice[s], want.SharePrice[s]) << s;
    EXPECT_EQ(g.BlockShares[s], want.BlockShares[s]) << s;
    EXPECT_EQ(g.BlockPoints[s], want.BlockPoints[s]) << s;
  }
  EXPECT_TRUE(g == want);
  // The repeated 9500 really kept two different blocks.
  EXPECT_NE(g.BlockShares[4], g.BlockShares[5]);
}

}  // namespace
}  // namespace veloran
