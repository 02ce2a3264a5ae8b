// Plays rounds without the screens: what the game flow and the order sheets do to the state.
#pragma once

#include <cstdint>

#include "core/game_state.h"
#include "core/random.h"
#include "market/normalise_price.h"

namespace veloran {

// What the game flow does before the order sheet opens.
inline void StartRound(GameState& g) {
  g.RoundNumber = static_cast<std::uint8_t>(g.RoundNumber + 1);
  for (int s = 1; s <= EnterpriseCount; ++s) {
    NormalisePrice(g.SharePrice[s], g.BlockShares[s], g.BlockPoints[s]);
  }
  for (int s = 1; s <= EnterpriseCount; ++s) {
    g.OrderShares[s] = FromInt(0);
    g.OrderPoints[s] = FromInt(0);
  }
}

// An order of whole blocks, booked as the order sheets book it. The caller keeps it within
// RemainingPoints.
inline void PlaceOrder(GameState& g, int s, int blocks) {
  g.RemainingPoints = g.OrderPoints[s] + g.RemainingPoints;
  const Real6 points = FromInt(blocks) * g.BlockPoints[s];
  g.OrderPoints[s] = points;
  g.RemainingPoints = g.RemainingPoints - g.OrderPoints[s];
  g.OrderShares[s] = (points / g.BlockPoints[s]) * g.BlockShares[s];
}

// The seed after which the next draw leaves `next` as the new seed.
constexpr std::uint32_t SeedBefore(std::uint32_t next) {
  constexpr std::uint32_t kMultiplier = 134775813u;
  std::uint32_t inverse = kMultiplier;  // Newton's iteration doubles the correct low bits
  for (int i = 0; i < 5; ++i) inverse *= 2u - kMultiplier * inverse;
  return (next - 1u) * inverse;
}

}  // namespace veloran
