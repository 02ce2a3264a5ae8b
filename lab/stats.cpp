/*
 * Turns the raw counts of played waves into averages, spreads, percentiles and shares. The counts
 * per value in points serve as a sorted list, from which ranks, ties and shares are read before
 * the map is moved into the summary. Intervals are added only for a sample, since a full set of
 * courses leaves nothing to estimate.
 */
#include "lab/stats.h"

#include <algorithm>
#include <cmath>

namespace veloran::lab {

namespace {

// The rank-th smallest value (from 1) of a count per value.
std::int32_t ValueAtRank(const std::map<std::int32_t, std::uint64_t>& values, std::uint64_t rank) {
  // Adds up the counts in ascending order until they reach the rank. With 2 waves at 900 and 3 at
  // 1000, rank 2 gives 900 and rank 3 gives 1000. A rank past the total gives the largest value,
  // an empty map 0.
  std::uint64_t seen = 0;
  for (const auto& [value, waves] : values) {
    seen += waves;
    if (seen >= rank) return value;
  }
  return values.empty() ? 0 : values.rbegin()->first;
}

std::uint64_t CountAbove(const std::map<std::int32_t, std::uint64_t>& values,
                         std::int32_t threshold) {
  std::uint64_t n = 0;
  // upper_bound leaves out the waves exactly at the threshold.
  for (auto it = values.upper_bound(threshold); it != values.end(); ++it) n += it->second;
  return n;
}

Figure ShareFigure(std::uint64_t hits, std::uint64_t n, bool sample) {
  Figure f;
  f.Value = n == 0 ? 0 : static_cast<double>(hits) / static_cast<double>(n);
  if (sample) f.Range = ShareInterval(hits, n);
  return f;
}

}  // namespace

Summary Summarise(StrategyTally tally, bool sample, std::optional<std::int32_t> above) {
  Summary sum;
  sum.Waves = tally.Waves;
  sum.Sample = sample;
  sum.Orders = tally.Orders;
  sum.Ends = tally.Ends;
  for (std::size_t r = 0; r < tally.Rounds.size(); ++r) {
    if (tally.Rounds[r] != 0) sum.Rounds[static_cast<int>(r)] = tally.Rounds[r];
  }
  // Without waves there is nothing to divide by, and values.at below would throw.
  if (sum.Waves == 0) return sum;
  sum.Best = tally.Best;
  sum.Worst = tally.Worst;
  std::map<std::int32_t, std::uint64_t> values = tally.Values.ByValue();
  sum.BestTies = values.at(tally.Best.Points);
  sum.WorstTies = values.at(tally.Worst.Points);

  const std::uint64_t n = tally.Waves;
  const auto nd = static_cast<long double>(n);
  // Whole numbers: n x the sum of squares less the square of the sum is exact.
  const Count128 spread =
      Count128{n} * tally.PointsSquares - Count128{tally.PointsSum} * Count128{tally.PointsSum};
  sum.MeanPoints.Value = static_cast<double>(tally.PointsSum) / static_cast<double>(n);
  // The spread over n squared is the variance: the values 1 and 3 give 2 x 10 - 4 x 4 = 4, then 4
  // / 2 / 2 = 1, so a deviation of 1.
  sum.SdPoints = static_cast<double>(std::sqrt(static_cast<long double>(spread) / nd / nd));
  const long double kcsMean = static_cast<long double>(tally.KcsSum) / nd;  // units of 2^-40
  const long double kcsSquares = (std::ldexp(static_cast<long double>(tally.KcsSquares[0]), 80) +
                                  std::ldexp(static_cast<long double>(tally.KcsSquares[1]), 40) +
                                  static_cast<long double>(tally.KcsSquares[2])) /
                                 nd;  // units of 2^-80
  sum.MeanCrowns.Value = static_cast<double>(std::ldexp(kcsMean, -40));
  // Rounding can push the difference just below 0 when the values hardly vary, and its square root
  // would be NaN.
  sum.SdCrowns = static_cast<double>(
      std::ldexp(std::sqrt(std::max(0.0L, kcsSquares - kcsMean * kcsMean)), -40));
  if (sample) {
    sum.MeanPoints.Range = MeanInterval(sum.MeanPoints.Value, sum.SdPoints, n);
    sum.MeanCrowns.Range = MeanInterval(sum.MeanCrowns.Value, sum.SdCrowns, n);
  }

  for (std::size_t i = 0; i < kPercentiles.size(); ++i) {
    const PercentileRanks ranks = RanksOfPercentile(n, kPercentiles[i]);
    Figure& points = sum.PointsPercentile[i];
    points.Value = ValueAtRank(values, ranks.Rank);
    Figure& crowns = sum.CrownsPercentile[i];
    const std::optional<double> kcs = tally.Kcs.Ranked(ranks.Rank);
    crowns.Known = kcs.has_value();
    crowns.Value = kcs.value_or(0);
    if (!sample) continue;
    points.Range = Interval{static_cast<double>(ValueAtRank(values, ranks.Low)),
                            static_cast<double>(ValueAtRank(values, ranks.High))};
    const std::optional<double> low = tally.Kcs.Ranked(ranks.Low);
    const std::optional<double> high = tally.Kcs.Ranked(ranks.High);
    if (low && high) {
      crowns.Range = Interval{*low, *high};
    } else {
      // A percentile whose interval cannot be read exactly counts as unknown, even if its own
      // value was found.
      crowns.Known = false;
    }
  }
  if (above) sum.Above = ShareFigure(CountAbove(values, *above), n, sample);
  // Moved only now, because the percentiles and the share above still read the map.
  sum.Values = std::move(values);
  return sum;
}

PairFigures ComparePair(const PairScore& score, bool sample) {
  PairFigures f;
  f.Courses = score.Wins + score.Ties + score.Losses;
  f.Wins = ShareFigure(score.Wins, f.Courses, sample);
  f.Ties = ShareFigure(score.Ties, f.Courses, sample);
  f.SignTestP = SignTest(score.Wins, score.Losses);
  return f;
}

std::vector<Bin> Histogram(const std::map<std::int32_t, std::uint64_t>& values, int bins,
                           std::int32_t low, std::int32_t high) {
  if (values.empty() || bins < 1) return {};
  const std::int64_t span = static_cast<std::int64_t>(high) - low + 1;
  // Both divisions round up. For 0 to 9 in 4 bins the span is 10 and the width 3, giving 0-2, 3-5,
  // 6-8 and 9-9; for 0 to 4 the width is 2 and only 3 bins come out.
  const std::int64_t width = std::max<std::int64_t>(1, (span + bins - 1) / bins);
  const auto count = static_cast<std::size_t>((span + width - 1) / width);
  std::vector<Bin> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    out[i].From = static_cast<std::int32_t>(low + static_cast<std::int64_t>(i) * width);
    out[i].To = static_cast<std::int32_t>(std::min<std::int64_t>(high, out[i].From + width - 1));
  }
  for (const auto& [value, waves] : values) {
    // Values outside the limits are dropped, so the bins can add up to fewer waves than the map
    // holds.
    if (value < low || value > high) continue;
    out[static_cast<std::size_t>((value - low) / width)].Waves += waves;
  }
  return out;
}

}  // namespace veloran::lab
