#include "lab/stats.h"

#include <algorithm>
#include <cmath>

namespace veloran::lab {

namespace {

// The nearest-rank percentile of sorted values: the smallest value with at least p per cent
// of the values at or below it.
template <typename T>
T Percentile(const std::vector<T>& sorted, int p) {
  const auto n = static_cast<std::uint64_t>(sorted.size());
  std::uint64_t rank = (n * static_cast<std::uint64_t>(p) + 99) / 100;
  rank = std::clamp<std::uint64_t>(rank, 1, n);
  return sorted[rank - 1];
}

}  // namespace

Summary Summarise(const StrategyRun& run, std::optional<std::int32_t> above) {
  Summary sum;
  sum.Tally = run.Tally;
  std::vector<std::int32_t> points;
  std::vector<double> crowns;
  points.reserve(run.Records.size());
  crowns.reserve(run.Records.size());
  std::int64_t pointsSum = 0;
  double crownsSum = 0;
  std::uint64_t aboveCount = 0;
  for (std::uint64_t k = 0; k < run.Records.size(); ++k) {
    const WaveRecord& r = run.Records[k];
    if (r.Rounds == 0) continue;
    if (sum.Waves == 0 || r.Points > sum.Best.Points) sum.Best = {r.Points, r.Crowns, k};
    if (sum.Waves == 0 || r.Points < sum.Worst.Points) sum.Worst = {r.Points, r.Crowns, k};
    ++sum.Waves;
    points.push_back(r.Points);
    crowns.push_back(r.Crowns);
    pointsSum += r.Points;
    crownsSum += r.Crowns;
    if (above && r.Points > *above) ++aboveCount;
    ++sum.Rounds[r.Rounds];
    ++sum.Ends[std::min<std::size_t>(r.End, WaveSharesExhausted)];
    ++sum.Values[r.Points];
  }
  if (sum.Waves == 0) return sum;
  const auto n = static_cast<double>(sum.Waves);
  sum.MeanPoints = static_cast<double>(pointsSum) / n;
  sum.MeanCrowns = crownsSum / n;
  double pointsSquares = 0;
  double crownsSquares = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    pointsSquares += (points[i] - sum.MeanPoints) * (points[i] - sum.MeanPoints);
    crownsSquares += (crowns[i] - sum.MeanCrowns) * (crowns[i] - sum.MeanCrowns);
  }
  sum.SdPoints = std::sqrt(pointsSquares / n);
  sum.SdCrowns = std::sqrt(crownsSquares / n);
  std::sort(points.begin(), points.end());
  std::sort(crowns.begin(), crowns.end());
  for (std::size_t i = 0; i < kPercentiles.size(); ++i) {
    sum.PointsPercentile[i] = Percentile(points, kPercentiles[i]);
    sum.CrownsPercentile[i] = Percentile(crowns, kPercentiles[i]);
  }
  if (above) sum.Above = static_cast<double>(aboveCount) / n;
  return sum;
}

PairScore ComparePair(const StrategyRun& a, const StrategyRun& b) {
  PairScore score;
  for (std::size_t k = 0; k < a.Records.size() && k < b.Records.size(); ++k) {
    const WaveRecord& x = a.Records[k];
    const WaveRecord& y = b.Records[k];
    if (x.Rounds == 0 || y.Rounds == 0) continue;
    if (x.Points > y.Points) {
      ++score.Wins;
    } else if (x.Points < y.Points) {
      ++score.Losses;
    } else {
      ++score.Ties;
    }
  }
  return score;
}

std::vector<Bin> Histogram(const std::map<std::int32_t, std::uint64_t>& values, int bins,
                           std::int32_t low, std::int32_t high) {
  if (values.empty() || bins < 1) return {};
  const std::int64_t span = static_cast<std::int64_t>(high) - low + 1;
  const std::int64_t width = std::max<std::int64_t>(1, (span + bins - 1) / bins);
  const auto count = static_cast<std::size_t>((span + width - 1) / width);
  std::vector<Bin> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    out[i].From = static_cast<std::int32_t>(low + static_cast<std::int64_t>(i) * width);
    out[i].To = static_cast<std::int32_t>(std::min<std::int64_t>(high, out[i].From + width - 1));
  }
  for (const auto& [value, waves] : values) {
    if (value < low || value > high) continue;
    out[static_cast<std::size_t>((value - low) / width)].Waves += waves;
  }
  return out;
}

}  // namespace veloran::lab
