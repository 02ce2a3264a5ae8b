// Plays rounds without the screens: what the game flow and the order sheets do to the state.
#pragma once

#include <cstdint>

#include "core/game_state.h"
#include "core/random.h"
#include "market/place_order.h"
#include "market/start_round.h"

namespace veloran {

// An order of whole blocks, booked as the order sheets book it. The caller keeps it within
// RemainingPoints.
inline void PlaceBlocks(GameState& g, int s, int blocks) {
  PlaceOrder(g, s, static_cast<std::uint16_t>(blocks * TruncToInt(g.BlockPoints[s])));
}

// The seed after which the next draw leaves `next` as the new seed.
constexpr std::uint32_t SeedBefore(std::uint32_t next) {
  constexpr std::uint32_t kMultiplier = 134775813u;
  std::uint32_t inverse = kMultiplier;  // Newton's iteration doubles the correct low bits
  for (int i = 0; i < 5; ++i) inverse *= 2u - kMultiplier * inverse;
  return (next - 1u) * inverse;
}

}  // namespace veloran
