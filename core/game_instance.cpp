/*
 * Builds each shared object on its first call and returns that same object from then on.
 */
#include "core/game_instance.h"

namespace veloran {

GameState& Game() {
  static GameState state;
  return state;
}

Random& GameRandom() {
  static Random random;
  return random;
}

}  // namespace veloran
