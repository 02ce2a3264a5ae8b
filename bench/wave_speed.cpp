// The wave benchmark for builds without Google Benchmark, the web page's WebAssembly first:
// waves of many seeds on the model and on the double yardstick in turn, several times over, and
// the ratio of their times. node tests/web/wave_speed.mjs builds it into the web build and runs
// it; natively bench/wave_bench.cpp measures the same.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/waves.h"

int main() {
  using veloran::kManySeeds;
  using veloran::ManySeed;
  using Clock = std::chrono::steady_clock;
  const auto microseconds = [](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
  };
  constexpr int kRepeats = 9;
  Clock::duration model{};
  Clock::duration yardstick{};
  std::vector<double> ratios;
  long rounds = 0;
  long yardstickRounds = 0;
  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kManySeeds; ++i) rounds += veloran::ModelWave(ManySeed(i));
    const auto t1 = Clock::now();
    for (int i = 0; i < kManySeeds; ++i) yardstickRounds += veloran::DoubleWave(ManySeed(i));
    const auto t2 = Clock::now();
    model += t1 - t0;
    yardstick += t2 - t1;
    ratios.push_back(microseconds(t1 - t0) / microseconds(t2 - t1));
  }
  std::sort(ratios.begin(), ratios.end());
  const double waves = static_cast<double>(kRepeats) * kManySeeds;
  std::printf(
      "%d waves of different seeds, %d times: model %.2f us a wave, double %.2f us a wave, "
      "ratio %.3f (median of the runs %.3f), %.2f rounds a wave (double %.2f)\n",
      kManySeeds, kRepeats, microseconds(model) / waves, microseconds(yardstick) / waves,
      microseconds(model) / microseconds(yardstick), ratios[ratios.size() / 2],
      static_cast<double>(rounds) / waves, static_cast<double>(yardstickRounds) / waves);
  return 0;
}
