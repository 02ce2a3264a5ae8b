/*
 * Both functions run the same loop: set up, then start and clear rounds until WaveEnd is no longer
 * WaveGoesOn. One Random serves set-up and clearing, so a fresh one per round would change the
 * course.
 */
#include "bench/waves.h"

#include "bench/double_wave.h"
#include "core/game_state.h"
#include "core/random.h"
#include "market/clear_round.h"
#include "market/start_round.h"

namespace veloran {

[[gnu::noinline]] int ModelWave(std::uint32_t seed) {
  GameState g;
  Random random{seed};
  NewGame(g, random);
  do {
    StartRound(g);
    ClearRound(g, random);
  } while (g.WaveEnd == WaveGoesOn);
  return g.RoundNumber;
}

[[gnu::noinline]] int DoubleWave(std::uint32_t seed) {
  double_wave::State g;
  Random random{seed};
  double_wave::NewGame(g, random);
  do {
    double_wave::StartRound(g);
    double_wave::ClearRound(g, random);
  } while (g.WaveEnd == WaveGoesOn);
  return g.RoundNumber;
}

}  // namespace veloran
