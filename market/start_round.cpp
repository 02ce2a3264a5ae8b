#include "market/start_round.h"

#include "market/normalise_price.h"

namespace veloran {

void StartRound(GameState& state) {
  ++state.RoundNumber;
  // Prices often repeat from one enterprise to the next (in the first round all are the base
  // price): a price found the same as the one before takes the block worked out for it, which
  // is what normalising it again would give.
  bool repeatable = false;
  Real6 before;
  for (int s = 1; s <= EnterpriseCount; ++s) {
    const Real6 price = state.SharePrice[s];
    if (repeatable && price == before) {
      state.SharePrice[s] = state.SharePrice[s - 1];
      state.BlockShares[s] = state.BlockShares[s - 1];
      state.BlockPoints[s] = state.BlockPoints[s - 1];
      continue;
    }
    repeatable =
        NormalisePriceFound(state.SharePrice[s], state.BlockShares[s], state.BlockPoints[s]);
    before = price;
  }
  for (int s = 1; s <= EnterpriseCount; ++s) {
    state.OrderShares[s] = Real6();
    state.OrderPoints[s] = Real6();
  }
}

}  // namespace veloran
