// The price search of NormalisePrice, written once for every way of doing its arithmetic: N is
// a number policy (market/real6_arithmetic.h, market/real6_in_double.h; the benchmarks' plain
// double), and N::kLanes prices are searched side by side, each on its own. A lane goes on
// through the blocks of the others, its own last passed, and takes nothing from them.
#pragma once

#include <cstdint>

#include "core/real6.h"
#include "market/build_target.h"

namespace veloran {

namespace normalise_price_rule {

inline constexpr Real6 kZero = FromInt(0);
inline constexpr Real6 kOne = FromInt(1);
inline constexpr Real6 kHalf = Real6::FromDecimal("0.5");
inline constexpr Real6 kStartError = FromInt(100);
inline constexpr Real6 kHundred = FromInt(100);
inline constexpr Real6 kMostBlocks = FromInt(90);
// Above 1000 even the largest block, 9000 points, buys at most 9 shares.
inline constexpr int kMostSharesAbove1000 = 9;

inline std::int32_t CandidateCount(std::int32_t wholePrice) {
  if (wholePrice >= 0 && wholePrice <= 300) return 3;
  if (wholePrice >= 301 && wholePrice <= 400) return 5;
  if (wholePrice >= 401 && wholePrice <= 500) return 7;
  if (wholePrice >= 501 && wholePrice <= 1000) return 10;
  return 90;
}

}  // namespace normalise_price_rule

// Returns where a block came within 100 points: the result there depends on the price alone,
// not on the block passed in.
template <typename N, typename Number>
[[gnu::always_inline]] inline auto NormalisePriceWith(N& n, Number& price, Number& blockShares,
                                                      Number& blockPoints) {
  using namespace normalise_price_rule;
  const Number zero = n.Constant(kZero);
  const Number one = n.Constant(kOne);
  const Number hundred = n.Constant(kHundred);
  const Number p = price;

  // 2. The number of candidate blocks, by the whole part of the price.
  const Number candidates = n.FromInts(n.Map(n.TruncToInt(p), CandidateCount));

  // The blocks tried: 100 x i points for i = 1 to the number of candidates, in ascending order.
  // Above 1000 a block buys at most 9 shares, and of the blocks that buy c of them only the two
  // around c shares' worth, the whole part of c x price / 100 and the next, can come nearest
  // the price: the others are passed over (docs/real6_in_double.md), unless N tries every block
  // as the rule reads.
  const auto passOver = n.Both(candidates == n.FromInt(90), p > n.Constant(FromInt(1000)));
  Number tries = candidates;
  bool anyPassOver = false;
  if constexpr (!N::kTriesEveryBlock) {
    tries = n.Select(passOver, n.FromInt(2 * kMostSharesAbove1000), candidates);
    anyPassOver = n.Any(passOver);
  }
  const Number sharesWorth = n.Div(p, hundred);
  // T := FromInt(100 x i) for the k-th block tried.
  const auto blockPointsOf = [&](int k) __attribute__((always_inline)) {
    Number points = n.FromInt(100 * k);
    if (anyPassOver) {
      const Number around =
          n.AddWhole(n.Whole(n.Mul(n.FromInt((k + 1) / 2), sharesWorth)), n.FromInt((k + 1) % 2));
      const Number most = n.Constant(kMostBlocks);
      n.Update(passOver, points, n.MulWhole(n.Select(around < most, around, most), hundred));
    }
    return points;
  };

  Number bestError = n.Constant(kStartError);
  Number bestPoints = blockPoints;
  Number bestShares = blockShares;
  // What a block gives stays well inside the range of the numbers when the price does (T / price,
  // the share count, T / Q), so the blocks' arithmetic needs no range checks of its own.
  auto&& blocks = n.WithinRangeOf(p);
  const int last = n.Largest(tries);
  for (int k = 1; k <= last; ++k) {
    // 3. T := 100 i; Q := IntPart((T / price) + 0.5), the whole number of shares nearest to what
    // T points buy at the price, halves going up.
    const Number t = blockPointsOf(k);
    const Number q = blocks.WholeOf([&](auto& r) __attribute__((always_inline)) {
      return r.Add(r.Div(t, p), n.Constant(kHalf));
    });
    // A lane goes on through the blocks of the others, its own last passed, and offers none.
    auto offered = q > zero;
    if constexpr (N::kLanes > 1) offered = n.Both(offered, n.FromInt(k) <= tries);
    // Q shares for T points cost within a factor of two of the price when Q is at least 1, so
    // the error needs no rounding where a block is offered. A lane with no offer divides by 1,
    // and its error is passed over.
    const Number error =
        n.Abs(blocks.SubExact(blocks.Div(t, n.Select(offered, q, one)), p, offered));
    // Only a strictly smaller error wins, so ties go to the smaller block.
    const auto better = n.Both(offered, error < bestError);
    n.Update(better, bestError, error);
    n.Update(better, bestPoints, t);
    n.Update(better, bestShares, q);
  }
  // 4. When no block came within 100 points, the block stays as it was.
  blockPoints = bestPoints;
  blockShares = bestShares;
  price = n.Div(blockPoints, blockShares);
  return bestError < n.Constant(kStartError);
}

}  // namespace veloran
