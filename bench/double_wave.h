// The benchmarks' yardstick: the market's rules computed in plain double, one enterprise at a
// time, measured beside the model in the same run. It is the model's own round and price search
// (market/clear_round_rule.h, market/normalise_price_rule.h) on PlainDouble, whose operations
// are double's own with no rounding to Real6 and no check: what the same program would cost
// written for double. Its numbers are not the game's: double rounds differently, so its waves
// drift away from the game's after a few rounds.
#pragma once

#include <cstdint>

#include "core/game_state.h"
#include "core/random.h"

namespace veloran::double_wave {

using State = GameStateOf<double>;

// NewGame's set-up, in double.
void NewGame(State& g, Random& random);
void StartRound(State& g);
// The order dialog's rule and booking in one: refused points leave the old order standing.
void PlaceOrder(State& g, int s, int points);
void ClearRound(State& g, Random& random);

}  // namespace veloran::double_wave
