#include "market/clear_round.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "core/enterprise_table.h"
#include "market/market_in_double.h"
#include "tests/model/wave_play.h"
#include "tests/support/wave_invariants.h"

namespace veloran {
namespace {

constexpr char kUp = 24;
constexpr char kDown = 25;

std::string Mark(const TrendMarkText& mark) {
  return std::string(mark.begin(), mark.end());
}

std::string MarkOf(char a, char b, char c, char d, char e) {
  return {a, b, c, d, e};
}

// Within a relative 10^-digits of b.
bool Near(Real6 a, Real6 b, int digits) {
  Real6 tolerance = Abs(b);
  for (int i = 0; i < digits; ++i) tolerance = tolerance / FromInt(10);
  return Abs(a - b) <= tolerance;
}

// Round 1 of the standard course, ready to clear.
struct StandardRound : ::testing::Test {
  void SetUp() override {
    NewGame(g, random);
    StartRound(g);
  }
  GameState g;
  Random random{StandardSeed};
};

TEST_F(StandardRound, BudgetsOfTheFirstThreeRounds) {
  ClearRound(g, random);
  EXPECT_EQ(g.RoundBudget, FromInt(60585280));
  const std::int64_t pool = TruncToInt(g.PointsLeft);
  StartRound(g);
  ClearRound(g, random);
  EXPECT_EQ(g.RoundBudget, Real6::FromRatio(46 * pool, 50));
  const Real6 left = g.PointsLeft;
  StartRound(g);
  ClearRound(g, random);
  EXPECT_EQ(g.RoundBudget, left);
}

TEST_F(StandardRound, EveryEnterpriseGetsDemandAndTheRatiosAddUpToOne) {
  ClearRound(g, random);
  Real6 sum = FromInt(0);
  for (int s = 1; s <= EnterpriseCount; ++s) {
    EXPECT_GT(g.DemandShares[s], FromInt(0)) << s;
    EXPECT_GT(g.DemandRatio[s], FromInt(0)) << s;
    sum = g.DemandRatio[s] + sum;
  }
  EXPECT_TRUE(Near(sum, FromInt(1), 10));
  EXPECT_EQ(CheckWaveInvariants(g), "");
}

// The others' demand of the round, as it comes without any order of the player.
Real6 OthersDemand(const GameState& g, const Random& random, int s) {
  GameState dry = g;
  Random dryRandom = random;
  ClearRound(dry, dryRandom);
  return dry.DemandShares[s];
}

// Makes the enterprise hold exactly `left` shares, the rest counted as sold.
void LeaveShares(GameState& g, int s, Real6 left) {
  g.SharesLeft[s] = left;
  g.SharesSold[s] = Enterprises().CapitalOffered[s] - left;
}

TEST_F(StandardRound, DemandEqualToTheSharesLeftIsRefusedAndRefunded) {
  const int s = 25;
  const Real6 others = OthersDemand(g, random, s);
  PlaceBlocks(g, s, 2);
  ASSERT_EQ(g.OrderShares[s], FromInt(46));
  LeaveShares(g, s, others + g.OrderShares[s]);
  const GameState before = g;

  ClearRound(g, random);
  EXPECT_EQ(g.DemandShares[s], others + FromInt(46));
  EXPECT_TRUE(g.Refused[s]);
  EXPECT_EQ(g.RemainingPoints, FromInt(1000));
  EXPECT_EQ(g.SharesLeft[s], before.SharesLeft[s]);
  EXPECT_EQ(g.SharesSold[s], before.SharesSold[s]);
  EXPECT_EQ(g.PointsPaid[s], before.PointsPaid[s]);
  EXPECT_TRUE(g.PlayerShares[s].IsZero());
  EXPECT_TRUE(g.PlayerPointsPaid[s].IsZero());
  EXPECT_TRUE(g.LastSalePrice[s].IsZero());
  EXPECT_EQ(CheckWaveInvariants(g), "");
}

TEST_F(StandardRound, DemandOneShortOfTheSharesLeftIsAcceptedLeavingOne) {
  const int s = 25;
  const Real6 others = OthersDemand(g, random, s);
  PlaceBlocks(g, s, 2);
  LeaveShares(g, s, others + g.OrderShares[s] + FromInt(1));
  const Real6 price = g.SharePrice[s];
  const Real6 soldBefore = g.SharesSold[s];

  ClearRound(g, random);
  EXPECT_FALSE(g.Refused[s]);
  EXPECT_EQ(g.SharesLeft[s], FromInt(1));
  EXPECT_EQ(g.SharesSold[s], soldBefore + others + FromInt(46));
  EXPECT_EQ(g.PlayerShares[s], FromInt(46));
  EXPECT_EQ(g.PlayerPointsPaid[s], FromInt(600));
  EXPECT_EQ(g.PointsPaid[s], g.OthersPoints[s] + FromInt(600));
  EXPECT_EQ(g.LastSalePrice[s], price);
  EXPECT_EQ(g.RemainingPoints, FromInt(400));
  EXPECT_EQ(CheckWaveInvariants(g), "");
}

TEST_F(StandardRound, AnAppealHalvesAbovePrice1000Only) {
  const int s = 5;
  const auto appealAt = [&](const char* price) {
    GameState dry = g;
    Random dryRandom = random;
    dry.SharePrice[s] = Real6::FromDecimal(price);
    ClearRound(dry, dryRandom);
    return dry.Appeal[s];
  };
  const Real6 at1000 = appealAt("1000");
  EXPECT_TRUE(Near(appealAt("999.999999"), at1000, 8));
  EXPECT_TRUE(Near(appealAt("1000.000001") * FromInt(2), at1000, 8));
}

// A round in which the others buy nothing: their blocks are too big to fill, so only the
// player's orders move shares. Every enterprise holds 256 shares and a ratio of 1/32, so each
// revised price before its 5 per cent mark-up is exactly BasePrice.
struct QuietRound : ::testing::Test {
  void SetUp() override {
    NewGame(g, random);
    StartRound(g);
    g.RoundNumber = 2;
    const Real6 huge = FromInt(1 << 20) * FromInt(1 << 20);
    for (int s = 1; s <= EnterpriseCount; ++s) {
      g.BlockPoints[s] = huge;
      g.BlockShares[s] = FromInt(1);
      g.DemandRatio[s] = Real6::FromRatio(1, 32);
      LeaveShares(g, s, FromInt(256));
    }
  }
  GameState g;
  Random random{StandardSeed};
};

TEST_F(QuietRound, ZeroDemandIsAcceptedAtTheCurrentPrice) {
  const Real6 price = g.SharePrice[7];
  const Real6 pointsLeft = g.PointsLeft;
  ClearRound(g, random);
  for (int s = 1; s <= EnterpriseCount; ++s) {
    EXPECT_TRUE(g.DemandShares[s].IsZero()) << s;
    EXPECT_FALSE(g.Refused[s]) << s;
    EXPECT_EQ(g.SharesLeft[s], FromInt(256)) << s;
  }
  EXPECT_EQ(g.LastSalePrice[7], price);
  EXPECT_EQ(g.PointsLeft, pointsLeft);
  EXPECT_EQ(g.TotalSharesLeft, FromInt(256 * 32));
}

TEST_F(QuietRound, RevisedPricesAreLiftedBelow5AndDampedAbove1000) {
  struct Case {
    int Revised;
    Real6 Expected;
  };
  const Real6 markUp = Real6::FromDecimal("1.05");
  const Case cases[] = {
      {4, FromInt(12)},
      {5, FromInt(5)},
      {1000, FromInt(1000)},
      {1250, FromInt(1000)},
  };
  for (const Case& c : cases) {
    GameState round = g;
    Random roundRandom = random;
    round.BasePrice = FromInt(c.Revised) / markUp;
    ASSERT_EQ(round.BasePrice * markUp, FromInt(c.Revised)) << "fixture for " << c.Revised;
    ClearRound(round, roundRandom);
    EXPECT_TRUE(Near(round.SharePrice[1], c.Expected, 11)) << c.Revised;
    if (c.Revised == 5 || c.Revised == 1000) {
      EXPECT_EQ(round.SharePrice[1], c.Expected) << c.Revised << " must be left alone";
    }
  }
}

TEST_F(QuietRound, TrendMarksFollowTheRatioOfNewToOldPrice) {
  g.BasePrice = FromInt(100);
  const Real6 revised = FromInt(100) * Real6::FromDecimal("1.05");
  struct Case {
    const char* Ratio;  // new price / old price
    std::string Mark;
  };
  const char b = ' ';
  const Case cases[] = {
      {"0.125", MarkOf(b, kDown, kDown, kDown, b)},   // class 1
      {"0.25", MarkOf(b, kDown, kDown, kDown, b)},    // class 2: a quarter
      {"0.4", MarkOf(b, kDown, kDown, b, b)},         //
      {"0.75", MarkOf(b, b, kDown, b, b)},            //
      {"1", MarkOf(b, b, '-', b, b)},                 // class 10: unchanged
      {"1.125", MarkOf(b, b, '-', b, b)},             // class 11
      {"1.25", MarkOf(b, b, kUp, b, b)},              // class 12
      {"2", MarkOf(b, kUp, kUp, b, b)},               // class 20: doubled
      {"2.75", MarkOf(b, kUp, kUp, kUp, b)},          //
      {"4", MarkOf(b, kUp, kUp, kUp, kUp)},           //
      {"8192", MarkOf(b, kUp, kUp, kUp, kUp)},        // class 81920, kept as 16384
      {"6553.8", MarkOf(b, kDown, kDown, kDown, b)},  // class 65538, kept as 2
  };
  int s = 1;
  for (const Case& c : cases) {
    g.SharePrice[s] = revised / Real6::FromDecimal(c.Ratio);
    ++s;
  }
  ClearRound(g, random);
  s = 1;
  for (const Case& c : cases) {
    EXPECT_EQ(g.SharePrice[s], revised) << c.Ratio;
    EXPECT_EQ(Mark(g.TrendMark[s]), c.Mark) << c.Ratio;
    ++s;
  }
}

// The whole number w for which 20 w taken 5 per cent is w again, exactly.
int ExactTwentieth(int from) {
  const Real6 share = Real6::FromDecimal("0.05");
  for (int w = from;; ++w) {
    if (FromInt(20 * w) * share == FromInt(w)) return w;
  }
}

TEST_F(QuietRound, TheWaveGoesOnAtExactlyFivePerCent) {
  const int points = ExactTwentieth(2000000);
  const int shares = ExactTwentieth(200000);
  g.TotalPoints = FromInt(20 * points);
  g.TotalShares = FromInt(20 * shares);
  g.PointsLeft = FromInt(points);
  LeaveShares(g, 1, FromInt(shares - 31 * 256));

  struct Case {
    int PointsShort;
    int SharesShort;
    int WaveEnd;
  };
  const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}, {1, 1, 1}};
  for (const Case& c : cases) {
    GameState round = g;
    Random roundRandom = random;
    round.PointsLeft = round.PointsLeft - FromInt(c.PointsShort);
    round.SharesLeft[1] = round.SharesLeft[1] - FromInt(c.SharesShort);
    ClearRound(round, roundRandom);
    ASSERT_EQ(round.TotalSharesLeft, FromInt(shares - c.SharesShort));
    EXPECT_EQ(round.WaveEnd, c.WaveEnd) << c.PointsShort << " " << c.SharesShort;
  }
}

