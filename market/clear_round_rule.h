// The market of one round, written once for every way of doing its arithmetic: N is a number
// policy (market/real6_arithmetic.h, market/real6_in_double.h; the benchmarks' plain double),
// `state` a game state in N's numbers. ClearRound (market/clear_round.h) is this rule on
// Real6, worked out faster where that can be shown to give the same.
//
// The enterprises are taken N::kLanes at a time, in order. Each formula is evaluated as its
// parentheses show, one N operation a step; where a step adds up over the enterprises it adds
// them one at a time in order, the new term plus the running sum. Sums and products of whole
// numbers (points and shares, far below 2^40) need no rounding (AddWhole and its kin), and a
// sum of them over the enterprises is a WholeSum, which a policy may add up in any order that
// gives the same, exactly.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/game_state.h"
#include "core/random.h"
#include "core/real6.h"
#include "market/build_target.h"

namespace veloran {

namespace clear_round_rule {

inline constexpr Real6 kZero = FromInt(0);
inline constexpr Real6 kOne = FromInt(1);
inline constexpr Real6 kBudgetDivisor = FromInt(50);
inline constexpr Real6 kPriceWeight = FromInt(9);
inline constexpr Real6 kAppealFloor = Real6::FromDecimal("0.3");
inline constexpr Real6 kThree = FromInt(3);
inline constexpr Real6 kHalf = Real6::FromDecimal("0.5");
inline constexpr Real6 kExpensive = FromInt(1000);
inline constexpr Real6 kMarkUp = Real6::FromDecimal("1.05");
inline constexpr Real6 kCheapest = FromInt(5);
inline constexpr Real6 kDampen = Real6::FromDecimal("0.8");
inline constexpr Real6 kTen = FromInt(10);
inline constexpr Real6 kEndShare = Real6::FromDecimal("0.05");

inline constexpr char kUp = 24;
inline constexpr char kDown = 25;

constexpr TrendMarkText MarkRule(std::uint16_t trendClass) {
  if (trendClass <= 2) return {' ', kDown, kDown, kDown, ' '};
  if (trendClass <= 5) return {' ', kDown, kDown, ' ', ' '};
  if (trendClass <= 8) return {' ', ' ', kDown, ' ', ' '};
  if (trendClass <= 11) return {' ', ' ', '-', ' ', ' '};
  if (trendClass <= 17) return {' ', ' ', kUp, ' ', ' '};
  if (trendClass <= 24) return {' ', kUp, kUp, ' ', ' '};
  if (trendClass <= 30) return {' ', kUp, kUp, kUp, ' '};
  return {' ', kUp, kUp, kUp, kUp};
}

// The rule as a table, looked up without the chain of branches that random prices would
// mispredict; every class from 31 up has the mark of 31.
inline constexpr std::uint16_t kHighestClass = 31;
inline constexpr std::array<TrendMarkText, kHighestClass + 1> kMarks = [] {
  std::array<TrendMarkText, kHighestClass + 1> marks{};
  for (std::uint16_t c = 0; c <= kHighestClass; ++c) marks[c] = MarkRule(c);
  return marks;
}();

inline const TrendMarkText& MarkFor(std::uint16_t trendClass) {
  return kMarks[std::min(trendClass, kHighestClass)];
}

// sum := value + sum for each lane of `values` in turn, by `add`.
template <typename N, typename Number, typename Add>
[[gnu::always_inline]] inline Number AddInOrder(N& n, Number values, Number sum, Add add) {
  for (int k = 0; k < N::kLanes; ++k) sum = add(n.Spread(values, k), sum);
  return sum;
}

}  // namespace clear_round_rule

template <typename N, typename State>
[[gnu::always_inline]] inline void ClearRoundWith(N& n, State& state, Random& random) {
  using namespace clear_round_rule;
  using Number = typename N::Number;
  constexpr int kLanes = N::kLanes;
  const Number zero = n.Constant(kZero);
  const Number one = n.Constant(kOne);
  const auto add = [&n](Number a, Number b) __attribute__((always_inline)) {
    return n.Add(a, b);
  };

  // 1. The round's budget: the others spend a growing share of the points left in the first
  // two rounds and all of them afterwards.
  Number pointsLeft = n.Spread(state.PointsLeft);
  Number roundBudget = pointsLeft;
  if (state.RoundNumber < 3) {
    roundBudget =
        n.Div(n.Mul(n.FromInt(3 * state.RoundNumber + 40), pointsLeft), n.Constant(kBudgetDivisor));
  }
  state.RoundBudget = n.First(roundBudget);

  // 2. Appeal, from one draw per enterprise.
  const auto& popularity = n.Popularity();
  Number appealSum = zero;
  for (int s = 1; s <= EnterpriseCount; s += kLanes) {
    const Number r = n.NextRandom(random);
    const Number price = n.Get(state.SharePrice, s);
    Number appeal = n.Mul(n.Mul(n.Get(popularity, s), n.Add(n.Div(n.Constant(kPriceWeight), price),
                                                            n.Constant(kAppealFloor))),
                          n.Add(n.Div(r, n.Constant(kThree)), one));
    n.Update(price > n.Constant(kExpensive), appeal, n.Mul(appeal, n.Constant(kHalf)));
    n.Put(state.Appeal, s, appeal);
    appealSum = AddInOrder(n, appeal, appealSum, add);
  }
  state.AppealSum = n.First(appealSum);

  // 3. Demand: the others order whole blocks, in proportion to the appeal.
  auto demandSum = n.SumFrom(zero);
  for (int s = 1; s <= EnterpriseCount; s += kLanes) {
    const Number blockPoints = n.Get(state.BlockPoints, s);
    const Number appeal = n.Get(state.Appeal, s);
    const Number blocks = n.RoundToWholeOf([&](auto& r) __attribute__((always_inline)) {
      return r.Div(r.Div(r.Mul(appeal, roundBudget), appealSum), blockPoints);
    });
    const Number othersPoints = n.MulWhole(blocks, blockPoints);
    const Number demandShares =
        n.AddWhole(n.MulWhole(n.DivWhole(othersPoints, blockPoints), n.Get(state.BlockShares, s)),
                   n.Get(state.OrderShares, s));
    n.Put(state.OthersPoints, s, othersPoints);
    n.Put(state.DemandShares, s, demandShares);
    demandSum.Add(demandShares);
  }
  const Number demandTotal = demandSum.Total();
  state.DemandSum = n.First(demandTotal);

  // 4. Acceptance. Only demand strictly below the shares left is met: demand that would sell
  // an enterprise out is refused whole, so none is ever sold out. A refused enterprise keeps
  // its figures, and the player gets the order's points back.
  auto pointsTaken = n.SumFrom(pointsLeft);
  auto remainingPoints = n.SumFrom(n.Spread(state.RemainingPoints));
  for (int s = 1; s <= EnterpriseCount; s += kLanes) {
    const Number demandShares = n.Get(state.DemandShares, s);
    const Number sharesLeft = n.Get(state.SharesLeft, s);
    const Number othersPoints = n.Get(state.OthersPoints, s);
    const Number orderPoints = n.Get(state.OrderPoints, s);
    const auto accepted = demandShares < sharesLeft;
    const auto refused = demandShares >= sharesLeft;
    if (n.Any(accepted)) {
      // The accepted lanes take the round's figures in; the others take in zero, which leaves
      // theirs as they are.
      const auto taken = [&](Number x) __attribute__((always_inline)) {
        return n.Select(accepted, x, zero);
      };
      const Number shares = taken(demandShares);
      const Number others = taken(othersPoints);
      const Number order = taken(orderPoints);
      n.Put(state.SharesSold, s, n.AddWhole(n.Get(state.SharesSold, s), shares));
      n.Put(state.PointsPaid, s, n.AddWhole(n.AddWhole(n.Get(state.PointsPaid, s), others), order));
      n.Put(state.SharesLeft, s, n.SubWhole(sharesLeft, shares));
      pointsTaken.Take(others);
      pointsTaken.Take(order);
      n.Put(state.PlayerShares, s,
            n.AddWhole(n.Get(state.PlayerShares, s), taken(n.Get(state.OrderShares, s))));
      n.Put(state.PlayerPointsPaid, s, n.AddWhole(n.Get(state.PlayerPointsPaid, s), order));
      n.Put(state.LastSalePrice, s,
            n.Select(accepted, n.Get(state.SharePrice, s), n.Get(state.LastSalePrice, s)));
    }
    if (n.Any(refused)) remainingPoints.Add(n.Select(refused, orderPoints, zero));
    n.PutFlags(state.Refused, s, refused);
  }
  pointsLeft = pointsTaken.Total();
  state.PointsLeft = n.First(pointsLeft);
  state.RemainingPoints = n.First(remainingPoints.Total());

  // 5. The shares left.
  auto sharesLeftSum = n.SumFrom(zero);
  for (int s = 1; s <= EnterpriseCount; s += kLanes) sharesLeftSum.Add(n.Get(state.SharesLeft, s));
  const Number totalSharesLeft = sharesLeftSum.Total();
  state.TotalSharesLeft = n.First(totalSharesLeft);

  // 6. Price revision. The first round's demand sets each enterprise's part of the market for
  // the whole wave.
  const bool firstRound = state.RoundNumber == 1;
  const Number basePrice = n.Spread(state.BasePrice);
  for (int s = 1; s <= EnterpriseCount; s += kLanes) {
    if (firstRound) n.Put(state.DemandRatio, s, n.Div(n.Get(state.DemandShares, s), demandTotal));
    const Number sharesLeft = n.Get(state.SharesLeft, s);
    Number newPrice = n.Mul(
        n.Div(n.Mul(n.Mul(n.Get(state.DemandRatio, s), totalSharesLeft), basePrice), sharesLeft),
        n.Constant(kMarkUp));
    n.Update(newPrice < n.Constant(kCheapest), newPrice, n.Mul(newPrice, n.Constant(kThree)));
    n.Update(newPrice > n.Constant(kExpensive), newPrice, n.Mul(newPrice, n.Constant(kDampen)));
    // The price the round was cleared at is still in SharePrice.
    const Number price = n.Get(state.SharePrice, s);
    const auto trendClass = n.TruncToIntOf([&](auto& r) __attribute__((always_inline)) {
      return r.Mul(r.Div(newPrice, price), n.Constant(kTen));
    });
    for (int k = 0; k < kLanes; ++k) {
      state.TrendMark[s + k] = MarkFor(static_cast<std::uint16_t>(n.Lane(trendClass, k)));
    }
    n.Put(state.SharePrice, s, newPrice);
  }

  // 7. The end of the wave: less than 5 per cent of the points, or else of the shares, left.
  if (n.Holds(n.Mul(n.Spread(state.TotalPoints), n.Constant(kEndShare)) > pointsLeft)) {
    state.WaveEnd = WavePointsExhausted;
  } else if (n.Holds(n.Mul(n.Spread(state.TotalShares), n.Constant(kEndShare)) > totalSharesLeft)) {
    state.WaveEnd = WaveSharesExhausted;
  } else {
    state.WaveEnd = WaveGoesOn;
  }
}

}  // namespace veloran
