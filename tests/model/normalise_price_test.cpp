#include "market/normalise_price.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "market/market_in_double.h"

namespace veloran {
namespace {

struct BlockCase {
  const char* Price;
  int Points;
  int Shares;
};

TEST(NormalisePrice, FindsTheNearestSmallBlock) {
  const BlockCase cases[] = {
      {"13", 300, 23},  // 12.5, 13.33 and 13.04: the largest block is nearest
      {"7", 300, 43},
      {"250", 200, 1},  // 100 points buy no share; 200 and 300 tie, the smaller wins
      {"380", 400, 1},  // needs the fifth candidate
      {"450", 400, 1},  // needs the seventh
      {"850", 800, 1},  // needs the tenth; 800 and 900 tie
      {"1000", 1000, 1},
      {"1000.5", 1000, 1},  // whole part 1000: still ten candidates
      {"1001", 1000, 1},    // ninety candidates; 1000 is nearer than 1100
      {"9099", 9000, 1},
      {"0.5", 100, 200},
  };
  for (const BlockCase& c : cases) {
    Real6 price = Real6::FromDecimal(c.Price);
    Real6 shares = FromInt(-1);
    Real6 points = FromInt(-1);
    NormalisePrice(price, shares, points);
    EXPECT_EQ(points, FromInt(c.Points)) << c.Price;
    EXPECT_EQ(shares, FromInt(c.Shares)) << c.Price;
    EXPECT_EQ(price, FromInt(c.Points) / FromInt(c.Shares)) << c.Price;
  }
}

TEST(NormalisePrice, KeepsThePreviousBlockWhenNoneIsNearEnough) {
  for (const char* text : {"9100", "9100.5", "25000"}) {
    Real6 price = Real6::FromDecimal(text);
    Real6 shares = FromInt(3);
    Real6 points = FromInt(700);
    NormalisePrice(price, shares, points);
    EXPECT_EQ(points, FromInt(700)) << text;
    EXPECT_EQ(shares, FromInt(3)) << text;
    EXPECT_EQ(price, FromInt(700) / FromInt(3)) << text;
  }
}

TEST(NormalisePrice, ANormalisedPriceStaysAsItIs) {
  Real6 price = FromInt(13);
  Real6 shares;
  Real6 points;
  NormalisePrice(price, shares, points);
  const Real6 once = price;
  NormalisePrice(price, shares, points);
  EXPECT_EQ(price, once);
  EXPECT_EQ(points, FromInt(300));
  EXPECT_EQ(shares, FromInt(23));
}

// The rule read plainly: every candidate block in turn, each step one Real6 operation.
void NormaliseByEveryBlock(Real6& price, Real6& blockShares, Real6& blockPoints) {
  const std::int32_t whole = TruncToInt(price);
  int n = 90;
  if (whole >= 0 && whole <= 300) n = 3;
  if (whole >= 301 && whole <= 400) n = 5;
  if (whole >= 401 && whole <= 500) n = 7;
  if (whole >= 501 && whole <= 1000) n = 10;
  Real6 bestError = FromInt(100);
  for (int i = 1; i <= n; ++i) {
    const Real6 t = FromInt(100 * i);
    const Real6 q = IntPart((t / price) + Real6::FromDecimal("0.5"));
    if (q > Real6{}) {
      const Real6 error = Abs((t / q) - price);
      if (error < bestError) {
        bestError = error;
        blockPoints = t;
        blockShares = q;
      }
    }
  }
  price = blockPoints / blockShares;
}

Real6 Neighbour(Real6 x, int step) {
  return Real6::FromParts(false, x.Exponent(), x.Fraction() + static_cast<std::uint64_t>(step));
}

// Prices where a block's share count changes or its share equals the price, one rounding step
// either side, and random prices with and without a fraction.
std::vector<Real6> TrickyPrices() {
  std::vector<Real6> prices;
  for (int i = 1; i <= 90; ++i) {
    for (int c = 1; c <= 19; ++c) {
      for (const Real6 x : {FromInt(100 * i) / FromInt(c), FromInt(200 * i) / FromInt(2 * c + 1)}) {
        for (int step = -2; step <= 2; ++step) prices.push_back(Neighbour(x, step));
      }
    }
  }
  // Negative prices, and tiny ones whose share counts pass what an int holds.
  for (const char* text : {"-0.5", "-3", "-1000.75", "-2939", "0.0000001", "0.00000000001"})
    prices.push_back(Real6::FromDecimal(text));
  std::mt19937_64 gen(20261222);
  for (int k = 0; k < 60000; ++k) {
    const auto whole = static_cast<std::int32_t>(gen() % 20000);
    const auto millionths = static_cast<std::int64_t>(gen() % 1000000) + 1;
    prices.push_back(FromInt(whole + 1));
    prices.push_back(FromInt(whole) + Real6::FromRatio(millionths, 1000000));
  }
  return prices;
}

TEST(NormalisePrice, AgreesWithTryingEveryBlockInTurn) {
  for (const Real6 start : TrickyPrices()) {
    Real6 price = start;
    Real6 shares = FromInt(3);
    Real6 points = FromInt(700);
    Real6 expectedPrice = start;
    Real6 expectedShares = shares;
    Real6 expectedPoints = points;
    NormalisePrice(price, shares, points);
    NormaliseByEveryBlock(expectedPrice, expectedShares, expectedPoints);
    ASSERT_EQ(points, expectedPoints) << start.Bits();
    ASSERT_EQ(shares, expectedShares) << start.Bits();
    ASSERT_EQ(price, expectedPrice) << start.Bits();
  }
}

// A whole table at once, several prices side by side, must give what each price alone gives by
// the plain rule, whatever its neighbours and its block before: runs of the tricky prices in
// turn, now and then one from anywhere in the list, now and then the price before again. Every
// lane count is held to it, the machine's through NormaliseEveryPrice itself.
using NormaliseFunction = void (*)(PerEnterprise<Real6>&, PerEnterprise<Real6>&,
                                   PerEnterprise<Real6>&);

void CheckEveryPriceAgainstEveryBlock(NormaliseFunction normalise, const char* name) {
  const std::vector<Real6> prices = TrickyPrices();
  std::mt19937 gen(15);
  std::size_t next = 0;
  while (next < prices.size()) {
    PerEnterprise<Real6> price;
    PerEnterprise<Real6> shares;
    PerEnterprise<Real6> points;
    for (int s = 1; s <= EnterpriseCount; ++s) {
      const std::uint32_t pick = gen() % 8;
      if (pick == 0 && s > 1) {
        price[s] = price[s - 1];
      } else if (pick == 1) {
        price[s] = prices[gen() % prices.size()];
      } else {
        price[s] = prices[next++ % prices.size()];
      }
      shares[s] = FromInt(1 + static_cast<int>(gen() % 9));
      points[s] = FromInt(100 * (1 + static_cast<int>(gen() % 90)));
    }
    // Now and then a whole table of one price, as in the first round.
    if (gen() % 16 == 0) price.Fill(price[1]);
    PerEnterprise<Real6> wantPrice = price;
    PerEnterprise<Real6> wantShares = shares;
    PerEnterprise<Real6> wantPoints = points;
    for (int s = 1; s <= EnterpriseCount; ++s) {
      NormaliseByEveryBlock(wantPrice[s], wantShares[s], wantPoints[s]);
    }
    const PerEnterprise<Real6> start = price;
    normalise(price, shares, points);
    for (int s = 1; s <= EnterpriseCount; ++s) {
      ASSERT_EQ(points[s], wantPoints[s]) << name << " " << start[s].Bits();
      ASSERT_EQ(shares[s], wantShares[s]) << name << " " << start[s].Bits();
      ASSERT_EQ(price[s], wantPrice[s]) << name << " " << start[s].Bits();
    }
  }
}

TEST(NormaliseEveryPrice, AgreesWithTryingEveryBlockInTurn) {
  CheckEveryPriceAgainstEveryBlock(NormaliseEveryPriceInDouble<1>, "one lane");
  CheckEveryPriceAgainstEveryBlock(NormaliseEveryPriceInDouble<2>, "two lanes");
  CheckEveryPriceAgainstEveryBlock(NormaliseEveryPriceInDouble<4>, "four lanes");
  CheckEveryPriceAgainstEveryBlock(NormaliseEveryPrice, "this machine's lanes");
}

}  // namespace
}  // namespace veloran
