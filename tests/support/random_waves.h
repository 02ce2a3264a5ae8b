// Whole waves played without the screens, with random orders booked as the order sheet books
// them: for the benchmarks and the state-hashing tool.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>

#include "core/game_state.h"
#include "core/random.h"
#include "market/clear_round.h"
#include "market/place_order.h"
#include "market/start_round.h"

namespace veloran {

// The seed of a game started i hundredths of a second after midnight.
inline std::uint32_t ClockSeed(std::uint32_t i) {
  Random random;
  SeedFromClock(random, ClockTimeAt(i));
  return random.RandomSeed;
}

// Orders as a player places them on the sheet, through the same booking: on about one
// enterprise in five a random number of blocks within the points left, now and then changed
// again, and now and then an amount the dialog refuses (too many points, or not whole blocks).
inline void PlaceRandomOrders(GameState& g, std::mt19937& engine) {
  for (int s = 1; s <= EnterpriseCount; ++s) {
    if (engine() % 5 != 0) continue;
    const int block = TruncToInt(g.BlockPoints[s]);
    const int most = (TruncToInt(g.RemainingPoints) + TruncToInt(g.OrderPoints[s])) / block;
    int points = block * static_cast<int>(engine() % static_cast<std::uint32_t>(most + 1));
    switch (engine() % 8) {
      case 0:
        points += 100;  // one block more than there are points for, or not a whole block
        break;
      case 1:
        PlaceOrder(g, s, static_cast<std::uint16_t>(points));
        points = 0;  // and taken back
        break;
      default:
        break;
    }
    PlaceOrder(g, s, static_cast<std::uint16_t>(std::min(points, 65535)));
  }
}

// The game flow's round loop on seed `seed`, the order sheet replaced by random orders drawn
// from `orderSeed`; `seen(state, random)` after the set-up and after every clearing. Stops at
// the wave's end or after `roundLimit` rounds, and returns the rounds played.
template <typename Seen>
int PlayRandomWave(std::uint32_t seed, std::uint32_t orderSeed, int roundLimit, Seen&& seen) {
  GameState g;
  Random random{seed};
  std::mt19937 engine(orderSeed);
  NewGame(g, random);
  seen(g, random);
  int rounds = 0;
  do {
    StartRound(g);
    PlaceRandomOrders(g, engine);
    ClearRound(g, random);
    seen(g, random);
    ++rounds;
  } while (g.WaveEnd == WaveGoesOn && rounds < roundLimit);
  return rounds;
}

}  // namespace veloran
