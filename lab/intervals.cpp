#include "lab/intervals.h"

#include <algorithm>
#include <cmath>

namespace veloran::lab {

namespace {

// Above this n x q x (1 - q) the normal approximation of the binomial, with its continuity
// correction, is off by well under one rank; below it the binomial is summed term by term.
constexpr double kNormalFrom = 1000;

double LogPmf(std::uint64_t n, std::uint64_t k, double q) {
  const auto nn = static_cast<double>(n);
  const auto kk = static_cast<double>(k);
  return std::lgamma(nn + 1) - std::lgamma(kk + 1) - std::lgamma(nn - kk + 1) + kk * std::log(q) +
         (nn - kk) * std::log1p(-q);
}

double NormalBelow(double z) {
  return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

}  // namespace

Interval MeanInterval(double mean, double sd, std::uint64_t n) {
  if (n < 2) return {mean, mean};
  const auto nn = static_cast<double>(n);
  const double half = kZ95 * sd * std::sqrt(nn / (nn - 1)) / std::sqrt(nn);
  return {mean - half, mean + half};
}

Interval ShareInterval(std::uint64_t hits, std::uint64_t n) {
  if (n == 0) return {0, 1};
  const auto nn = static_cast<double>(n);
  const double share = static_cast<double>(hits) / nn;
  const double z2 = kZ95 * kZ95;
  const double centre = (share + z2 / (2 * nn)) / (1 + z2 / nn);
  const double half =
      kZ95 * std::sqrt(share * (1 - share) / nn + z2 / (4 * nn * nn)) / (1 + z2 / nn);
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

PercentileRanks RanksOfPercentile(std::uint64_t n, int percent) {
  PercentileRanks ranks;
  if (n == 0) return ranks;
  ranks.Rank =
      std::clamp<std::uint64_t>((n * static_cast<std::uint64_t>(percent) + 99) / 100, 1, n);
  // Above the median, the bounds are those of the mirror percentile counted from the top, so
  // that a binomial summed term by term is summed over its short side.
  if (percent > 50) {
    const PercentileRanks mirror = RanksOfPercentile(n, 100 - percent);
    ranks.Low = n + 1 - mirror.High;
    ranks.High = n + 1 - mirror.Low;
    return ranks;
  }
  const double q = percent / 100.0;
  const auto nn = static_cast<double>(n);
  const double variance = nn * q * (1 - q);
  // The interval runs from order statistic l to u, where l - 1 is the largest count with at
  // most 2.5 % of the binomial at or below it, and u - 1 the smallest with 97.5 % or more.
  std::uint64_t low = 0;
  std::uint64_t high = n;
  if (variance > kNormalFrom) {
    const double sd = std::sqrt(variance);
    const double below = std::floor(nn * q - kZ95 * sd - 0.5);
    const double above = std::ceil(nn * q + kZ95 * sd - 0.5);
    low = below < 0 ? 0 : static_cast<std::uint64_t>(below) + 1;
    high = static_cast<std::uint64_t>(std::max(0.0, above)) + 1;
  } else {
    double cumulative = 0;
    bool lowFound = false;
    for (std::uint64_t k = 0; k <= n; ++k) {
      cumulative += std::exp(LogPmf(n, k, q));
      if (!lowFound && cumulative > 0.025) {
        low = k;  // the largest count with at most 2.5 % at or below is k - 1
        lowFound = true;
      }
      if (cumulative >= 0.975) {
        high = k + 1;
        break;
      }
    }
  }
  ranks.Low = std::clamp<std::uint64_t>(low, 1, n);
  ranks.High = std::clamp<std::uint64_t>(high, 1, n);
  return ranks;
}

double SignTest(std::uint64_t wins, std::uint64_t losses) {
  const std::uint64_t m = wins + losses;
  if (m == 0) return 1;
  const std::uint64_t k = std::min(wins, losses);
  double tail = 0;
  if (static_cast<double>(m) / 4 > kNormalFrom) {
    const double z = (static_cast<double>(m) / 2 - static_cast<double>(k) - 0.5) /
                     std::sqrt(static_cast<double>(m) / 4);
    tail = NormalBelow(-z);
  } else {
    for (std::uint64_t i = 0; i <= k; ++i) tail += std::exp(LogPmf(m, i, 0.5));
  }
  return std::min(1.0, 2 * tail);
}

}  // namespace veloran::lab
