/*
 * Moves the game state on to its next round in place; element 0 of both order arrays stays
 * untouched.
 */
#include "market/start_round.h"

#include "market/normalise_price.h"

namespace veloran {

void StartRound(GameState& state) {
  ++state.RoundNumber;
  NormaliseEveryPrice(state.SharePrice, state.BlockShares, state.BlockPoints);
  for (int s = 1; s <= EnterpriseCount; ++s) {
    state.OrderShares[s] = Real6();
    state.OrderPoints[s] = Real6();
  }
}

}  // namespace veloran
