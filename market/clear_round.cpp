#include "market/clear_round.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/enterprise_table.h"

namespace veloran {

namespace {

constexpr Real6 kZero = FromInt(0);
constexpr Real6 kBudgetDivisor = FromInt(50);
constexpr Real6 kPriceWeight = FromInt(9);
constexpr Real6 kAppealFloor = Real6::FromDecimal("0.3");
constexpr Real6 kThree = FromInt(3);
// Every draw is divided by 3: its reciprocal is worked out when the program is built.
constexpr Real6Divisor kByThree(kThree);
constexpr Real6 kOne = FromInt(1);
constexpr Real6 kHalf = Real6::FromDecimal("0.5");
constexpr Real6 kExpensive = FromInt(1000);
constexpr Real6 kMarkUp = Real6::FromDecimal("1.05");
constexpr Real6 kCheapest = FromInt(5);
constexpr Real6 kDampen = Real6::FromDecimal("0.8");
constexpr Real6 kTen = FromInt(10);
constexpr Real6 kEndShare = Real6::FromDecimal("0.05");
// 2^40: whole numbers below it are exact, and so are their sums and products below it.
constexpr Real6 kExact = Real6::FromParts(false, Real6::kBias + 40, 0);

constexpr char kUp = 24;
constexpr char kDown = 25;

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
constexpr std::uint16_t kHighestClass = 31;
constexpr std::array<TrendMarkText, kHighestClass + 1> kMarks = [] {
  std::array<TrendMarkText, kHighestClass + 1> marks{};
  for (std::uint16_t c = 0; c <= kHighestClass; ++c) marks[c] = MarkRule(c);
  return marks;
}();

TrendMarkText MarkFor(std::uint16_t trendClass) {
  return kMarks[std::min(trendClass, kHighestClass)];
}

// product / factor, where product is the Real6 product whole * factor and `whole` a whole
// number. When the factor is a whole number too (the game's blocks are) and the product is
// below 2^40, the product was exact and the quotient is `whole` itself: no division needed.
Real6 WholeQuotient(Real6 product, Real6 whole, Real6 factor) {
  if (Abs(product) < kExact && !factor.IsZero() && IntPart(factor) == factor) return whole;
  return product / factor;
}

}  // namespace

void ClearRound(GameState& state, Random& random) {
  const EnterpriseTable& table = Enterprises();

  // The others spend most of the pool in the first two rounds and all of it afterwards.
  if (state.RoundNumber < 3) {
    state.RoundBudget = (FromInt(3 * state.RoundNumber + 40) * state.PointsLeft) / kBudgetDivisor;
  } else {
    state.RoundBudget = state.PointsLeft;
  }

  state.AppealSum = kZero;
  for (int s = 1; s <= EnterpriseCount; ++s) {
    const Real6 r = NextRandom(random);
    state.Appeal[s] =
        (table.Popularity[s] * ((kPriceWeight / state.SharePrice[s]) + kAppealFloor)) *
        (kByThree.Divide(r) + kOne);
    if (state.SharePrice[s] > kExpensive) {
      state.Appeal[s] = state.Appeal[s] * kHalf;
    }
    state.AppealSum = state.Appeal[s] + state.AppealSum;
  }

  state.DemandSum = kZero;
  const Real6Divisor byAppealSum(state.AppealSum);
  for (int s = 1; s <= EnterpriseCount; ++s) {
    const Real6 blocks =
        byAppealSum.Divide(state.Appeal[s] * state.RoundBudget) / state.BlockPoints[s];
    const Real6 wholeBlocks = FromInt(RoundToInt(blocks));
    state.OthersPoints[s] = wholeBlocks * state.BlockPoints[s];
    state.DemandShares[s] =
        (WholeQuotient(state.OthersPoints[s], wholeBlocks, state.BlockPoints[s]) *
         state.BlockShares[s]) +
        state.OrderShares[s];
    state.DemandSum = state.DemandShares[s] + state.DemandSum;
  }

  // Demand that would sell an enterprise out is refused whole, so none is ever sold out.
  for (int s = 1; s <= EnterpriseCount; ++s) {
    state.Refused[s] = true;
    if (state.DemandShares[s] < state.SharesLeft[s]) {
      state.SharesSold[s] = state.SharesSold[s] + state.DemandShares[s];
      state.PointsPaid[s] = (state.PointsPaid[s] + state.OthersPoints[s]) + state.OrderPoints[s];
      state.SharesLeft[s] = state.SharesLeft[s] - state.DemandShares[s];
      state.PointsLeft = (state.PointsLeft - state.OthersPoints[s]) - state.OrderPoints[s];
      state.PlayerShares[s] = state.PlayerShares[s] + state.OrderShares[s];
      state.PlayerPointsPaid[s] = state.PlayerPointsPaid[s] + state.OrderPoints[s];
      state.LastSalePrice[s] = state.SharePrice[s];
      state.Refused[s] = false;
    } else {
      state.RemainingPoints = state.OrderPoints[s] + state.RemainingPoints;
    }
  }

  state.TotalSharesLeft = kZero;
  for (int s = 1; s <= EnterpriseCount; ++s) {
    state.TotalSharesLeft = state.SharesLeft[s] + state.TotalSharesLeft;
  }

  // Only the first round divides by DemandSum; a zero sum would throw there as it should.
  const Real6Divisor byDemandSum(state.RoundNumber == 1 ? state.DemandSum : kOne);
  for (int s = 1; s <= EnterpriseCount; ++s) {
    // The first round's demand sets each enterprise's part of the market for the whole wave.
    if (state.RoundNumber == 1) {
      state.DemandRatio[s] = byDemandSum.Divide(state.DemandShares[s]);
    }
    Real6 newPrice = ((((state.DemandRatio[s] * state.TotalSharesLeft) * state.BasePrice) /
                       state.SharesLeft[s]) *
                      kMarkUp);
    if (newPrice < kCheapest) {
      newPrice = newPrice * kThree;
    }
    if (newPrice > kExpensive) {
      newPrice = newPrice * kDampen;
    }
    const auto trendClass =
        static_cast<std::uint16_t>(TruncToInt((newPrice / state.SharePrice[s]) * kTen));
    state.TrendMark[s] = MarkFor(trendClass);
    state.SharePrice[s] = newPrice;
  }

  if ((state.TotalPoints * kEndShare) > state.PointsLeft) {
    state.WaveEnd = 1;
  } else if ((state.TotalShares * kEndShare) > state.TotalSharesLeft) {
    state.WaveEnd = 2;
  } else {
    state.WaveEnd = 0;
  }
}

}  // namespace veloran
