#include "market/normalise_price.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/real6_double.h"

namespace veloran {

namespace {

constexpr Real6 kHalf = Real6::FromDecimal("0.5");
constexpr Real6 kStartError = FromInt(100);
constexpr Real6 kZero = FromInt(0);

constexpr int kMostCandidates = 90;

// The candidate blocks 100 x i, built once rather than in every round.
constexpr std::array<Real6, kMostCandidates + 1> kBlockPoints = [] {
  std::array<Real6, kMostCandidates + 1> points{};
  for (int i = 1; i <= kMostCandidates; ++i) points[i] = FromInt(100 * i);
  return points;
}();
// The same, for the searches in double.
constexpr std::array<double, kMostCandidates + 1> kBlockPointsInDouble = [] {
  std::array<double, kMostCandidates + 1> points{};
  for (int i = 1; i <= kMostCandidates; ++i) points[i] = ToDouble(kBlockPoints[i]);
  return points;
}();

// The share price of a block of up to ten hundreds over a small count of shares, the
// commonest quotients of the search (a price of 100 to 1000 buys one to ten shares a block),
// worked out once by the division itself.
constexpr int kMostTabledShares = 32;
constexpr std::array<std::array<double, kMostTabledShares + 1>, 11> kSharePrices = [] {
  std::array<std::array<double, kMostTabledShares + 1>, 11> prices{};
  for (int i = 1; i <= 10; ++i) {
    for (int c = 1; c <= kMostTabledShares; ++c) {
      prices[i][c] = ToDouble(kBlockPoints[i] / FromInt(c));
    }
  }
  return prices;
}();

int CandidateCount(std::int32_t wholePrice) {
  if (wholePrice >= 0 && wholePrice <= 300) return 3;
  if (wholePrice >= 301 && wholePrice <= 400) return 5;
  if (wholePrice >= 401 && wholePrice <= 500) return 7;
  if (wholePrice >= 501 && wholePrice <= 1000) return 10;
  return kMostCandidates;
}

// The whole shares that a block of t points buys at the price, the nearest count.
[[gnu::always_inline]] inline Real6 ShareCount(const Real6Divisor& byPrice, Real6 t) {
  return IntPartPlusHalf(byPrice.Divide(t));
}

// The best block so far: the first with the smallest error, if any comes within 100 points.
// Kept in registers and chosen without a branch: which candidate wins is hard to predict.
struct BestBlock {
  Real6 Error = kStartError;
  Real6 Points;
  Real6 Shares;
  // The winner's quotient is the new price: the same division, so it is not done again.
  Real6 Price = kZero;
  bool Found = false;

