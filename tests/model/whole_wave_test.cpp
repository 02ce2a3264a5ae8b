/*
 * Plays complete waves from a new game to their end and checks the state after every clearing. A
 * policy callable stands in for the order sheet, so the same loop serves waves with no orders,
 * scripted orders and random ones. Waves are also played twice from the same seed, and both plays
 * must end in equal states. This works only if each play gets a fresh GameState, a fresh Random
 * and a policy in its starting state.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "core/game_state.h"
#include "market/clear_round.h"
#include "market/wave_valuation.h"
#include "tests/model/wave_play.h"
#include "tests/support/wave_invariants.h"

namespace veloran {
namespace {

// Turns a wave that never ends into a reported fault instead of a hanging test. A wave that ends
// in round 255 still passes, since the limit is tested before the next round starts.
constexpr int kRoundLimit = 255;

using OrderPolicy = std::function<void(GameState&)>;

struct WaveOutcome {
  int Rounds = 0;
  std::string Fault;  // empty when every clearing kept the invariants and the wave ended
};

// The round loop of the game flow, with the order sheet replaced by `orders`.
WaveOutcome PlayWave(GameState& g, Random& random, const OrderPolicy& orders) {
  WaveOutcome outcome;
  NewGame(g, random);
  do {
    if (outcome.Rounds == kRoundLimit) {
      outcome.Fault = "no end after " + std::to_string(kRoundLimit) + " rounds";
      return outcome;
    }
    // StartRound clears the orders of the previous round and steps RoundNumber, so the policy has
    // to run after it and before the clearing.
    StartRound(g);
    orders(g);
    ClearRound(g, random);
    ++outcome.Rounds;
    outcome.Fault = CheckWaveInvariants(g);
    if (!outcome.Fault.empty()) {
      // Rounds is already stepped here, so the first round is reported as round 1.
      outcome.Fault = "round " + std::to_string(outcome.Rounds) + ": " + outcome.Fault;
      return outcome;
    }
  } while (g.WaveEnd == WaveGoesOn);
  return outcome;
}

void NoOrders(GameState&) {}

// Random orders that an order sheet would accept: whole blocks, within the points left.
struct RandomOrders {
  // The orders draw from an engine of their own, so choosing them does not disturb the game's
  // Random.
  explicit RandomOrders(std::uint32_t seed) : engine(seed) {}
  void operator()(GameState& g) {
    for (int s = 1; s <= EnterpriseCount; ++s) {
      if (engine() % 6 != 0) continue;
      // Read anew for each enterprise, as every order has to fit the points left at that moment.
      // With 1000 points and blocks of 300, most is 3 and the order is 1 to 3 blocks.
      const int most = TruncToInt(g.RemainingPoints) / TruncToInt(g.BlockPoints[s]);
      // Also keeps the remainder below from dividing by zero.
      if (most == 0) continue;
      PlaceBlocks(g, s, 1 + static_cast<int>(engine() % static_cast<std::uint32_t>(most)));
    }
  }
  std::mt19937 engine;
};

TEST(WholeWave, StandardCourseWithoutOrders) {
  GameState g;
  Random random{StandardSeed};
  const WaveOutcome outcome = PlayWave(g, random, NoOrders);
  ASSERT_EQ(outcome.Fault, "");
  EXPECT_EQ(g.RemainingPoints, FromInt(1000));
  EXPECT_TRUE(ValueWave(g).Rows.empty());
  // Regression guard of the standard course: five rounds, ended by the points.
  EXPECT_EQ(outcome.Rounds, 5);
  EXPECT_EQ(g.WaveEnd, WavePointsExhausted);
}

TEST(WholeWave, StandardCourseWithOrders) {
  GameState g;
  Random random{StandardSeed};
  // Keeps no state of its own, so the same policy can be passed to the second play.
  const auto orders = [](GameState& state) {
    if (state.RoundNumber == 1) {
      PlaceBlocks(state, 1, 1);   // Banka, 300 points
      PlaceBlocks(state, 17, 1);  // 483 shares: this demand cannot be met
      PlaceBlocks(state, 29, 1);
    } else if (state.RoundNumber == 2) {
      for (int s : {3, 12, 25}) {
        // What is left after round 1 depends on how it cleared, so each block is checked against
        // the remaining points first.
        if (state.BlockPoints[s] <= state.RemainingPoints) PlaceBlocks(state, s, 1);
      }
    }
  };
  const WaveOutcome outcome = PlayWave(g, random, orders);
  ASSERT_EQ(outcome.Fault, "");
  EXPECT_NE(g.WaveEnd, WaveGoesOn);

  const WaveValuation v = ValueWave(g);
  Real6 rows = FromInt(0);
  for (const HoldingRow& row : v.Rows) {
    EXPECT_GT(row.Shares, FromInt(0));
    EXPECT_EQ(row.Value, IntPart(g.LastSalePrice[row.Enterprise] * row.Shares));
    // Row values are whole numbers, which Real6 adds exactly up to 2^40, so the order of adding
    // cannot change the sum.
    rows = row.Value + rows;
  }
  EXPECT_FALSE(v.Rows.empty());
  EXPECT_EQ(v.PortfolioValue, rows);
  // A demand that cannot be met gives no shares at all, not a part of them.
  EXPECT_TRUE(g.PlayerShares[17].IsZero());

  // The same orders on the same course play the same wave.
  GameState again;
  Random againRandom{StandardSeed};
  ASSERT_EQ(PlayWave(again, againRandom, orders).Fault, "");
  EXPECT_TRUE(again == g);
}

TEST(WholeWave, RandomCoursesWithRandomOrders) {
  std::mt19937 seeds(20240601);
  int longest = 0;
  for (int game = 0; game < 1000; ++game) {
    const std::uint32_t seed = seeds();
    GameState g;
    Random random{seed};
    const WaveOutcome outcome = PlayWave(g, random, RandomOrders(seed));
    ASSERT_EQ(outcome.Fault, "") << "seed " << seed;
    longest = std::max(longest, outcome.Rounds);

    GameState again;
    Random againRandom{seed};
    // A new RandomOrders is needed, because its engine moves on during a wave.
    ASSERT_EQ(PlayWave(again, againRandom, RandomOrders(seed)).Fault, "") << "seed " << seed;
    ASSERT_TRUE(again == g) << "seed " << seed << " played differently the second time";
    // The generator is held outside GameState, so it is compared separately to show that both
    // plays left it at the same seed.
    ASSERT_EQ(againRandom.RandomSeed, random.RandomSeed) << "seed " << seed;
  }
  // Goes into the test report for information; no check depends on it.
  RecordProperty("LongestWave", longest);
}

}  // namespace
}  // namespace veloran
