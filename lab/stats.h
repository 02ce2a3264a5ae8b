// What the played courses add up to: the figures the reports print.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "lab/sweep.h"

namespace veloran::lab {

inline constexpr std::array<int, 7> kPercentiles = {1, 5, 25, 50, 75, 95, 99};

struct Extreme {
  std::int32_t Points = 0;
  double Crowns = 0;
  std::uint64_t Course = 0;  // the first course, in course order, with this value
};

struct Summary {
  std::uint64_t Waves = 0;
  double MeanPoints = 0;
  double SdPoints = 0;
  double MeanCrowns = 0;
  double SdCrowns = 0;
  std::array<std::int32_t, kPercentiles.size()> PointsPercentile{};
  std::array<double, kPercentiles.size()> CrownsPercentile{};
  Extreme Best;
  Extreme Worst;
  std::optional<double> Above;  // share of waves ending above the threshold, when asked
  std::array<RoundTally, kTrackedRounds> Tally{};
  std::map<int, std::uint64_t> Rounds;           // waves by their number of rounds
  std::array<std::uint64_t, 3> Ends{};           // did not end, points exhausted, shares exhausted
  std::map<std::int32_t, std::uint64_t> Values;  // waves by their value in points
};

// Over the courses played (Rounds not 0), in course order; the same for any thread count.
Summary Summarise(const StrategyRun& run, std::optional<std::int32_t> above = std::nullopt);

struct PairScore {
  std::uint64_t Wins = 0;  // courses on which the first ends above the second
  std::uint64_t Ties = 0;
  std::uint64_t Losses = 0;
};
PairScore ComparePair(const StrategyRun& a, const StrategyRun& b);

// Equal-width bins of whole points between the lowest and the highest value.
struct Bin {
  std::int32_t From = 0;  // inclusive
  std::int32_t To = 0;    // inclusive
  std::uint64_t Waves = 0;
};
std::vector<Bin> Histogram(const std::map<std::int32_t, std::uint64_t>& values, int bins,
                           std::int32_t low, std::int32_t high);

}  // namespace veloran::lab
