// What a tally of played courses means: the figures the reports print, with their intervals
// when the courses are a sample.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "lab/intervals.h"
#include "lab/tally.h"

namespace veloran::lab {

struct Figure {
  double Value = 0;
  std::optional<Interval> Range;  // the 95 % interval, for a sample of courses
  bool Known = true;  // false for a Kcs percentile that a stopped sweep cannot show exactly
};

struct Summary {
  std::uint64_t Waves = 0;
  bool Sample = false;  // the courses are a random sample of the day's, and the figures estimates
  Figure MeanPoints;
  double SdPoints = 0;
  Figure MeanCrowns;
  double SdCrowns = 0;
  std::array<Figure, kPercentiles.size()> PointsPercentile{};
  std::array<Figure, kPercentiles.size()> CrownsPercentile{};
  Extreme Best;
  Extreme Worst;
  std::uint64_t BestTies = 0;   // courses that end at the best value, the one named included
  std::uint64_t WorstTies = 0;  // and at the worst
  std::optional<Figure> Above;  // share of waves ending above the threshold, when asked
  std::array<RoundCounts, kTrackedRounds> Orders{};
  std::map<int, std::uint64_t> Rounds;           // waves by their number of rounds
  std::array<std::uint64_t, 3> Ends{};           // did not end, points exhausted, shares exhausted
  std::map<std::int32_t, std::uint64_t> Values;  // waves by their value in points
};

// The figures of a tally; `sample` when its courses are a random sample of the day. The tally
// goes into the summary (give a copy to keep it).
Summary Summarise(StrategyTally tally, bool sample,
                  std::optional<std::int32_t> above = std::nullopt);

// How often one strategy ends above another, course by course.
struct PairFigures {
  std::uint64_t Courses = 0;
  Figure Wins;  // share of the courses
  Figure Ties;
  double SignTestP = 1;  // the sign test of the wins against the losses
};
PairFigures ComparePair(const PairScore& score, bool sample);

// Equal-width bins of whole points between the lowest and the highest value.
struct Bin {
  std::int32_t From = 0;  // inclusive
  std::int32_t To = 0;    // inclusive
  std::uint64_t Waves = 0;
};
std::vector<Bin> Histogram(const std::map<std::int32_t, std::uint64_t>& values, int bins,
                           std::int32_t low, std::int32_t high);

}  // namespace veloran::lab
