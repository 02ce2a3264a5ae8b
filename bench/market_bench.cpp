#include <benchmark/benchmark.h>

#include "core/game_state.h"
#include "market/clear_round.h"
#include "market/normalise_price.h"
#include "market/start_round.h"

namespace veloran {
namespace {

// The first clearing of the standard course, from a state copied in before each run.
void BM_ClearRound(benchmark::State& bench) {
  GameState start;
  Random startRandom{StandardSeed};
  NewGame(start, startRandom);
  StartRound(start);
  for (auto _ : bench) {
    GameState g = start;
    Random random = startRandom;
    ClearRound(g, random);
    benchmark::DoNotOptimize(g.WaveEnd);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClearRound);

void BM_NormaliseAllPrices(benchmark::State& bench) {
  GameState g;
  Random random{StandardSeed};
  NewGame(g, random);
  for (auto _ : bench) {
    for (int s = 1; s <= EnterpriseCount; ++s) {
      Real6 price = g.SharePrice[s];
      NormalisePrice(price, g.BlockShares[s], g.BlockPoints[s]);
      benchmark::DoNotOptimize(price);
    }
  }
}
BENCHMARK(BM_NormaliseAllPrices);

// A price above 1000, which tries 90 blocks: the most expensive case of a round.
void BM_NormaliseExpensivePrice(benchmark::State& bench) {
  const Real6 start = FromInt(2939);
  Real6 shares;
  Real6 points;
  for (auto _ : bench) {
    Real6 price = start;
    NormalisePrice(price, shares, points);
    benchmark::DoNotOptimize(price);
  }
}
BENCHMARK(BM_NormaliseExpensivePrice);

}  // namespace
}  // namespace veloran
