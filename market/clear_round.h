// The market of one round: the others' demand, acceptance, price revision, end of the wave.
#pragma once

#include "core/game_state.h"
#include "core/random.h"

namespace veloran {

void ClearRound(GameState& state, Random& random);

// The same round in Real6 alone, one operation at a time: what ClearRound gives, only slower.
// ClearRound turns to it for the rare round that double arithmetic cannot follow.
void ClearRoundExactly(GameState& state, Random& random);

}  // namespace veloran
