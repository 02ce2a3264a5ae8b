/*
 * Checks the state that NewGame leaves: for the standard seed, for both ends of the range of
 * draws, and over a state that has already been played. Each test sets the seed, calls NewGame and
 * passes the state to ExpectFreshWave, which holds what must be true whatever was drawn. Values
 * that depend on the draw are compared in the tests themselves.
 */
#include "core/game_state.h"

#include <gtest/gtest.h>

#include "core/enterprise_table.h"
#include "core/real6_text.h"
#include "market/clear_round.h"
#include "tests/model/wave_play.h"

namespace veloran {
namespace {

void ExpectFreshWave(const GameState& g) {
  const EnterpriseTable& table = Enterprises();
  for (int s = 1; s <= EnterpriseCount; ++s) {
    EXPECT_EQ(g.SharesLeft[s], table.CapitalOffered[s]) << s;
    EXPECT_EQ(g.SharePrice[s], g.BasePrice) << s;
    EXPECT_TRUE(g.SharesSold[s].IsZero()) << s;
    EXPECT_TRUE(g.DemandShares[s].IsZero()) << s;
    EXPECT_TRUE(g.PointsPaid[s].IsZero()) << s;
    EXPECT_TRUE(g.PlayerShares[s].IsZero()) << s;
    EXPECT_TRUE(g.PlayerPointsPaid[s].IsZero()) << s;
    EXPECT_TRUE(g.LastSalePrice[s].IsZero()) << s;
  }
  EXPECT_EQ(g.TotalShares, FromInt(5306173));
  EXPECT_EQ(g.RemainingPoints, FromInt(1000));
  EXPECT_EQ(g.PointsLeft, g.TotalPoints);
  EXPECT_EQ(g.RoundNumber, 0);
}

TEST(NewGame, StandardCourse) {
  GameState g;
  Random random{StandardSeed};
  NewGame(g, random);
  EXPECT_EQ(random.RandomSeed, 2335298922u) << "exactly one draw";
  EXPECT_EQ(g.ParticipantCount, FromInt(70448));
  EXPECT_EQ(g.TotalPoints, FromInt(70448000));
  EXPECT_EQ(g.BasePrice, FromInt(13));
  // The numerator is the 5306173 shares times 1000, the denominator the 70448 participants times
  // 1000 points.
  EXPECT_EQ(g.PointValue, Real6::FromRatio(5306173000, 70448000)) << "one rounding only";
  EXPECT_EQ(FormatReal(g.PointValue, 0, 2), "75.32");
  ExpectFreshWave(g);
}

TEST(NewGame, ExtremeDraws) {
  // NextSeed is the seed after the draw, and the draw is that seed over 2^32. The expected figures
  // fit 40000 + 56000 * draw and 7 + 12 * draw, cut to whole numbers: the standard draw of about
  // 0.5437 gives 70448 and 13.
  struct Case {
    std::uint32_t NextSeed;
    int Participants;
    int BasePrice;
    const char* PointValue;
  };
  const Case cases[] = {
      {0u, 40000, 7, "132.65"},           // a draw of 0
      {0xFFFFFFFFu, 95999, 18, "55.27"},  // the largest draw, 1 - 2^-32
  };
  for (const Case& c : cases) {
    GameState g;
    Random random{SeedBefore(c.NextSeed)};
    NewGame(g, random);
    ASSERT_EQ(random.RandomSeed, c.NextSeed);
    EXPECT_EQ(g.ParticipantCount, FromInt(c.Participants));
    EXPECT_EQ(g.TotalPoints, FromInt(c.Participants * 1000));
    EXPECT_EQ(g.BasePrice, FromInt(c.BasePrice));
    EXPECT_EQ(FormatReal(g.PointValue, 0, 2), c.PointValue);
    ExpectFreshWave(g);
  }
}

TEST(NewGame, ASecondGameStartsAfresh) {
  GameState first;
  Random firstRandom{StandardSeed};
  NewGame(first, firstRandom);

  GameState g;
  Random random{SeedBefore(0u)};
  NewGame(g, random);
  for (int round = 0; round < 3; ++round) {
    StartRound(g);
    PlaceBlocks(g, 1, 1);
    PlaceBlocks(g, 3, 2);
    ClearRound(g, random);
  }
  // Refused orders are refunded, so 1000 points here could mean that nothing was bought, and the
  // reset below would then prove little.
  ASSERT_NE(g.RemainingPoints, FromInt(1000));

  // With the same seed as the first game the draw is the same, so a difference could come only
  // from what the played rounds left in g.
  random.RandomSeed = StandardSeed;
  NewGame(g, random);
  ExpectFreshWave(g);
  EXPECT_EQ(g.ParticipantCount, first.ParticipantCount);
  EXPECT_EQ(g.TotalPoints, first.TotalPoints);
  EXPECT_EQ(g.PointValue, first.PointValue);
  EXPECT_EQ(g.BasePrice, first.BasePrice);
}

}  // namespace
}  // namespace veloran
