// The game keeps one state and one random source for the whole run; every screen reads and
// writes them in place.
#pragma once

#include "core/game_state.h"
#include "core/random.h"

namespace veloran {

GameState& Game();
Random& GameRandom();

}  // namespace veloran
