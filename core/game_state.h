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

struct GameState {
  PerEnterprise<Real6> SharesLeft;
  PerEnterprise<Real6> SharePrice;
  PerEnterprise<Real6> BlockPoints;
  PerEnterprise<Real6> BlockShares;
  PerEnterprise<Real6> LastSalePrice;
  PerEnterprise<Real6> OthersPoints;
  PerEnterprise<Real6> Appeal;
  PerEnterprise<Real6> DemandShares;
  PerEnterprise<Real6> SharesSold;
  PerEnterprise<Real6> PointsPaid;
  PerEnterprise<Real6> PlayerShares;
  PerEnterprise<Real6> PlayerPointsPaid;
  PerEnterprise<Real6> OrderShares;
  PerEnterprise<Real6> OrderPoints;
  PerEnterprise<Real6> DemandRatio;

  PerEnterprise<TrendMarkText> TrendMark;
  PerEnterprise<bool> Refused;

  Real6 ParticipantCount;
  Real6 TotalPoints;
  Real6 TotalShares;
  Real6 PointValue;
  Real6 BasePrice;
  Real6 PointsLeft;
  Real6 RemainingPoints;
  std::uint8_t RoundNumber = 0;
  Real6 RoundBudget;
  Real6 AppealSum;
  Real6 DemandSum;
  Real6 TotalSharesLeft;
  std::uint8_t WaveEnd = WaveGoesOn;
  std::uint16_t EnteredPoints = 0;

  friend bool operator==(const GameState&, const GameState&) = default;
};

// Sets the state up for a new wave; draws exactly one random number.
void NewGame(GameState& state, Random& random);

}  // namespace veloran
