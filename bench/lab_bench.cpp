/*
 * Times the strategy lab at three scales: single waves, whole sweeps with a growing number of
 * threads, and one full run with its reports. The single-wave benchmarks walk through the same
 * list of seeds, so their rates can be set against each other. The sweep benchmarks build
 * strategies and courses before the timed loop and derive their rates from the number of waves
 * played. The last one counts the report building in its time and takes its own clock readings to
 * split the run.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <vector>

#include "core/game_state.h"
#include "lab/engine.h"
#include "lab/family.h"
#include "lab/report.h"
#include "lab/stats.h"
#include "lab/strategy.h"
#include "lab/sweep.h"
#include "market/clear_round.h"
#include "market/start_round.h"

namespace veloran::lab {
namespace {

// The same 1024 clock courses for every benchmark here.
const std::vector<std::uint32_t>& Seeds() {
  static const std::vector<std::uint32_t> seeds = [] {
    const CourseSet courses = RandomCourses(1024, 2024);
    std::vector<std::uint32_t> out;
    for (std::uint64_t k = 0; k < courses.Count; ++k) out.push_back(CourseSeed(courses, k));
    return out;
  }();
  return seeds;
}

constexpr const char* kFewOrders =
    "round 1: Banka 300, Automobilka 300, Pivovar 300\nround 2: cheapest 2\n"
    "round 3+: follow-accepted";

// The reference: the game's round loop on the model, no strategy, no orders.
void BM_ModelWaveNoOrders(benchmark::State& bench) {
  std::size_t i = 0;
  for (auto _ : bench) {
    GameState g;
    // The counter wraps at 1024, so iteration 1024 meets seed 0 again and long runs repeat the
    // same mix of waves.
    Random random{Seeds()[i++ % Seeds().size()]};
    NewGame(g, random);
    do {
      StartRound(g);
      ClearRound(g, random);
    } while (g.WaveEnd == WaveGoesOn);
    benchmark::DoNotOptimize(g.PointsLeft);
  }
  // One wave is one item, so items_per_second reads as waves per second.
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_ModelWaveNoOrders);

void LabWave(benchmark::State& bench, const char* text) {
  // The strategy text is parsed once, outside the loop, so parsing is not timed. The one GameState
  // below is passed again to each wave.
  const Strategy strategy = ParseStrategy(text);
  std::size_t i = 0;
  GameState g;
  for (auto _ : bench) {
    const WaveOutcome out = PlayWave(strategy, Seeds()[i++ % Seeds().size()], g);
    benchmark::DoNotOptimize(out.Record.Points);
  }
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK_CAPTURE(LabWave, NoOrders, "every round: hold");
BENCHMARK_CAPTURE(LabWave, FewOrders, kFewOrders);
BENCHMARK_CAPTURE(LabWave, ReadmeExample,
                  "round 1: Banka 300, Automobilka 300, Pivovar 300\nround 2+: follow-accepted\n"
                  "then: most-shares-per-point");

// Waves per second of a whole sweep with N threads; per_thread shows the scaling.
void BM_LabSweep(benchmark::State& bench) {
  const std::vector<Strategy> strategies = {ParseStrategy(kFewOrders)};
  const auto threads = static_cast<unsigned>(bench.range(0));
  const CourseSet courses = RandomCourses(60000, 9);
  SweepOptions options;
  options.Threads = threads;
  for (auto _ : bench) {
    const SweepResult sweep = RunSweep(strategies, courses, options);
    benchmark::DoNotOptimize(sweep.Played);
  }
  // Each iteration plays all 60000 courses with the one strategy, so 3 iterations count 180000
  // waves.
  const double waves = static_cast<double>(bench.iterations() * courses.Count);
  bench.counters["waves_per_s"] = benchmark::Counter(waves, benchmark::Counter::kIsRate);
  // The same rate split over the threads: with perfect scaling it stays level from 1 thread to 15,
  // and a fall shows what is lost.
  bench.counters["per_thread"] = benchmark::Counter(waves / threads, benchmark::Counter::kIsRate);
}
// The rates need wall time: CPU time is by default the main thread's alone, which says little
// about work done in worker threads.
BENCHMARK(BM_LabSweep)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(15)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A family's twelve members on 5000 courses, as `sweep` plays them: as many waves as
// BM_LabSweep plays of one strategy, so that the two rates and their scaling compare.
void BM_LabFamilySweep(benchmark::State& bench) {
  std::vector<Strategy> strategies;
  for (const Member& m : ParseFamily("vary B in 100, 200, 300\nvary C in 2..5\n"
                                     "round 1: Banka $B, Automobilka $B, Pivovar $B\n"
                                     "round 2+: follow-accepted\nthen: cheapest $C")
                             .Members()) {
    strategies.push_back(m.Rules);
  }
  const auto threads = static_cast<unsigned>(bench.range(0));
  const CourseSet courses = RandomCourses(5000, 9);
  SweepOptions options;
  options.Threads = threads;
  options.Members = true;
  for (auto _ : bench) {
    const SweepResult sweep = RunSweep(strategies, courses, options);
    benchmark::DoNotOptimize(sweep.Played);
  }
  // Three values of B times four of C give 12 strategies, so an iteration plays 12 * 5000 = 60000
  // waves; without strategies.size() the rate would come out 12 times too low.
  const double waves = static_cast<double>(bench.iterations() * courses.Count * strategies.size());
  bench.counters["waves_per_s"] = benchmark::Counter(waves, benchmark::Counter::kIsRate);
  bench.counters["per_thread"] = benchmark::Counter(waves / threads, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LabFamilySweep)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(15)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The README example over every clock time of the day, as `run` prints it: how much of the run
// comes after the last worker has played its last course (the tail), as a share of the whole.
void BM_LabEveryClockTail(benchmark::State& bench) {
  const std::vector<Strategy> strategies = {
      ParseStrategy("name: three blocks, then follow\n"
                    "round 1: Banka 300, Automobilka 300, Pivovar 300\n"
                    "round 2+: follow-accepted\nthen: most-shares-per-point")};
  const CourseSet courses = EveryClock();
  double tail = 0;
  double whole = 0;
  for (auto _ : bench) {
    const auto start = std::chrono::steady_clock::now();
    SweepResult sweep = RunSweep(strategies, courses);
    const RunInfo run{courses, sweep.Played, sweep.Interrupted, 5000, {}};
    // The strategy's tally is handed over by move, so sweep.Tally.Strategies[0] must not be read
    // after this; Pairs and WorkersEnded are not moved and are still used below.
    std::vector<Played> played = {
        {strategies[0].Name, "", Summarise(std::move(sweep.Tally.Strategies[0]), false, 5000)}};
    std::ostringstream text;
    PrintSummary(text, played[0], run, 20);
    std::ostringstream json;
    JsonReport report(json, courses, false);
    report.Finish(played, sweep.Tally.Pairs, run);
    benchmark::DoNotOptimize(text.str().size() + json.str().size());
    const auto end = std::chrono::steady_clock::now();
    // Spans what RunSweep does after its workers ended plus the summary and both reports. Both
    // time points have to come from steady_clock to be subtracted.
    tail += std::chrono::duration<double>(end - sweep.WorkersEnded).count();
    whole += std::chrono::duration<double>(end - start).count();
  }
  bench.counters["tail_s"] = tail / static_cast<double>(bench.iterations());
  bench.counters["tail_share"] = tail / whole;
}
// Iterations(1) keeps the library from repeating a whole day's sweep to steady its figure.
BENCHMARK(BM_LabEveryClockTail)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace veloran::lab
