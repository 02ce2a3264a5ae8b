// The state of one privatization wave. All counts of shares and points are whole numbers held
// as Real6; prices, weights and ratios are not.
#pragma once

#include <array>
#include <cstdint>

#include "core/per_enterprise.h"
#include "core/random.h"
#include "core/real6.h"

namespace veloran {

// What ClearRound leaves in WaveEnd; the game ends the wave on either of the last two alike.
inline constexpr std::uint8_t WaveGoesOn = 0;
inline constexpr std::uint8_t WavePointsExhausted = 1;
inline constexpr std::uint8_t WaveSharesExhausted = 2;

// Five code page 437 characters: blanks, '-', 24 (arrow up) and 25 (arrow down).
using TrendMarkText = std::array<char, 5>;

// The state in a number type of its own: GameState holds Real6 numbers, as the game does; the
// benchmarks' plain-double yardstick plays on a GameStateOf<double> (bench/double_wave.h).
template <typename Number>
struct GameStateOf {
  PerEnterprise<Number> SharesLeft;
  PerEnterprise<Number> SharePrice;
  PerEnterprise<Number> BlockPoints;
  PerEnterprise<Number> BlockShares;
  PerEnterprise<Number> LastSalePrice;
  PerEnterprise<Number> OthersPoints;
  PerEnterprise<Number> Appeal;
  PerEnterprise<Number> DemandShares;
  PerEnterprise<Number> SharesSold;
  PerEnterprise<Number> PointsPaid;
  PerEnterprise<Number> PlayerShares;
  PerEnterprise<Number> PlayerPointsPaid;
  PerEnterprise<Number> OrderShares;
  PerEnterprise<Number> OrderPoints;
  PerEnterprise<Number> DemandRatio;

  PerEnterprise<TrendMarkText> TrendMark;
  PerEnterprise<bool> Refused;

  Number ParticipantCount{};
  Number TotalPoints{};
  Number TotalShares{};
  Number PointValue{};
  Number BasePrice{};
  Number PointsLeft{};
  Number RemainingPoints{};
  std::uint8_t RoundNumber = 0;
  Number RoundBudget{};
  Number AppealSum{};
  Number DemandSum{};
  Number TotalSharesLeft{};
  std::uint8_t WaveEnd = WaveGoesOn;
  std::uint16_t EnteredPoints = 0;

  friend bool operator==(const GameStateOf&, const GameStateOf&) = default;
};

using GameState = GameStateOf<Real6>;

// Sets the state up for a new wave; draws exactly one random number.
void NewGame(GameState& state, Random& random);

}  // namespace veloran