// ClearRound works a round out in double, several enterprises at a time, and turns to Real6
// alone when double cannot follow it; either way the state and the draws must be what Real6
// alone gives, or both must throw. Every lane count is held to that, the machine's through
// ClearRound itself. Random waves with random orders, each round also with one value pushed far
// toward an end of the range, where the double work is in doubt (or Real6 fails).
struct Cleared {
  GameState State;
  Random Draws;
  bool Threw = false;
};

template <typename Clear>
Cleared Outcome(Clear clear, const GameState& g, const Random& random) {
  Cleared out{g, random};
  try {
    clear(out.State, out.Draws);
  } catch (const NumericError&) {
    out.Threw = true;
  }
  return out;
}

Real6 Scaled(Real6 x, int powerOfTwo) {
  return x * Real6::FromParts(false, static_cast<std::uint8_t>(Real6::kBias + powerOfTwo), 0);
}

// The round of `lanes` lanes at a time, and whether it was worked out in double.
template <int kLanes>
bool ClearWithLanes(GameState& state, Random& random) {
  if (ClearRoundInDouble<kLanes>(state, random)) return true;
  ClearRoundExactly(state, random);
  return false;
}

using ClearFunction = bool (*)(GameState&, Random&);

bool ClearOnThisMachine(GameState& state, Random& random) {
  ClearRound(state, random);
  return true;
}

