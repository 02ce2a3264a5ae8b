// What happens to the state before each round's order sheet opens.
#pragma once

#include "core/game_state.h"

namespace veloran {

// Counts the round, turns every price into its block and sets the player's orders to 0.
void StartRound(GameState& state);

}  // namespace veloran
