// The market of one round: the others' demand, acceptance, price revision, end of the wave.
#pragma once

#include "core/game_state.h"
#include "core/random.h"

namespace veloran {

void ClearRound(GameState& state, Random& random);

}  // namespace veloran