  [[gnu::always_inline]] void Offer(Real6 price, Real6 points, Real6 shares, Real6 quotient) {
    const Real6 error = Abs(quotient - price);
    // Only a strictly smaller error wins, so ties go to the smaller block.
    const bool better = error < Error;
    Error = better ? error : Error;
    Points = better ? points : Points;
    Shares = better ? shares : Shares;
    Price = better ? quotient : Price;
    Found = Found || better;
  }
};

// Each block in turn. With up to ten blocks nearly every count is new, and a plain division
// is cheaper than a reciprocal.
[[gnu::always_inline]] inline void TryEveryBlock(Real6 p, const Real6Divisor& byPrice, int n,
                                                 BestBlock& best) {
  for (int i = 1; i <= n; ++i) {
    const Real6 t = kBlockPoints[i];
    const Real6 q = ShareCount(byPrice, t);
    if (q > kZero) best.Offer(p, t, q, t / q);
  }
}

// TryEveryBlock, every operation the same, carried out in double (core/real6_double.h).
// Returns false, with best untouched, when any operation leaves a doubt.
[[gnu::always_inline]] inline bool TryEveryBlockInDouble(Real6 price, int n, BestBlock& best) {
  static constexpr double kHalfD = ToDouble(kHalf);
  Real6InDouble d;
  const double p = d.Load(price);
  const double byPrice = 1 / p;
  double bestError = ToDouble(best.Error);
  double bestPrice = 0;
  int bestBlock = 0;
  std::int32_t bestCount = 0;
  for (int i = 1; i <= n; ++i) {
    const double t = kBlockPointsInDouble[i];
    // ShareCount: the whole part of t / p + 1/2, both steps rounded as Real6 rounds them.
    const std::int32_t count = d.TruncUnrounded(d.Checked(t * byPrice) + kHalfD);
    if (count > 0) {
      const double quotient = i <= 10 && count <= kMostTabledShares
                                  ? kSharePrices[i][count]
                                  : d.Div(t, static_cast<double>(count));
      const double error = std::fabs(d.Sub(quotient, p));
      // As in Offer: a strictly smaller error wins, chosen without a branch.
      const bool better = error < bestError;
      bestError = better ? error : bestError;
      bestPrice = better ? quotient : bestPrice;
      bestBlock = better ? i : bestBlock;
      bestCount = better ? count : bestCount;
    }
  }
  if (d.Doubtful()) return false;
  if (bestBlock > 0) {
    best.Error = FromDouble(bestError);
    best.Points = kBlockPoints[bestBlock];
    best.Shares = FromInt(bestCount);
    best.Price = FromDouble(bestPrice);
    best.Found = true;
  }
  return true;
}

// Ninety blocks, for a price above 1000 (so at most 9 shares a block, and the count stays
// the same for ten blocks or more). Most of the work is known from whole-number bounds,
// with the whole price W <= p < W + 1:
// - Counts never fall as the block grows. One that cannot reach c + 1 after a count of c is
//   c again: block 100 i at a price of W or more buys under c + 1/2 shares before rounding
//   when 200 i < (2c + 1) W, short by at least 1/(2W), far more than two roundings of a
//   number below 10 can add.
// - Within a run of one count c the share 100 i / c rises with the block, so the error
//   falls until the share passes the price and rises after it. A block whose next block's
//   share is still at most W (100 (i + 1) <= c W), or whose previous block's share is
//   already at least W + 1, has a neighbour with a strictly smaller error: shares in a run
//   lie more than 11 apart, far beyond a rounding step. It is never the first best, and it
//   is passed over without dividing.
[[gnu::always_inline]] inline void TryManyBlocks(Real6 p, const Real6Divisor& byPrice,
                                                 std::int32_t wholePrice, BestBlock& best) {
  const std::int64_t w = wholePrice;
  const auto countOf = [&](int i, std::int64_t before) __attribute__((always_inline)) {
    if (std::int64_t{200} * i < (2 * before + 1) * w) return before;
    return std::int64_t{TruncToInt(ShareCount(byPrice, kBlockPoints[i]))};
  };
  // Each new count's reciprocal is worked out once.
  std::int64_t divisorCount = 0;
  Real6Divisor byShares(kHalf);
  std::int64_t previous = 0;
  std::int64_t count = countOf(1, 0);
  for (int i = 1; i <= kMostCandidates; ++i) {
    const std::int64_t next = i < kMostCandidates ? countOf(i + 1, count) : 0;
    const bool laterIsNearer = next == count && std::int64_t{100} * (i + 1) <= count * w;
    const bool earlierIsNearer =
        previous == count && std::int64_t{100} * (i - 1) >= count * (w + 1);
    if (count > 0 && !laterIsNearer && !earlierIsNearer) {
      const Real6 shares = FromInt(static_cast<std::int32_t>(count));
      if (count != divisorCount) {
        byShares = Real6Divisor(shares);
        divisorCount = count;
      }
      const Real6 t = kBlockPoints[i];
      best.Offer(p, t, shares, byShares.Divide(t));
    }
    previous = count;
    count = next;
  }
}

// TryManyBlocks, every operation the same, carried out in double (core/real6_double.h), and
// passing over runs of blocks that cannot be offered without looking at each: within a run
// of one count c whose next block is sure to have it too (200 (i + 1) < (2c + 1) W), no block
// is offered while 100 (i + 1) <= c W, nor once 100 (i - 1) >= c (W + 1), nor any when c is
// 0. Returns false, with best untouched, when any operation leaves a doubt.
[[gnu::always_inline]] inline bool TryManyBlocksInDouble(Real6 price, std::int32_t wholePrice,
                                                         BestBlock& best) {
  static constexpr double kHalfD = ToDouble(kHalf);
  Real6InDouble d;
  const double p = d.Load(price);
  const double byPrice = 1 / p;
  const std::int64_t w = wholePrice;
  const auto countOf = [&](int i, std::int64_t before) __attribute__((always_inline)) {
    if (std::int64_t{200} * i < (2 * before + 1) * w) return before;
    return std::int64_t{d.TruncUnrounded(d.Checked(kBlockPointsInDouble[i] * byPrice) + kHalfD)};
  };
  double bestError = ToDouble(best.Error);
  double bestPrice = 0;
  int bestBlock = 0;
  std::int64_t bestCount = 0;
  std::int64_t previous = 0;
  std::int64_t count = countOf(1, 0);
  for (int i = 1; i <= kMostCandidates; ++i) {
    if (previous == count) {
      // The last block the count is sure to reach unchanged, and where to go on from.
      const std::int64_t sure =
          std::min<std::int64_t>(kMostCandidates, ((2 * count + 1) * w - 1) / 200);
      std::int64_t to = i;
      if (count == 0 || std::int64_t{100} * (i - 1) >= count * (w + 1)) {
        to = sure;
      } else if (std::int64_t{100} * (i + 1) <= count * w) {
        to = std::min(sure, count * w / 100);
      }
      if (to > i) i = static_cast<int>(to);
    }
    const std::int64_t next = i < kMostCandidates ? countOf(i + 1, count) : 0;
    const bool laterIsNearer = next == count && std::int64_t{100} * (i + 1) <= count * w;
    const bool earlierIsNearer =
        previous == count && std::int64_t{100} * (i - 1) >= count * (w + 1);
    if (count > 0 && !laterIsNearer && !earlierIsNearer) {
      const double quotient = d.Div(kBlockPointsInDouble[i], static_cast<double>(count));
      const double error = std::fabs(d.Sub(quotient, p));
      // As in Offer: a strictly smaller error wins.
      if (error < bestError) {
        bestError = error;
        bestPrice = quotient;
        bestBlock = i;
        bestCount = count;
      }
    }
    previous = count;
    count = next;
  }
  if (d.Doubtful()) return false;
  if (bestBlock > 0) {
    best.Error = FromDouble(bestError);
    best.Points = kBlockPoints[bestBlock];
    best.Shares = FromInt(static_cast<std::int32_t>(bestCount));
    best.Price = FromDouble(bestPrice);
    best.Found = true;
  }
  return true;
}

VELORAN_REAL6_CLONES bool Normalise(Real6& price, Real6& blockShares, Real6& blockPoints) {
  // Locals: the callers never pass the same value twice.
  const Real6 p = price;
  BestBlock best;
  best.Points = blockPoints;
  best.Shares = blockShares;
  const std::int32_t wholePrice = TruncToInt(p);
  const int n = CandidateCount(wholePrice);
  // Every candidate of the exact searches divides by the price: its reciprocal is worked out
  // once, when one of them is needed.
  if (wholePrice > 1000) {
    if (!TryManyBlocksInDouble(p, wholePrice, best)) {
      TryManyBlocks(p, Real6Divisor(p), wholePrice, best);
    }
  } else if (!TryEveryBlockInDouble(p, n, best)) {
    // At most ten blocks; ninety only for a negative price, never one of the game's.
    TryEveryBlock(p, Real6Divisor(p), n, best);
  }
  blockPoints = best.Points;
  blockShares = best.Shares;
  price = best.Found ? best.Price : blockPoints / blockShares;
  return best.Found;
}

// Every price and block in turn.
[[gnu::always_inline]] inline void NormaliseOneAtATime(PerEnterprise<Real6>& prices,
                                                       PerEnterprise<Real6>& blockShares,
                                                       PerEnterprise<Real6>& blockPoints) {
  // Prices often repeat from one enterprise to the next (in the first round all are the base
  // price): a price found the same as the one before takes the block worked out for it, which
  // is what normalising it again would give.
  bool repeatable = false;
  Real6 before;
  for (int s = 1; s <= EnterpriseCount; ++s) {
    const Real6 price = prices[s];
    if (repeatable && price == before) {
      prices[s] = prices[s - 1];
      blockShares[s] = blockShares[s - 1];
      blockPoints[s] = blockPoints[s - 1];
      continue;
    }
    repeatable = Normalise(prices[s], blockShares[s], blockPoints[s]);
    before = price;
  }
}

#if VELORAN_FOUR_LANES
// The lanes of Real6InDoubleLanes are always inlined: the compiler's note on how a call would
// pass them on machines without AVX does not apply (it can come as late as the file's end).
#ifdef VELORAN_QUIET_PSABI
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// TryEveryBlockInDouble for four prices side by side, each of 0 up to 1001 (so at most ten
// blocks), and what Normalise then makes of the best block. A lane goes on through the
// blocks of the others, its own last passed, with a count of 0 taken as none: the same
// candidates, in the same order, as on its own. A price out of that range is left to
// Normalise on its own. Returns false, with the four untouched, when all four are, or when
// any operation leaves a doubt.
[[gnu::always_inline]] inline bool NormaliseFourInDouble(Real6* price, Real6* blockShares,
                                                         Real6* blockPoints,
                                                         std::array<bool, 4>& found) {
  using L = Real6InDoubleLanes;
  using V = L::V;
  static constexpr double kHalfD = ToDouble(kHalf);
  const V given = L::Load(price);
  const auto inRange = (given >= 0) & (given < 1001);
  if (!real6_double_detail::AnyLane(inRange)) return false;
  // A lane left to Normalise has no block to try, at a price of 1 that cannot go wrong.
  const V p = L::Select(inRange, given, L::Splat(1));
  // CandidateCount of the whole price, which double truncates as TruncToInt does.
  const V whole = L::Whole(p);
  const V last = L::Select(inRange,
                           L::Select(whole > 500, L::Splat(10),
                                     L::Select(whole > 400, L::Splat(7),
                                               L::Select(whole > 300, L::Splat(5), L::Splat(3)))),
                           L::Splat(0));
  const int most =
      static_cast<int>(std::max(std::max(last[0], last[1]), std::max(last[2], last[3])));
  Real6InDoubleLanes lanes;
  const V byPrice = 1 / p;
  V bestError = L::Splat(ToDouble(kStartError));
  V bestPrice = L::Splat(0);
  V bestBlock = L::Splat(0);
  V bestCount = L::Splat(0);
  for (int i = 1; i <= most; ++i) {
    const V t = L::Splat(kBlockPointsInDouble[i]);
    // ShareCount: the whole part of t / p + 1/2, both steps rounded as Real6 rounds them.
    const V count = lanes.TruncUnrounded(lanes.Checked<L::kPositive>(t * byPrice) + kHalfD);
    const auto live = (count > 0) & (last >= i);
    // A lane without a count divides by 1, and its quotient is passed over.
    const V quotient = lanes.Div<L::kPositive>(t, L::Select(live, count, L::Splat(1)));
    const V error = L::Abs(lanes.Sub(quotient, p));
    // As in Offer: a strictly smaller error wins.
    const auto better = live & (error < bestError);
    bestError = L::Select(better, error, bestError);
    bestPrice = L::Select(better, quotient, bestPrice);
    bestBlock = L::Select(better, L::Splat(i), bestBlock);
    bestCount = L::Select(better, count, bestCount);
  }
  if (lanes.Doubtful()) return false;
  // The best block's price, shares and points (whole numbers, exact in double) where there
  // is one; the rest are worked out one by one below.
  const auto best = bestBlock > 0;
  L::StoreWhere(best, price, bestPrice);
  L::StoreWhere(best, blockShares, bestCount);
  L::StoreWhere(best, blockPoints, bestBlock * kBlockPointsInDouble[1]);
  for (int k = 0; k < 4; ++k) {
    found[k] = best[k] != 0;
    if (found[k]) continue;
    if (inRange[k] != 0) {
      price[k] = blockPoints[k] / blockShares[k];
    } else {
      found[k] = Normalise(price[k], blockShares[k], blockPoints[k]);
    }
  }
  return true;
}

// NormaliseOneAtATime, four prices side by side where they allow it.
[[gnu::always_inline]] inline void NormaliseFourAtATime(PerEnterprise<Real6>& prices,
                                                        PerEnterprise<Real6>& blockShares,
                                                        PerEnterprise<Real6>& blockPoints) {
  std::array<Real6, EnterpriseCount>& price = prices.Values();
  std::array<Real6, EnterpriseCount>& shares = blockShares.Values();
  std::array<Real6, EnterpriseCount>& points = blockPoints.Values();
  // Prices often repeat from one enterprise to the next (in the first round all are the base
  // price): a price found the same as the one before takes the block worked out for it, which
  // is what normalising it again would give.
  bool repeatable = false;
  Real6 before;
  for (std::size_t s = 0; s < EnterpriseCount; s += 4) {
    const Real6 lastPrice = price[s + 3];
    std::array<bool, 4> found;
    if (!(repeatable && price[s] == before && price[s + 3] == before) &&
        NormaliseFourInDouble(&price[s], &shares[s], &points[s], found)) {
      repeatable = found[3];
      before = lastPrice;
      continue;
    }
    for (std::size_t k = s; k < s + 4; ++k) {
      const Real6 original = price[k];
      if (repeatable && original == before) {
        price[k] = price[k - 1];
        shares[k] = shares[k - 1];
        points[k] = points[k - 1];
        continue;
      }
      repeatable = Normalise(price[k], shares[k], points[k]);
      before = original;
    }
  }
}
#endif

#if VELORAN_FOUR_LANES
}  // namespace

// In a namespace with a name: clang takes versions in one without for unused.
namespace normalise_price_versions {

VELORAN_ONE_LANE_TARGET void NormaliseAll(PerEnterprise<Real6>& prices,
                                          PerEnterprise<Real6>& blockShares,
                                          PerEnterprise<Real6>& blockPoints) {
  NormaliseOneAtATime(prices, blockShares, blockPoints);
}
VELORAN_FOUR_LANES_TARGET void NormaliseAll(PerEnterprise<Real6>& prices,
                                            PerEnterprise<Real6>& blockShares,
                                            PerEnterprise<Real6>& blockPoints) {
  NormaliseFourAtATime(prices, blockShares, blockPoints);
}

}  // namespace normalise_price_versions

namespace {

using normalise_price_versions::NormaliseAll;
#else
void NormaliseAll(PerEnterprise<Real6>& prices, PerEnterprise<Real6>& blockShares,
                  PerEnterprise<Real6>& blockPoints) {
  NormaliseOneAtATime(prices, blockShares, blockPoints);
}
#endif

}  // namespace

void NormalisePrice(Real6& price, Real6& blockShares, Real6& blockPoints) {
  Normalise(price, blockShares, blockPoints);
}

bool NormalisePriceFound(Real6& price, Real6& blockShares, Real6& blockPoints) {
  return Normalise(price, blockShares, blockPoints);
}

void NormaliseEveryPrice(PerEnterprise<Real6>& prices, PerEnterprise<Real6>& blockShares,
                         PerEnterprise<Real6>& blockPoints) {
  NormaliseAll(prices, blockShares, blockPoints);
}

}  // namespace veloran
