#include "market/start_round.h"

#include "market/normalise_price.h"

namespace veloran {

void StartRound(GameState& state) {
  ++state.RoundNumber;
  for (int s = 1; s <= EnterpriseCount; ++s) {
    NormalisePrice(state.SharePrice[s], state.BlockShares[s], state.BlockPoints[s]);
  }
  for (int s = 1; s <= EnterpriseCount; ++s) {
    state.OrderShares[s] = Real6();
    state.OrderPoints[s] = Real6();
  }
}

}  // namespace veloran
