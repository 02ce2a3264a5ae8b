// Plays a strategy on one course: the game's round loop on the model, with the order sheet
// replaced by the strategy. Every order goes through PlaceOrder, as the sheet books it.
#pragma once

#include <array>
#include <cstdint>

#include "core/game_state.h"
#include "lab/strategy.h"

namespace veloran::lab {

// Rounds counted one by one in the tallies; later rounds add to the last.
inline constexpr int kTrackedRounds = 16;
// A wave that has not ended after this many rounds is stopped and counted as not ended.
inline constexpr int kRoundLimit = 255;

struct RoundTally {
  std::uint32_t Placed = 0;    // enterprises the player ordered in the round
  std::uint32_t Accepted = 0;  // of them, those whose orders were accepted
};

struct WaveRecord {
  std::int32_t Points = 0;  // the portfolio value, whole points
  double Crowns = 0;        // the same at the book value of a point
  std::uint8_t Rounds = 0;
  std::uint8_t End = WaveGoesOn;  // WaveEnd; WaveGoesOn when it did not end
};

struct WaveOutcome {
  WaveRecord Record;
  std::array<RoundTally, kTrackedRounds> Tally{};
};

// Sees a wave as it is played: the orders as the round's sheet ends, and the round's result.
class WaveObserver {
 public:
  virtual ~WaveObserver() = default;
  virtual void OrderBooked(const GameState& /*g*/, int /*enterprise*/, std::uint16_t /*points*/) {}
  virtual void SheetClosed(const GameState& /*g*/) {}
  virtual void RoundCleared(const GameState& /*g*/) {}
};

// Another source of a round's orders than the language, such as a program's own rules: it books
// them on the open sheet, after the strategy's, through PlaceOrder as the sheet does.
class OrderSource {
 public:
  virtual ~OrderSource() = default;
  virtual void PlaceOrders(GameState& g) = 0;
};

// Plays one wave from the seed (set as the course choice sets it) to its end; `g` is left as the
// wave left it.
WaveOutcome PlayWave(const Strategy& strategy, std::uint32_t seed, GameState& g,
                     WaveObserver* observer = nullptr, OrderSource* orders = nullptr);

// The exact value of a Real6, for statistics.
double ToDouble(Real6 x);

}  // namespace veloran::lab
