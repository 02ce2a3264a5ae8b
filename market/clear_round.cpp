#include "market/clear_round.h"

#include "market/build_target.h"
#include "market/clear_round_rule.h"
#include "market/real6_arithmetic.h"
#include "market/real6_in_double.h"

namespace veloran {

namespace {

// The round in double, several enterprises at a time, on a copy of the figures it reads; the
// state and the draws take its results only when no step left a doubt.
VELORAN_MARKET_VERSIONS bool ClearInDouble(GameState& state, Random& random) {
  using InDouble = Real6InDouble<kMarketLanes>;
  // Not made afresh for every round: the round writes each figure it reads back.
  static thread_local GameStateOf<double> round;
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

}  // namespace

void ClearRound(GameState& state, Random& random) {
  if (!ClearInDouble(state, random)) ClearRoundExactly(state, random);
}

void ClearRoundExactly(GameState& state, Random& random) {
  Real6Arithmetic exact;
  ClearRoundWith(exact, state, random);
}

}  // namespace veloran
