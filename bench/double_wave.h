// The wave of the market model computed in double: a yardstick for what exact arithmetic costs,
// measured beside the real model in the same run. Nothing outside bench/ uses it, and its
// numbers are not the game's: double rounds differently, so its waves drift away from the
// game's after a few rounds.
#pragma once

#include <array>
#include <cstdint>

namespace veloran::double_wave {

using Table = std::array<double, 33>;  // indexed 1 to 32, as the game counts enterprises

struct State {
  Table SharesLeft{}, SharePrice{}, BlockPoints{}, BlockShares{}, LastSalePrice{}, OthersPoints{},
      Appeal{}, DemandShares{}, SharesSold{}, PointsPaid{}, PlayerShares{}, PlayerPointsPaid{},
      OrderShares{}, OrderPoints{}, DemandRatio{};
  std::array<std::uint16_t, 33> TrendClass{};
  std::array<bool, 33> Refused{};
  double ParticipantCount = 0, TotalPoints = 0, TotalShares = 0, PointValue = 0, BasePrice = 0,
         PointsLeft = 0, RemainingPoints = 0, RoundBudget = 0, AppealSum = 0, DemandSum = 0,
         TotalSharesLeft = 0;
  int RoundNumber = 0;
  int WaveEnd = 0;
  std::uint32_t RandomSeed = 0;
};

void NewGame(State& g);
void StartRound(State& g);
// The order dialog's rule and booking in one: refused points leave the old order standing.
void PlaceOrder(State& g, int s, int points);
void ClearRound(State& g);

}  // namespace veloran::double_wave