void CheckAgainstRealSixAlone(ClearFunction clear, const char* name) {
  std::mt19937 engine(15);
  int compared = 0;
  int threw = 0;
  int inDouble = 0;
  int plain = 0;
  for (int wave = 0; wave < 300; ++wave) {
    GameState g;
    Random random{static_cast<std::uint32_t>(engine())};
    NewGame(g, random);
    do {
      StartRound(g);
      for (int s = 1; s <= EnterpriseCount; ++s) {
        const int most = TruncToInt(g.RemainingPoints) / TruncToInt(g.BlockPoints[s]);
        if (most > 0 && engine() % 4 == 0) {
          PlaceBlocks(g, s, 1 + static_cast<int>(engine() % static_cast<std::uint32_t>(most)));
        }
      }
      for (int push = 0; push < 6; ++push) {
        GameState pushed = g;
        const int s = 1 + static_cast<int>(engine() % EnterpriseCount);
        const int power = static_cast<int>(engine() % 61) + 40;
        switch (push) {
          case 1:
            pushed.SharePrice[s] = Scaled(pushed.SharePrice[s], -power);
            break;
          case 2:
            pushed.SharePrice[s] = Scaled(pushed.SharePrice[s], power);
            break;
          case 3:
            pushed.DemandRatio[s] = Scaled(pushed.DemandRatio[s], -power);
            pushed.RoundNumber = 2;
            break;
          case 4:
            pushed.BasePrice = Scaled(pushed.BasePrice, power - 20);
            break;
          case 5:
            // A budget whose product with a large appeal passes the top, over blocks so large
            // that the quotient comes back small.
            pushed.PointsLeft =
                Real6::FromParts(false, Real6::kBias + 119, pushed.PointsLeft.Fraction());
            for (int t = 1; t <= EnterpriseCount; ++t) {
              pushed.BlockPoints[t] =
                  Real6::FromParts(false, Real6::kBias + 118, pushed.BlockPoints[t].Fraction());
            }
            pushed.SharePrice[s] = Scaled(pushed.SharePrice[s], -(power / 4));
            break;
          default:
            break;
        }
        bool wasInDouble = false;
        const Cleared fast =
            Outcome([&](GameState& state, Random& draws) { wasInDouble = clear(state, draws); },
                    pushed, random);
        const Cleared exact = Outcome(ClearRoundExactly, pushed, random);
        ++compared;
        threw += exact.Threw;
        plain += push == 0;
        inDouble += push == 0 && wasInDouble;
        ASSERT_EQ(fast.Threw, exact.Threw) << name << " wave " << wave << " push " << push;
        if (exact.Threw) continue;
        ASSERT_TRUE(fast.State == exact.State) << name << " wave " << wave << " push " << push;
        ASSERT_EQ(fast.Draws.RandomSeed, exact.Draws.RandomSeed) << name;
      }
      ClearRound(g, random);
    } while (g.WaveEnd == WaveGoesOn);
  }
  // Both kinds of outcome came up, and the game's own rounds were nearly all worked out in
  // double.
  EXPECT_GT(threw, 0) << name;
  EXPECT_GT(compared - threw, compared / 2) << name;
  EXPECT_GT(inDouble, plain * 9 / 10) << name << ": " << inDouble << " of " << plain;
}

TEST(ClearRoundInDouble, GivesWhatRealSixAloneGives) {
  CheckAgainstRealSixAlone(ClearWithLanes<1>, "one lane");
  CheckAgainstRealSixAlone(ClearWithLanes<2>, "two lanes");
  CheckAgainstRealSixAlone(ClearWithLanes<4>, "four lanes");
  CheckAgainstRealSixAlone(ClearOnThisMachine, "this machine's lanes");
}

}  // namespace
}  // namespace veloran
