#include "lab/intervals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <mutex>

#include "lab/stats.h"
#include "lab/sweep.h"

namespace veloran::lab {
namespace {

TEST(LabIntervals, KnownValues) {
  const Interval none = ShareInterval(0, 10);  // Wilson: 0 to 0.2775
  EXPECT_EQ(none.Low, 0);
  EXPECT_NEAR(none.High, 0.2775, 1e-4);
  const Interval half = ShareInterval(5, 10);
  EXPECT_NEAR(half.Low, 0.2366, 1e-4);
  EXPECT_NEAR(half.High, 0.7634, 1e-4);
  // The median of 100 values lies between the 40th and the 61st at 95 % or more.
  const PercentileRanks median = RanksOfPercentile(100, 50);
  EXPECT_EQ(median.Rank, 50u);
  EXPECT_EQ(median.Low, 40u);
  EXPECT_EQ(median.High, 61u);
  const PercentileRanks tiny = RanksOfPercentile(10, 1);  // too few values to bound it below
  EXPECT_EQ(tiny.Rank, 1u);
  EXPECT_EQ(tiny.Low, 1u);
  EXPECT_EQ(tiny.High, 2u);
  // Above the median the bounds mirror those below it.
  const PercentileRanks five = RanksOfPercentile(1000, 5);
  const PercentileRanks ninetyFive = RanksOfPercentile(1000, 95);
  EXPECT_EQ(ninetyFive.Rank, 950u);
  EXPECT_EQ(ninetyFive.Low, 1001 - five.High);
  EXPECT_EQ(ninetyFive.High, 1001 - five.Low);
  EXPECT_LT(five.Low, five.Rank);
  EXPECT_GT(five.High, five.Rank);
  // The normal approximation takes over where the sum would be long, without a jump.
  const PercentileRanks summed = RanksOfPercentile(4000, 50);
  const PercentileRanks normal = RanksOfPercentile(4004, 50);
  EXPECT_NEAR(static_cast<double>(summed.Low), static_cast<double>(normal.Low) - 2, 1.5);
  EXPECT_NEAR(static_cast<double>(summed.High), static_cast<double>(normal.High) - 2, 1.5);
  EXPECT_NEAR(SignTest(10, 0), 2 * std::pow(0.5, 10), 1e-12);
  EXPECT_EQ(SignTest(5, 5), 1);
  EXPECT_EQ(SignTest(0, 0), 1);
  EXPECT_NEAR(SignTest(2000, 2100), SignTest(2100, 2000), 1e-12);
  EXPECT_NEAR(SignTest(2010, 1990), 0.7644, 2e-3);  // normal, beside the exact 0.7644
  const Interval mean = MeanInterval(10, 3, 101);
  EXPECT_NEAR(mean.High - 10, kZ95 * 3 * std::sqrt(101.0 / 100) / std::sqrt(101.0), 1e-12);
}

// Every course's outcome of one strategy, as the sweep hands them to a writer.
struct Outcomes : CourseWriter {
  void Format(std::string&, std::uint64_t k, const std::vector<WaveOutcome>& outcomes,
              const std::vector<std::vector<RoundRecord>>&) const override {
    const std::lock_guard lock(mutex);
    Seen[k] = outcomes[0];
  }
  void Write(const std::string&) override {}
  mutable std::mutex mutex;
  mutable std::vector<WaveOutcome> Seen;
};

// Samples of a population whose figures are known: the 95 % intervals of 100 samples of 5000
// distinct courses must hold the population's figure about 95 times.
TEST(LabIntervals, CoverTheTrueFigureAboutNineteenTimesInTwenty) {
  const std::uint64_t population = 200000;
  const CourseSet courses = RandomCourses(population, 77);
  Outcomes outcomes;
  outcomes.Seen.resize(population);
  SweepOptions options;
  options.Writers = {&outcomes};
  const Strategy strategy = ParseStrategy(
      "round 1: Banka 300, Automobilka 300, Pivovar 300\nround 2+: follow-accepted\n"
      "then: most-shares-per-point");
  SweepResult all = RunSweep({strategy}, courses, options);
  const Summary truth = Summarise(all.Tally.Strategies[0], false, 5000);

  const std::uint64_t n = 5000;
  const int samples = 100;
  std::array<int, kPercentiles.size()> pointsHeld{};
  std::array<int, kPercentiles.size()> kcsHeld{};
  int meanHeld = 0;
  int kcsMeanHeld = 0;
  int aboveHeld = 0;
  const auto holds = [](const Figure& f, double value) {
    return f.Range->Low <= value && value <= f.Range->High;
  };
  for (int seed = 1; seed <= samples; ++seed) {
    const Permutation draw(population, static_cast<std::uint64_t>(seed));
    StrategyTally tally;
    for (std::uint64_t j = 0; j < n; ++j) tally.Add(j, outcomes.Seen[draw(j)]);
    const Summary f = Summarise(std::move(tally), true, 5000);
    meanHeld += holds(f.MeanPoints, truth.MeanPoints.Value);
    kcsMeanHeld += holds(f.MeanCrowns, truth.MeanCrowns.Value);
    aboveHeld += holds(*f.Above, truth.Above->Value);
    for (std::size_t i = 0; i < kPercentiles.size(); ++i) {
      pointsHeld[i] += holds(f.PointsPercentile[i], truth.PointsPercentile[i].Value);
      kcsHeld[i] += holds(f.CrownsPercentile[i], truth.CrownsPercentile[i].Value);
    }
  }
  // 95 of 100 give or take the binomial's spread (2.2), and no fewer than 88. The points are
  // whole numbers, which ties many values, so their percentiles cover more often.
  const auto about95 = [](int held) { return held >= 88 && held <= 100; };
  EXPECT_PRED1(about95, meanHeld);
  EXPECT_PRED1(about95, kcsMeanHeld);
  EXPECT_PRED1(about95, aboveHeld);
  for (std::size_t i = 0; i < kPercentiles.size(); ++i) {
    EXPECT_PRED1(about95, pointsHeld[i]) << "percentile " << kPercentiles[i];
    EXPECT_PRED1(about95, kcsHeld[i]) << "percentile " << kPercentiles[i];
  }
  std::cout << "held of " << samples << ": mean " << meanHeld << ", Kcs mean " << kcsMeanHeld
            << ", above " << aboveHeld << "; percentiles (points/Kcs)";
  for (std::size_t i = 0; i < kPercentiles.size(); ++i) {
    std::cout << ' ' << kPercentiles[i] << ": " << pointsHeld[i] << "/" << kcsHeld[i];
  }
  std::cout << '\n';
}

}  // namespace
}  // namespace veloran::lab
