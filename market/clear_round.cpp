/*
 * Clears a round in double arithmetic at the machine's lane count, and in Real6 when that reports
 * failure.
 */
#include "market/clear_round.h"

#include "market/build_target.h"
#include "market/clear_round_rule.h"
#include "market/market_in_double.h"
#include "market/real6_arithmetic.h"

namespace veloran {

void ClearRound(GameState& state, Random& random) {
  const bool cleared = WithMachineLanes([&](auto lanes) __attribute__((always_inline)) {
    return ClearRoundInDouble<lanes()>(state, random);
  });
  // The exact pass starts from the same state and random, so a failed attempt must leave both
  // unchanged.
  if (!cleared) ClearRoundExactly(state, random);
}

void ClearRoundExactly(GameState& state, Random& random) {
  Real6Arithmetic exact;
  ClearRoundWith(exact, state, random);
}

}  // namespace veloran
