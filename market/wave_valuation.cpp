/*
 * Reads the state without changing it and builds one row per enterprise held, then the total and
 * its worth in crowns.
 */
#include "market/wave_valuation.h"

namespace veloran {

WaveValuation ValueWave(const GameState& state) {
  const Real6 zero = FromInt(0);
  WaveValuation result;
  for (int s = 1; s <= EnterpriseCount; ++s) {
    // Skipping empty holdings also keeps the division by PlayerShares from meeting a zero.
    if (!state.PlayerShares[s].IsZero()) {
      HoldingRow row;
      row.Enterprise = s;
      row.Shares = state.PlayerShares[s];
      row.PlayerAveragePrice = state.PlayerPointsPaid[s] / state.PlayerShares[s];
      row.AveragePrice = state.PointsPaid[s] / state.SharesSold[s];
      row.LastPrice = state.LastSalePrice[s];
      row.Value = IntPart(state.LastSalePrice[s] * state.PlayerShares[s]);
      result.Rows.push_back(row);
    }
  }
  // The total adds the rows' whole parts, not the whole part of the sum.
  result.PortfolioValue = zero;
  for (int s = 1; s <= EnterpriseCount; ++s) {
    // Two holdings worth 10.6 each add 10 + 10 = 20, not 21; an empty holding adds 0.
    result.PortfolioValue =
        IntPart(state.LastSalePrice[s] * state.PlayerShares[s]) + result.PortfolioValue;
  }
  result.CrownValue = result.PortfolioValue * state.PointValue;
  return result;
}

}  // namespace veloran
