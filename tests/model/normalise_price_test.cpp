#include "market/normalise_price.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace veloran
