#include "market/normalise_price.h"

#include <array>
#include <cstdint>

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

int CandidateCount(std::int32_t wholePrice) {
  if (wholePrice >= 0 && wholePrice <= 300) return 3;
  if (wholePrice >= 301 && wholePrice <= 400) return 5;
  if (wholePrice >= 401 && wholePrice <= 500) return 7;
  if (wholePrice >= 501 && wholePrice <= 1000) return 10;
  return kMostCandidates;
}

VELORAN_REAL6_CLONES void Normalise(Real6& price, Real6& blockShares, Real6& blockPoints) {
  // Locals, so that the best block is kept in registers and chosen without a branch: which
  // candidate wins is hard to predict. The callers never pass the same value twice.
  const Real6 p = price;
  Real6 bestError = kStartError;
  Real6 bestPoints = blockPoints;
  Real6 bestShares = blockShares;
  // The winner's quotient is the new price: the same division, so it is not done again.
  Real6 bestPrice = kZero;
  bool found = false;
  const int n = CandidateCount(TruncToInt(p));
  // Every candidate divides by the price: its reciprocal is worked out once.
  const Real6Divisor byPrice(p);
  // The share counts only grow with the block. Through 90 blocks most counts stay for ten
  // blocks or more, and each new count's reciprocal is worked out once too; through a few,
  // nearly every count is new and a plain division is cheaper.
  const bool reuseShares = n == kMostCandidates;
  Real6 lastShares = kZero;
  Real6Divisor byShares(kHalf);
  for (int i = 1; i <= n; ++i) {
    const Real6 t = kBlockPoints[i];
    const Real6 q = IntPart(byPrice.Divide(t) + kHalf);
    if (q > kZero) {
      Real6 share;
      if (reuseShares) {
        if (q != lastShares) {
          byShares = Real6Divisor(q);
          lastShares = q;
        }
        share = byShares.Divide(t);
      } else {
        share = t / q;
      }
      const Real6 error = Abs(share - p);
      // Only a strictly smaller error wins, so ties go to the smaller block.
      const bool better = error < bestError;
      bestError = better ? error : bestError;
      bestPoints = better ? t : bestPoints;
      bestShares = better ? q : bestShares;
      bestPrice = better ? share : bestPrice;
      found = found || better;
    }
  }
  blockPoints = bestPoints;
  blockShares = bestShares;
  price = found ? bestPrice : blockPoints / blockShares;
}

}  // namespace

void NormalisePrice(Real6& price, Real6& blockShares, Real6& blockPoints) {
  Normalise(price, blockShares, blockPoints);
}

}  // namespace veloran
