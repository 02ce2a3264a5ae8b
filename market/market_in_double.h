// The market's rules worked out in double (Real6InDouble), several enterprises or prices at a
// time, with Real6 itself wherever double leaves a doubt: what ClearRound and
// NormaliseEveryPrice run, for the lane count of the machine (market/build_target.h).
#pragma once

#include "core/game_state.h"
#include "core/per_enterprise.h"
#include "core/random.h"
#include "core/real6.h"
#include "market/build_target.h"
#include "market/clear_round_rule.h"
#include "market/normalise_price_rule.h"
#include "market/real6_arithmetic.h"
#include "market/real6_in_double.h"

namespace veloran {

// The figures in double that a thread's rounds on kLanes lanes are worked out on. Kept from
// round to round rather than made afresh: the round reads only what is loaded into it and what
// it wrote before. Out of line, so that a round reaches the thread's copy once: in a shared
// object (the Python module) each reach of a thread_local is a call into the dynamic linker,
// and the round, short of registers, would reach it anew at every use, a hundred times a round.
template <int kLanes>
[[gnu::noinline]] GameStateOf<double>& RoundInDouble() {
  static thread_local GameStateOf<double> round;
  return round;
}

// ClearRound in double, kLanes enterprises at a time, on a copy of the figures it reads. The
// state and the draws take the results only when no step left a doubt; otherwise they are left
// as they were and the result is false.
template <int kLanes>
[[gnu::always_inline]] inline bool ClearRoundInDouble(GameState& state, Random& random) {
  using InDouble = Real6InDouble<kLanes>;
  GameStateOf<double>& round = RoundInDouble<kLanes>();
  InDouble::Load(state.SharePrice, round.SharePrice);
  InDouble::Load(state.BlockPoints, round.BlockPoints);
  InDouble::Load(state.BlockShares, round.BlockShares);
  InDouble::Load(state.OrderShares, round.OrderShares);
  InDouble::Load(state.OrderPoints, round.OrderPoints);
  InDouble::Load(state.SharesLeft, round.SharesLeft);
  InDouble::Load(state.SharesSold, round.SharesSold);
  InDouble::Load(state.PointsPaid, round.PointsPaid);
  InDouble::Load(state.PlayerShares, round.PlayerShares);
  InDouble::Load(state.PlayerPointsPaid, round.PlayerPointsPaid);
  InDouble::Load(state.LastSalePrice, round.LastSalePrice);
  if (state.RoundNumber != 1) InDouble::Load(state.DemandRatio, round.DemandRatio);
  round.PointsLeft = ToDouble(state.PointsLeft);
  round.RemainingPoints = ToDouble(state.RemainingPoints);
  round.BasePrice = ToDouble(state.BasePrice);
  round.TotalPoints = ToDouble(state.TotalPoints);
  round.TotalShares = ToDouble(state.TotalShares);
  round.RoundNumber = state.RoundNumber;

  InDouble n;
  Random draws = random;
  ClearRoundWith(n, round, draws);
  if (n.Doubtful()) return false;

  InDouble::Store(round.SharePrice, state.SharePrice);
  InDouble::Store(round.SharesLeft, state.SharesLeft);
  InDouble::Store(round.SharesSold, state.SharesSold);
  InDouble::Store(round.PointsPaid, state.PointsPaid);
  InDouble::Store(round.PlayerShares, state.PlayerShares);
  InDouble::Store(round.PlayerPointsPaid, state.PlayerPointsPaid);
  InDouble::Store(round.LastSalePrice, state.LastSalePrice);
  InDouble::Store(round.Appeal, state.Appeal);
  InDouble::Store(round.OthersPoints, state.OthersPoints);
  InDouble::Store(round.DemandShares, state.DemandShares);
  if (state.RoundNumber == 1) InDouble::Store(round.DemandRatio, state.DemandRatio);
  state.TrendMark = round.TrendMark;
  state.Refused = round.Refused;
  state.RoundBudget = FromDouble(round.RoundBudget);
  state.AppealSum = FromDouble(round.AppealSum);
  state.DemandSum = FromDouble(round.DemandSum);
  state.PointsLeft = FromDouble(round.PointsLeft);
  state.RemainingPoints = FromDouble(round.RemainingPoints);
  state.TotalSharesLeft = FromDouble(round.TotalSharesLeft);
  state.WaveEnd = round.WaveEnd;
  random = draws;
  return true;
}

// NormaliseEveryPrice in double, kLanes prices at a time; those of a group that any step left
// in doubt are searched again in Real6, one by one.
template <int kLanes>
[[gnu::always_inline]] inline void NormaliseEveryPriceInDouble(PerEnterprise<Real6>& prices,
                                                               PerEnterprise<Real6>& blockShares,
                                                               PerEnterprise<Real6>& blockPoints) {
  using InDouble = Real6InDouble<kLanes>;
  // In the first round every price is the base price. A group of prices the same as the group
  // before, each of which found a block, takes what was found for it: searching again would
  // give the same.
  bool repeatable = false;
  typename InDouble::Number before{};
  for (int s = 1; s <= EnterpriseCount; s += kLanes) {
    InDouble n;
    const auto given = n.Load(prices, s);
    if (repeatable && n.All(given == before)) {
      for (int k = s; k < s + kLanes; ++k) {
        prices[k] = prices[k - kLanes];
        blockShares[k] = blockShares[k - kLanes];
        blockPoints[k] = blockPoints[k - kLanes];
      }
      continue;
    }
    auto price = given;
    auto shares = n.Load(blockShares, s);
    auto points = n.Load(blockPoints, s);
    const auto found = NormalisePriceWith(n, price, shares, points);
    before = given;
    if (!n.Doubtful()) {
      n.Store(prices, s, price);
      n.Store(blockShares, s, shares);
      n.Store(blockPoints, s, points);
      repeatable = n.All(found);
      continue;
    }
    repeatable = true;
    for (int k = s; k < s + kLanes; ++k) {
      Real6Arithmetic exact;
      repeatable &= NormalisePriceWith(exact, prices[k], blockShares[k], blockPoints[k]);
    }
  }
}

}  // namespace veloran
