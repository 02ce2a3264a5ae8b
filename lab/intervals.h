// 95 % intervals for the figures of a sample of courses, and the sign test of two strategies
// played on the same courses. A sample is taken as drawn from an unlimited population: for a
// sample of a large part of the day's courses the intervals are wider than they need be.
#pragma once

#include <cstdint>

namespace veloran::lab {

inline constexpr double kZ95 = 1.959963984540054;  // the standard normal's 97.5 % point

struct Interval {
  double Low = 0;
  double High = 0;
};

// The mean of n values with the given standard deviation (over the n): the normal interval.
Interval MeanInterval(double mean, double sd, std::uint64_t n);

// The Wilson score interval of a share of n.
Interval ShareInterval(std::uint64_t hits, std::uint64_t n);

// The nearest-rank percentile of n values, the smallest value with at least `percent` per cent
// of the values at or below it, and the ranks of the order statistics that bound its 95 %
// interval (from the binomial distribution of the values below the true percentile), all from
// 1 to n.
struct PercentileRanks {
  std::uint64_t Rank = 1;
  std::uint64_t Low = 1;
  std::uint64_t High = 1;
};
PercentileRanks RanksOfPercentile(std::uint64_t n, int percent);

// The two-sided sign test of wins against losses (ties left out): the chance of a split at
// least this uneven if either strategy were as likely to end above the other. 1 with no wins
// and no losses.
double SignTest(std::uint64_t wins, std::uint64_t losses);

}  // namespace veloran::lab
