// Whole waves of the model against the same waves computed in double, interleaved in one loop so
// that both see the same machine: the ratio Real6 / double is the figure, not the times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "bench/double_wave.h"
#include "bench/waves.h"
#include "core/game_state.h"
#include "market/clear_round.h"
#include "market/place_order.h"
#include "market/start_round.h"
#include "tests/support/random_waves.h"

namespace veloran {
namespace {

using Clock = std::chrono::steady_clock;

// Runs `real6` and `inDouble` in turn on every iteration and reports each one's time per call
// and their ratio.
template <typename Real6Work, typename DoubleWork>
void Compare(benchmark::State& bench, Real6Work real6, DoubleWork inDouble, int callsPerIteration) {
  Clock::duration exact{};
  Clock::duration approximate{};
  for (auto _ : bench) {
    const auto t0 = Clock::now();
    real6();
    const auto t1 = Clock::now();
    inDouble();
    exact += t1 - t0;
    approximate += Clock::now() - t1;
  }
  const double calls = static_cast<double>(bench.iterations()) * callsPerIteration;
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  bench.counters["real6_us"] = seconds(exact) / calls * 1e6;
  bench.counters["double_us"] = seconds(approximate) / calls * 1e6;
  bench.counters["real6_per_s"] = calls / seconds(exact);
  bench.counters["double_per_s"] = calls / seconds(approximate);
  bench.counters["ratio"] = seconds(exact) / seconds(approximate);
}

// The standard course replayed: every round of it is the same each time, which flatters the
// branch predictors of both sides.
void BM_StandardWaveReal6VsDouble(benchmark::State& bench) {
  int rounds = 0;
  Compare(
      bench, [&] { rounds = ModelWave(StandardSeed); }, [] { DoubleWave(StandardSeed); }, 1);
  bench.counters["rounds"] = rounds;
}
BENCHMARK(BM_StandardWaveReal6VsDouble);

// Waves of many different seeds, the figure a sweep meets.
void BM_ManySeedsReal6VsDouble(benchmark::State& bench) {
  int rounds = 0;
  Compare(
      bench,
      [&] {
        rounds = 0;
        for (int i = 0; i < kManySeeds; ++i) rounds += ModelWave(ManySeed(i));
      },
      [] {
        for (int i = 0; i < kManySeeds; ++i) benchmark::DoNotOptimize(DoubleWave(ManySeed(i)));
      },
      kManySeeds);
  bench.counters["rounds_per_wave"] = static_cast<double>(rounds) / kManySeeds;
}
BENCHMARK(BM_ManySeedsReal6VsDouble);

// A fixed set of waves and orders: for each wave its seed and, round by round, the enterprises
// ordered and how many blocks. Booking refuses what the points left do not cover, in both.
struct Order {
  int Enterprise;
  int Blocks;
};
struct PlannedWave {
  std::uint32_t Seed;
  std::vector<std::vector<Order>> Rounds;
};

std::vector<PlannedWave> PlannedWaves() {
  constexpr int kWaves = 64;
  constexpr int kPlannedRounds = 12;  // more than any wave takes
  std::mt19937 engine(15);
  std::vector<PlannedWave> waves;
  for (int w = 0; w < kWaves; ++w) {
    PlannedWave wave{StandardSeed + static_cast<std::uint32_t>(w) * 2654435761u, {}};
    for (int r = 0; r < kPlannedRounds; ++r) {
      std::vector<Order>& orders = wave.Rounds.emplace_back();
      for (int s = 1; s <= EnterpriseCount; ++s) {
        if (engine() % 5 == 0) orders.push_back({s, 1 + static_cast<int>(engine() % 3)});
      }
    }
    waves.push_back(std::move(wave));
  }
  return waves;
}

[[gnu::noinline]] void PlayPlanned(const std::vector<PlannedWave>& waves) {
  for (const PlannedWave& wave : waves) {
    GameState g;
    Random random{wave.Seed};
    NewGame(g, random);
    std::size_t r = 0;
    do {
      StartRound(g);
      for (const Order& o : wave.Rounds[std::min(r++, wave.Rounds.size() - 1)]) {
        PlaceOrder(g, o.Enterprise,
                   static_cast<std::uint16_t>(o.Blocks * TruncToInt(g.BlockPoints[o.Enterprise])));
      }
      ClearRound(g, random);
    } while (g.WaveEnd == WaveGoesOn);
    benchmark::DoNotOptimize(g.PointsLeft);
  }
}

[[gnu::noinline]] void PlayPlannedInDouble(const std::vector<PlannedWave>& waves) {
  for (const PlannedWave& wave : waves) {
    double_wave::State g;
    Random random{wave.Seed};
    double_wave::NewGame(g, random);
    std::size_t r = 0;
    do {
      double_wave::StartRound(g);
      for (const Order& o : wave.Rounds[std::min(r++, wave.Rounds.size() - 1)]) {
        double_wave::PlaceOrder(g, o.Enterprise,
                                o.Blocks * static_cast<int>(g.BlockPoints[o.Enterprise]));
      }
      double_wave::ClearRound(g, random);
    } while (g.WaveEnd == WaveGoesOn);
    benchmark::DoNotOptimize(g.PointsLeft);
  }
}

// Waves per second on one core: real6_per_s.
void BM_WavesWithFixedOrdersReal6VsDouble(benchmark::State& bench) {
  const std::vector<PlannedWave> waves = PlannedWaves();
  Compare(
      bench, [&] { PlayPlanned(waves); }, [&] { PlayPlannedInDouble(waves); },
      static_cast<int>(waves.size()));
}
BENCHMARK(BM_WavesWithFixedOrdersReal6VsDouble);

// Waves per second on one core with random orders as the sweep below plays them, the orders'
// generator included: waves_per_s.
void BM_WavesWithRandomOrders(benchmark::State& bench) {
  std::uint32_t i = 0;
  for (auto _ : bench) {
    const std::uint32_t clock = i * 144 % kClockTimes;
    benchmark::DoNotOptimize(
        PlayRandomWave(ClockSeed(clock), clock, 255, [](const auto&, const auto&) {}));
    ++i;
  }
  bench.counters["waves_per_s"] =
      benchmark::Counter(static_cast<double>(bench.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WavesWithRandomOrders);

// Every 144th clock seed (60,000 of the 8,640,000) with random orders, on all cores; full_sweep_s
// is what all 8,640,000 would take at this rate.
void BM_ClockSweepSample(benchmark::State& bench) {
  constexpr std::uint32_t kStep = 144;
  constexpr std::uint32_t kSample = kClockTimes / kStep;
  const unsigned threads = std::max(1U, std::thread::hardware_concurrency());
  std::uint64_t rounds = 0;
  for (auto _ : bench) {
    std::atomic<std::uint32_t> next{0};
    std::atomic<std::uint64_t> played{0};
    const auto work = [&] {
      std::uint64_t mine = 0;
      for (std::uint32_t first = next.fetch_add(64); first < kSample; first = next.fetch_add(64)) {
        for (std::uint32_t i = first; i < std::min(first + 64, kSample); ++i) {
          mine += static_cast<std::uint64_t>(PlayRandomWave(ClockSeed(i * kStep), i * kStep, 255,
                                                            [](const auto&, const auto&) {}));
        }
      }
      played += mine;
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
    for (std::thread& t : pool) t.join();
    rounds = played;
  }
  const double waves = static_cast<double>(bench.iterations()) * kSample;
  bench.counters["threads"] = threads;
  bench.counters["rounds"] = static_cast<double>(rounds);
  bench.counters["waves_per_s"] = benchmark::Counter(waves, benchmark::Counter::kIsRate);
  bench.counters["full_sweep_s"] = benchmark::Counter(
      waves / kClockTimes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ClockSweepSample)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace
}  // namespace veloran
