/*
 * Checks which orders are accepted and how a changed order is booked. CheckOrderPoints is tried
 * alone on a table of cases, then PlaceOrder runs on a state prepared by NewGame and StartRound,
 * in that order.
 */
#include "market/place_order.h"

#include <gtest/gtest.h>

#include "core/random.h"
#include "market/start_round.h"

namespace veloran {
namespace {

struct CheckCase {
  int points;
  int available;
  int block;
  OrderRefusal expected;
};

TEST(PlaceOrder, TheDialogsRuleOnPoints) {
  const CheckCase cases[] = {
      {0, 0, 300, OrderRefusal::Accepted},  // no order at all is always possible
      {600, 1000, 300, OrderRefusal::Accepted},
      {1000, 1000, 100, OrderRefusal::Accepted},  // everything that is left
      {1100, 1000, 100, OrderRefusal::NotEnoughPoints},
      {450, 1000, 300, OrderRefusal::NotBlockMultiple},
      {1200, 1000, 500, OrderRefusal::NotEnoughPoints},  // too many is told before the block
      {65535, 1000, 100, OrderRefusal::NotEnoughPoints},
  };
  for (const CheckCase& c : cases) {
    // Points are passed as an unsigned 16-bit number, so the 65535 in the last case is the largest
    // request that can be made.
    EXPECT_EQ(CheckOrderPoints(static_cast<std::uint16_t>(c.points), FromInt(c.available),
                               FromInt(c.block)),
              c.expected)
        << c.points << " of " << c.available << " in blocks of " << c.block;
  }
}

// GoogleTest builds a new fixture for each test, so orders placed in one do not reach the next.
class FirstRound : public ::testing::Test {
 protected:
  void SetUp() override {
    NewGame(g, random);
    StartRound(g);
  }
  GameState g;
  Random random{StandardSeed};
};

TEST_F(FirstRound, ChangingAnOrderGivesTheOldOneBackFirst) {
  const int block = TruncToInt(g.BlockPoints[1]);
  ASSERT_EQ(PlaceOrder(g, 1, static_cast<std::uint16_t>(3 * block)), OrderRefusal::Accepted);
  EXPECT_EQ(g.RemainingPoints, FromInt(1000 - 3 * block));
  EXPECT_EQ(g.OrderShares[1], FromInt(3) * g.BlockShares[1]);

  // All of what is left plus the old order may go to the same enterprise again.
  const int most = (1000 / block) * block;
  // With blocks of 300 points the first order takes 900 and leaves 100. This one asks for (1000 /
  // 300) * 300 = 900 again, which passes only if the old 900 counts as available.
  ASSERT_EQ(PlaceOrder(g, 1, static_cast<std::uint16_t>(most)), OrderRefusal::Accepted);
  EXPECT_EQ(g.RemainingPoints, FromInt(1000 - most));
  EXPECT_EQ(g.OrderPoints[1], FromInt(most));
}

TEST_F(FirstRound, ARefusedChangeKeepsTheOldOrderAsEscDoes) {
  const int block = TruncToInt(g.BlockPoints[2]);
  ASSERT_EQ(PlaceOrder(g, 2, static_cast<std::uint16_t>(block)), OrderRefusal::Accepted);
  const GameState before = g;
  EXPECT_EQ(PlaceOrder(g, 2, static_cast<std::uint16_t>(block + 1)),
            OrderRefusal::NotBlockMultiple);
  // 2000 is more than the whole 1000, so it is refused even with the old order given back.
  EXPECT_EQ(PlaceOrder(g, 2, 2000), OrderRefusal::NotEnoughPoints);
  // Comparing the whole state would reveal an old order that was given back and not booked again
  // after the refusal.
  EXPECT_EQ(g, before);
}

}  // namespace
}  // namespace veloran
