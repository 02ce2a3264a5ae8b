#include "lab/sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "lab/report.h"
#include "lab/search.h"
#include "lab/stats.h"

namespace veloran::lab {
namespace {

const char* const kStrategies[] = {
    "round 1: Banka 300, Automobilka 300, Pivovar 300",
    "every round: cheapest 3 accepted",
    "round 1: Sklarny 50%\nround 2+: follow-accepted\nthen: most-shares-per-point",
};

struct Reports {
  std::string Json;
  std::string Csv;
};

Reports Sweep(const CourseSet& courses, unsigned threads) {
  std::vector<Strategy> strategies;
  for (const char* text : kStrategies) strategies.push_back(ParseStrategy(text));
  const SweepResult sweep = RunSweep(strategies, courses, threads);
  EXPECT_EQ(sweep.Played, courses.Count);
  EXPECT_FALSE(sweep.Interrupted);
  std::vector<Played> played;
  for (std::size_t i = 0; i < strategies.size(); ++i) {
    played.push_back({"s" + std::to_string(i), kStrategies[i], Summarise(sweep.Runs[i], 3000)});
  }
  std::vector<std::vector<PairScore>> beats(played.size(), std::vector<PairScore>(played.size()));
  for (std::size_t i = 0; i < played.size(); ++i) {
    for (std::size_t j = 0; j < played.size(); ++j) {
      beats[i][j] = ComparePair(sweep.Runs[i], sweep.Runs[j]);
    }
  }
  std::ostringstream csv;
  WriteCsv(csv, played, sweep, courses);
  return {JsonReport(played, beats, courses, sweep, 3000), csv.str()};
}

TEST(LabSweep, TheThreadCountChangesNothing) {
  for (const CourseSet& courses : {RandomCourses(1500, 5), EveryClock(1000)}) {
    const Reports one = Sweep(courses, 1);
    const Reports many = Sweep(courses, 5);
    EXPECT_EQ(one.Json, many.Json);
    EXPECT_EQ(one.Csv, many.Csv);
  }
}

TEST(LabSweep, StoppingKeepsWhatWasPlayed) {
  std::atomic<bool> stop{false};
  const SweepResult sweep = RunSweep(
      {ParseStrategy("round 1: Banka 300")}, EveryClock(), 2,
      [&](std::uint64_t, std::uint64_t) { stop = true; }, &stop);
  EXPECT_TRUE(sweep.Interrupted);
  EXPECT_LT(sweep.Played, kClockTimes);
  const auto played = static_cast<std::uint64_t>(
      std::count_if(sweep.Runs[0].Records.begin(), sweep.Runs[0].Records.end(),
                    [](const WaveRecord& r) { return r.Rounds != 0; }));
  EXPECT_EQ(played, sweep.Played);
  EXPECT_EQ(Summarise(sweep.Runs[0]).Waves, sweep.Played);
}

TEST(LabCourses, EveryClockTimeIsItsOwnSeed) {
  const CourseSet day = EveryClock();
  EXPECT_EQ(day.Count, 8640000u);
  EXPECT_EQ(ClockText(CourseClock(day, 0)), "00:00:00.00");
  EXPECT_EQ(ClockText(CourseClock(day, day.Count - 1)), "23:59:59.99");
  const std::uint64_t k = 14 * 360000 + 5 * 6000 + 30 * 100 + 25;
  EXPECT_EQ(ClockText(CourseClock(day, k)), "14:05:30.25");
  EXPECT_EQ(CourseSeed(day, k), 504958469u);
  // The seed gives the clock time back, so no two clock times share a seed.
  std::uint64_t mismatches = 0;
  for (std::uint64_t i = 0; i < day.Count; ++i) {
    const std::uint32_t seed = CourseSeed(day, i);
    const std::uint32_t secondsPart = seed >> 16;   // seconds x 256 + hundredths
    const std::uint32_t hoursPart = seed & 0xffff;  // hours x 256 + minutes
    const std::uint64_t back = (hoursPart >> 8) * 360000ULL + (hoursPart & 0xff) * 6000ULL +
                               (secondsPart >> 8) * 100ULL + (secondsPart & 0xff);
    if (back != i) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0u);
}

TEST(LabCourses, ARandomSampleIsDrawnFromTheClockAgainAndAgain) {
  const CourseSet a = RandomCourses(500, 11);
  const CourseSet b = RandomCourses(500, 12);
  int same = 0;
  for (std::uint64_t k = 0; k < a.Count; ++k) {
    EXPECT_EQ(CourseSeed(a, k), CourseSeed(RandomCourses(500, 11), k));
    const TimeOfDay t = CourseClock(a, k);
    Random r;
    SeedFromClock(r, t);
    EXPECT_EQ(r.RandomSeed, CourseSeed(a, k));
    if (CourseSeed(a, k) == CourseSeed(b, k)) ++same;
  }
  EXPECT_LT(same, 3);
  EXPECT_EQ(CourseSeed(StandardCourse(), 0), StandardSeed);
}

TEST(LabStats, FiguresOverThePlayedCourses) {
  StrategyRun run;
  for (int v = 100; v >= 1; --v) {
    run.Records.push_back({v, 2.0 * v, static_cast<std::uint8_t>(v % 2 ? 4 : 5),
                           static_cast<std::uint8_t>(v == 7 ? 2 : 1)});
  }
  run.Records.insert(run.Records.begin() + 50, WaveRecord{100000, 1e9, 0, 0});  // not played
  run.Records.push_back({100, 200, 5, 1});  // a second best, later in course order
  const Summary f = Summarise(run, 90);
  EXPECT_EQ(f.Waves, 101u);
  const std::array<std::int32_t, 7> percentiles = {2, 6, 26, 51, 76, 96, 100};
  EXPECT_EQ(f.PointsPercentile, percentiles);
  EXPECT_EQ(f.CrownsPercentile[3], 102.0);
  EXPECT_EQ(f.Best.Points, 100);
  EXPECT_EQ(f.Best.Course, 0u);
  EXPECT_EQ(f.Worst.Points, 1);
  EXPECT_EQ(f.Worst.Course, 100u);
  EXPECT_NEAR(f.MeanPoints, (5050.0 + 100) / 101, 1e-9);
  EXPECT_NEAR(*f.Above, 11.0 / 101, 1e-12);
  EXPECT_EQ(f.Rounds.at(4), 50u);
  EXPECT_EQ(f.Rounds.at(5), 51u);
  EXPECT_EQ(f.Ends[2], 1u);
  EXPECT_EQ(f.Values.at(100), 2u);

  const std::vector<Bin> bins = Histogram(f.Values, 4, 1, 100);
  ASSERT_EQ(bins.size(), 4u);
  EXPECT_EQ(bins[0].From, 1);
  EXPECT_EQ(bins[0].To, 25);
  EXPECT_EQ(bins[0].Waves, 25u);
  EXPECT_EQ(bins[3].To, 100);
  EXPECT_EQ(bins[3].Waves, 26u);

  StrategyRun other = run;
  for (WaveRecord& r : other.Records) r.Points = 50;
  const PairScore s = ComparePair(run, other);
  EXPECT_EQ(s.Wins, 51u);
  EXPECT_EQ(s.Ties, 1u);
  EXPECT_EQ(s.Losses, 49u);
}

TEST(LabSearch, ReproducibleForAnyThreadCount) {
  SearchOptions options;
  options.Evaluations = 1200;
  options.Seed = 3;
  options.Threads = 1;
  const SearchResult one = SearchBest(options);
  options.Threads = 4;
  const SearchResult four = SearchBest(options);
  EXPECT_EQ(FormatStrategy(one.Best), FormatStrategy(four.Best));
  EXPECT_EQ(one.Points, four.Points);
  EXPECT_EQ(one.Evaluations, four.Evaluations);
  EXPECT_GE(one.Points, one.Start);
  EXPECT_GT(one.Points, 1000);  // far above ordering nothing, or 1000 points lying idle
  // The printed strategy plays to the value reported.
  GameState g;
  EXPECT_EQ(PlayWave(ParseStrategy(FormatStrategy(one.Best)), StandardSeed, g).Record.Points,
            one.Points);
}

}  // namespace
}  // namespace veloran::lab
