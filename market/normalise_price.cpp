#include "market/normalise_price.h"

#include <cstdint>

namespace veloran {

namespace {

constexpr Real6 kHalf = Real6::FromDecimal("0.5");
constexpr Real6 kStartError = FromInt(100);
constexpr Real6 kZero = FromInt(0);

int CandidateCount(std::int32_t wholePrice) {
  if (wholePrice >= 0 && wholePrice <= 300) return 3;
  if (wholePrice >= 301 && wholePrice <= 400) return 5;
  if (wholePrice >= 401 && wholePrice <= 500) return 7;
  if (wholePrice >= 501 && wholePrice <= 1000) return 10;
  return 90;
}

}  // namespace

void NormalisePrice(Real6& price, Real6& blockShares, Real6& blockPoints) {
  // Locals, so that the best block is kept in registers and chosen without a branch: which
  // candidate wins is hard to predict. The callers never pass the same value twice.
  const Real6 p = price;
  Real6 bestError = kStartError;
  Real6 bestPoints = blockPoints;
  Real6 bestShares = blockShares;
  const int n = CandidateCount(TruncToInt(p));
  for (int i = 1; i <= n; ++i) {
    const Real6 t = FromInt(100 * i);
    const Real6 q = IntPart((t / p) + kHalf);
    if (q > kZero) {
      const Real6 error = Abs((t / q) - p);
      // Only a strictly smaller error wins, so ties go to the smaller block.
      const bool better = error < bestError;
      bestError = better ? error : bestError;
      bestPoints = better ? t : bestPoints;
      bestShares = better ? q : bestShares;
    }
  }
  blockPoints = bestPoints;
  blockShares = bestShares;
  price = blockPoints / blockShares;
}

}  // namespace veloran
