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

// The figures a round reads and changes, kept aside while it is worked out in double on the game
// state itself, to start again from when it ends in doubt. Every other figure the round writes
// it only writes, and Real6 works it out afresh.
struct FiguresBeforeTheRound {
  PerEnterprise<Real6> SharePrice;
  PerEnterprise<Real6> SharesLeft;
  PerEnterprise<Real6> SharesSold;
  PerEnterprise<Real6> PointsPaid;
  PerEnterprise<Real6> PlayerShares;
  PerEnterprise<Real6> PlayerPointsPaid;
  PerEnterprise<Real6> LastSalePrice;
  Real6 PointsLeft;
  Real6 RemainingPoints;
};

// Those figures of `from` into `to`, one a game state and the other kept aside.
template <typename From, typename To>
[[gnu::always_inline]] inline void CopyFiguresOfTheRound(const From& from, To& to) {
  to.SharePrice = from.SharePrice;
  to.SharesLeft = from.SharesLeft;
  to.SharesSold = from.SharesSold;
  to.PointsPaid = from.PointsPaid;
  to.PlayerShares = from.PlayerShares;
  to.PlayerPointsPaid = from.PlayerPointsPaid;
  to.LastSalePrice = from.LastSalePrice;
  to.PointsLeft = from.PointsLeft;
  to.RemainingPoints = from.RemainingPoints;
}

// ClearRound in double, kLanes enterprises at a time, on the game state itself: its Real6
// numbers are doubles. When a step leaves a doubt the state and the draws are put back as they
// were and the result is false.
template <int kLanes>
[[gnu::always_inline]] inline bool ClearRoundInDouble(GameState& state, Random& random) {
  FiguresBeforeTheRound before;
  CopyFiguresOfTheRound(state, before);
  Real6InDouble<kLanes> n;
  Random draws = random;
  ClearRoundWith(n, state, draws);
  if (n.Doubtful()) {
    CopyFiguresOfTheRound(before, state);
    return false;
  }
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
  // The doubts are gathered from group to group: none is left from a group that ends without.
  InDouble n;
  for (int s = 1; s <= EnterpriseCount; s += kLanes) {
    const auto given = n.Get(prices, s);
    if (repeatable && n.All(given == before)) {
      for (int k = s; k < s + kLanes; ++k) {
        prices[k] = prices[k - kLanes];
        blockShares[k] = blockShares[k - kLanes];
        blockPoints[k] = blockPoints[k - kLanes];
      }
      continue;
    }
    auto price = given;
    auto shares = n.Get(blockShares, s);
    auto points = n.Get(blockPoints, s);
    const auto found = NormalisePriceWith(n, price, shares, points);
    before = given;
    if (!n.Doubtful()) {
      n.Put(prices, s, price);
      n.Put(blockShares, s, shares);
      n.Put(blockPoints, s, points);
      repeatable = n.All(found);
      continue;
    }
    n = InDouble();
    repeatable = true;
    for (int k = s; k < s + kLanes; ++k) {
      Real6Arithmetic exact;
      repeatable &= NormalisePriceWith(exact, prices[k], blockShares[k], blockPoints[k]);
    }
  }
}

}  // namespace veloran
