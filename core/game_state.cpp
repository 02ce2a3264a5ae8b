/*
 * Prepares the state for a wave from the enterprise table and one random draw. The draw fixes the
 * number of participants, and the total points, the value of a point and the common opening price
 * follow from it in that order.
 */
#include "core/game_state.h"

#include "core/enterprise_table.h"

namespace veloran {

namespace {

constexpr Real6 kZero = FromInt(0);
constexpr Real6 kOne = Real6::FromDecimal("1.0");
constexpr Real6 kSpread = Real6::FromDecimal("1.4");
constexpr Real6 kFewestParticipants = FromInt(40000);
constexpr Real6 kPointsEach = FromInt(1000);
constexpr Real6 kKcsPerShare = FromInt(1000);

}  // namespace

void NewGame(GameState& state, Random& random) {
  const EnterpriseTable& table = Enterprises();

  for (int s = 1; s <= EnterpriseCount; ++s) {
    state.SharesLeft[s] = table.CapitalOffered[s];
  }
  // The same sum for every wave, so it is added up once.
  static const Real6 totalShares = [&table] {
    Real6 total = kZero;
    for (int s = 1; s <= EnterpriseCount; ++s) total = table.CapitalOffered[s] + total;
    return total;
  }();
  state.TotalShares = totalShares;
  state.RemainingPoints = kPointsEach;

  const Real6 r = NextRandom(random);
  // As r is in [0, 1), this gives 40000 to 95999 participants: r = 0.5 gives 1.7 x 40000 = 68000,
  // hence 68000000 points.
  state.ParticipantCount = IntPart(((r * kSpread) + kOne) * kFewestParticipants);
  state.TotalPoints = state.ParticipantCount * kPointsEach;
  state.PointValue = (state.TotalShares * kKcsPerShare) / state.TotalPoints;
  state.PointsLeft = state.TotalPoints;
  // Whole points per share on offer, fraction dropped; PointsLeft must already hold the full
  // total.
  state.BasePrice = IntPart(state.PointsLeft / state.TotalShares);

  for (int s = 1; s <= EnterpriseCount; ++s) {
    state.SharePrice[s] = state.BasePrice;
  }
  // The same state object serves every replay, so the last wave's tallies must be cleared.
  for (int s = 1; s <= EnterpriseCount; ++s) {
    state.SharesSold[s] = kZero;
    state.DemandShares[s] = kZero;
    state.PointsPaid[s] = kZero;
    state.PlayerShares[s] = kZero;
    state.PlayerPointsPaid[s] = kZero;
    state.LastSalePrice[s] = kZero;
  }
  state.RoundNumber = 0;
}

}  // namespace veloran
