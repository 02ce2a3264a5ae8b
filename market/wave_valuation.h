// What a wave brought the player: the figures of the wave result table.
#pragma once

#include <vector>

#include "core/game_state.h"
#include "core/real6.h"

namespace veloran {

struct HoldingRow {
  int Enterprise = 0;        // 1..32
  Real6 Shares;              // A: PlayerShares
  Real6 PlayerAveragePrice;  // B: PlayerPointsPaid / PlayerShares
  Real6 AveragePrice;        // C: PointsPaid / SharesSold
  Real6 LastPrice;           // D: LastSalePrice
  Real6 Value;               // E: IntPart(LastSalePrice x PlayerShares)
};

struct WaveValuation {
  std::vector<HoldingRow> Rows;  // enterprises with shares, in index order
  Real6 PortfolioValue;          // sum of the rows' E, accumulated over 1..32
  Real6 CrownValue;              // PortfolioValue x PointValue
};

WaveValuation ValueWave(const GameState& state);

}  // namespace veloran
