#include "market/clear_round.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/enterprise_table.h"
#include "core/real6_double.h"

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

// The round as Real6 computes it, operation by operation.
void Clear(GameState& state, Random& random) {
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
    state.WaveEnd = WavePointsExhausted;
  } else if ((state.TotalShares * kEndShare) > state.TotalSharesLeft) {
    state.WaveEnd = WaveSharesExhausted;
  } else {
    state.WaveEnd = WaveGoesOn;
  }
}

// The round's constants, in double.
constexpr double kZeroD = 0.0;
constexpr double kOneD = ToDouble(kOne);
constexpr double kBudgetDivisorD = ToDouble(kBudgetDivisor);
constexpr double kPriceWeightD = ToDouble(kPriceWeight);
constexpr double kAppealFloorD = ToDouble(kAppealFloor);
constexpr double kThreeD = ToDouble(kThree);
constexpr double kHalfD = ToDouble(kHalf);
constexpr double kExpensiveD = ToDouble(kExpensive);
constexpr double kMarkUpD = ToDouble(kMarkUp);
constexpr double kCheapestD = ToDouble(kCheapest);
constexpr double kDampenD = ToDouble(kDampen);
constexpr double kTenD = ToDouble(kTen);
constexpr double kEndShareD = ToDouble(kEndShare);
constexpr std::size_t kCount = EnterpriseCount;
using Column = std::array<double, kCount>;

// The popularities in double, made once.
[[gnu::always_inline]] inline const Column& PopularityInDouble() {
  static const Column popularity = [] {
    Column values{};
    ToDoubles(Enterprises().Popularity.Values(), values);
    return values;
  }();
  return popularity;
}

// What a round worked out in double leaves in the state.
struct RoundInDouble {
  double RoundBudget = kZeroD;
  double AppealSum = kZeroD;
  double DemandSum = kZeroD;
  double PointsLeft = kZeroD;
  double RemainingPoints = kZeroD;
  double TotalSharesLeft = kZeroD;
  Column Appeal;
  Column OthersPoints;
  Column DemandShares;
  Column SharesSold;
  Column PointsPaid;
  Column SharesLeft;
  Column PlayerShares;
  Column PlayerPointsPaid;
  Column DemandRatio;
  Column NewPrice;
  std::array<bool, kCount> Refused;
  std::array<TrendMarkText, kCount> Marks;
};

// What the others spend this round: a growing share of the points left in the first two
// rounds, all of them after.
[[gnu::always_inline]] inline double RoundBudgetInDouble(Real6InDouble& d, const GameState& state,
                                                         double pointsLeft) {
  if (state.RoundNumber >= 3) return pointsLeft;
  return d.Div(d.Mul(static_cast<double>(3 * state.RoundNumber + 40), pointsLeft), kBudgetDivisorD);
}

// The wave ends when the points or the shares left fall below their share of the start.
[[gnu::always_inline]] inline std::uint8_t WaveEndInDouble(Real6InDouble& d, const GameState& state,
                                                           double pointsLeft,
                                                           double totalSharesLeft) {
  if (d.Mul(d.Load(state.TotalPoints), kEndShareD) > pointsLeft) return WavePointsExhausted;
  if (d.Mul(d.Load(state.TotalShares), kEndShareD) > totalSharesLeft) return WaveSharesExhausted;
  return WaveGoesOn;
}

// The round's figures back into the state, once no step left a doubt; an enterprise refused
// keeps its last sale price. Inlined, as the helpers above, so that each version of the round
// has them built for its own machine.
[[gnu::always_inline]] inline void StoreRoundInDouble(const RoundInDouble& r, bool firstRound,
                                                      std::uint8_t waveEnd, GameState& state) {
  state.RoundBudget = FromDouble(r.RoundBudget);
  state.AppealSum = FromDouble(r.AppealSum);
  state.DemandSum = FromDouble(r.DemandSum);
  state.PointsLeft = FromDouble(r.PointsLeft);
  state.RemainingPoints = FromDouble(r.RemainingPoints);
  state.TotalSharesLeft = FromDouble(r.TotalSharesLeft);
  FromDoubles(r.Appeal, state.Appeal.Values());
  FromDoubles(r.OthersPoints, state.OthersPoints.Values());
  FromDoubles(r.DemandShares, state.DemandShares.Values());
  FromDoubles(r.SharesSold, state.SharesSold.Values());
  FromDoubles(r.PointsPaid, state.PointsPaid.Values());
  FromDoubles(r.SharesLeft, state.SharesLeft.Values());
  FromDoubles(r.PlayerShares, state.PlayerShares.Values());
  FromDoubles(r.PlayerPointsPaid, state.PlayerPointsPaid.Values());
  if (firstRound) FromDoubles(r.DemandRatio, state.DemandRatio.Values());
  for (std::size_t s = 0; s < kCount; ++s) {
    Real6& last = state.LastSalePrice.Values()[s];
    last = r.Refused[s] ? last : state.SharePrice.Values()[s];
  }
  FromDoubles(r.NewPrice, state.SharePrice.Values());
  state.Refused.Values() = r.Refused;
  state.TrendMark.Values() = r.Marks;
  state.WaveEnd = waveEnd;
}

// The round of Clear, every operation the same, carried out in double. Returns false,
// with state and random untouched, when any operation leaves a doubt; the few rounds that do
// are worked out again exactly. Points and shares are whole numbers, far below 2^40, and
// their sums and products are taken without rounding (a fraction among them is a doubt).
// The tables are loaded and stored whole, including the figures a refused enterprise keeps
// (they go back as they came): one pass over a table costs less than picking from it.
[[gnu::always_inline]] inline bool ClearOneAtATime(GameState& state, Random& random) {
  const Column& popularity = PopularityInDouble();
  Real6InDouble d;
  Random draws = random;
  RoundInDouble r;

  const double pointsLeftBefore = d.Load(state.PointsLeft);
  const double roundBudget = r.RoundBudget = RoundBudgetInDouble(d, state, pointsLeftBefore);

  // Divisors used more than once are divided by through their reciprocals.
  static constexpr double kByThreeD = 1 / kThreeD;
  Column price;
  ToDoubles(state.SharePrice.Values(), price);
  Column byPrice;
  Column& appeal = r.Appeal;
  double& appealSum = r.AppealSum;
  for (std::size_t s = 0; s < kCount; ++s) {
    // NextRandom's draw, which is exact in double too.
    const double draw = static_cast<double>(AdvanceSeed(draws)) * 0x1p-32;
    byPrice[s] = 1 / price[s];
    const double weight = d.DivByReciprocal(kPriceWeightD, price[s], byPrice[s]);
    appeal[s] = d.Mul(d.Mul(popularity[s], d.Add(weight, kAppealFloorD)),
                      d.Add(d.DivByReciprocal(draw, kThreeD, kByThreeD), kOneD));
    if (price[s] > kExpensiveD) {
      appeal[s] = d.Mul(appeal[s], kHalfD);
    }
    appealSum = d.Add(appeal[s], appealSum);
  }

  Column blockPoints;
  Column blockShares;
  Column orderShares;
  ToDoubles(state.BlockPoints.Values(), blockPoints);
  ToDoubles(state.BlockShares.Values(), blockShares);
  ToDoubles(state.OrderShares.Values(), orderShares);
  Column& othersPoints = r.OthersPoints;
  Column& demandShares = r.DemandShares;
  double& demandSum = r.DemandSum;
  const double byAppealSum = 1 / appealSum;
  for (std::size_t s = 0; s < kCount; ++s) {
    const double byBlock = 1 / blockPoints[s];
    // The blocks the others want, (appeal * budget / AppealSum) / blockPoints, each step
    // rounded in Real6, and then their nearest whole number.
    const double wholeBlocks =
        d.RoundUnrounded(d.Checked(d.Checked(appeal[s] * roundBudget) * byAppealSum) * byBlock);
    othersPoints[s] = d.MulExact(wholeBlocks, blockPoints[s]);
    // WholeQuotient's shortcut gives what this division gives.
    const double sold = d.DivByReciprocal(othersPoints[s], blockPoints[s], byBlock);
    demandShares[s] = d.AddExact(d.MulExact(sold, blockShares[s]), orderShares[s]);
    demandSum = d.AddExact(demandShares[s], demandSum);
  }

  Column orderPoints;
  Column& sharesSold = r.SharesSold;
  Column& pointsPaid = r.PointsPaid;
  Column& sharesLeft = r.SharesLeft;
  Column& playerShares = r.PlayerShares;
  Column& playerPointsPaid = r.PlayerPointsPaid;
  ToDoubles(state.OrderPoints.Values(), orderPoints);
  ToDoubles(state.SharesSold.Values(), sharesSold);
  ToDoubles(state.PointsPaid.Values(), pointsPaid);
  ToDoubles(state.SharesLeft.Values(), sharesLeft);
  ToDoubles(state.PlayerShares.Values(), playerShares);
  ToDoubles(state.PlayerPointsPaid.Values(), playerPointsPaid);
  auto& refused = r.Refused;
  double& pointsLeft = r.PointsLeft = pointsLeftBefore;
  double& remainingPoints = r.RemainingPoints = d.Load(state.RemainingPoints);
  for (std::size_t s = 0; s < kCount; ++s) {
    refused[s] = true;
    if (demandShares[s] < sharesLeft[s]) {
      sharesSold[s] = d.AddExact(sharesSold[s], demandShares[s]);
      pointsPaid[s] = d.AddExact(d.AddExact(pointsPaid[s], othersPoints[s]), orderPoints[s]);
      sharesLeft[s] = d.SubExact(sharesLeft[s], demandShares[s]);
      pointsLeft = d.SubExact(d.SubExact(pointsLeft, othersPoints[s]), orderPoints[s]);
      playerShares[s] = d.AddExact(playerShares[s], orderShares[s]);
      playerPointsPaid[s] = d.AddExact(playerPointsPaid[s], orderPoints[s]);
      refused[s] = false;
    } else {
      remainingPoints = d.AddExact(orderPoints[s], remainingPoints);
    }
  }

  double& totalSharesLeft = r.TotalSharesLeft;
  for (std::size_t s = 0; s < kCount; ++s) {
    totalSharesLeft = d.AddExact(sharesLeft[s], totalSharesLeft);
  }

  const bool firstRound = state.RoundNumber == 1;
  const double basePrice = d.Load(state.BasePrice);
  Column& demandRatio = r.DemandRatio;
  if (!firstRound) ToDoubles(state.DemandRatio.Values(), demandRatio);
  Column& newPrice = r.NewPrice;
  auto& marks = r.Marks;
  const double byDemandSum = 1 / demandSum;
  for (std::size_t s = 0; s < kCount; ++s) {
    if (firstRound) demandRatio[s] = d.DivByReciprocal(demandShares[s], demandSum, byDemandSum);
    double revised = d.Mul(
        d.Div(d.Mul(d.Mul(demandRatio[s], totalSharesLeft), basePrice), sharesLeft[s]), kMarkUpD);
    if (revised < kCheapestD) {
      revised = d.Mul(revised, kThreeD);
    }
    if (revised > kExpensiveD) {
      revised = d.Mul(revised, kDampenD);
    }
    // The whole part of (revised / price) * 10, both steps rounded in Real6.
    const auto trendClass =
        static_cast<std::uint16_t>(d.TruncUnrounded(d.Checked(revised * byPrice[s]) * kTenD));
    marks[s] = MarkFor(trendClass);
    newPrice[s] = revised;
  }

  const std::uint8_t waveEnd = WaveEndInDouble(d, state, pointsLeft, totalSharesLeft);
  if (d.Doubtful()) return false;
  StoreRoundInDouble(r, firstRound, waveEnd, state);
  random = draws;
  return true;
}

#if VELORAN_FOUR_LANES
// The lanes of Real6InDoubleLanes are always inlined: the compiler's note on how a call would
// pass them on machines without AVX does not apply (it can come as late as the file's end).
#ifdef VELORAN_QUIET_PSABI
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// ClearOneAtATime four enterprises at a time (Real6InDoubleLanes): every operation the same,
// each lane rounded and checked as a single value is.
[[gnu::always_inline]] inline bool ClearFourAtATime(GameState& state, Random& random) {
  const Column& popularity = PopularityInDouble();
  Real6InDoubleLanes lanes;
  Real6InDouble& d = lanes.One();
  using L = Real6InDoubleLanes;
  using V = L::V;
  Random draws = random;
  RoundInDouble r;

  const double pointsLeftBefore = d.Load(state.PointsLeft);
  const double roundBudget = r.RoundBudget = RoundBudgetInDouble(d, state, pointsLeftBefore);

  // NextRandom's draws, which are exact in double too.
  Column draw;
  for (std::size_t s = 0; s < kCount; ++s) {
    draw[s] = static_cast<double>(AdvanceSeed(draws)) * 0x1p-32;
  }
  // Divisors used more than once are divided by through their reciprocals. A step taken in
  // some lanes only is taken in all, by 1 in the others, which changes nothing.
  static constexpr double kByThreeD = 1 / kThreeD;
  // Tables read in one loop only are loaded there, four values at a time.
  const auto four = [](const PerEnterprise<Real6>& table, std::size_t s) {
    return L::Load(&table.Values()[s]);
  };
  Column byPrice;
  Column& appeal = r.Appeal;
  for (std::size_t s = 0; s < kCount; s += 4) {
    const V p = four(state.SharePrice, s);
    const V byP = 1 / p;
    L::Put(&byPrice[s], byP);
    // Prices, popularities and draws are positive, and so is every step of the appeal.
    const V weight = lanes.DivByReciprocal<L::kPositive>(L::Splat(kPriceWeightD), p, byP);
    const V a = lanes.Mul<L::kPositive>(
        lanes.Mul<L::kPositive>(L::Get(&popularity[s]),
                                lanes.Add<L::kPositive>(weight, L::Splat(kAppealFloorD))),
        lanes.Add<L::kPositive>(lanes.DivByReciprocal<L::kPositive>(
                                    L::Get(&draw[s]), L::Splat(kThreeD), L::Splat(kByThreeD)),
                                L::Splat(kOneD)));
    L::Put(&appeal[s], lanes.Mul<L::kPositive>(
                           a, L::Select(p > kExpensiveD, L::Splat(kHalfD), L::Splat(kOneD))));
  }
  double& appealSum = r.AppealSum;
  for (std::size_t s = 0; s < kCount; ++s) appealSum = d.Add(appeal[s], appealSum);

  Column orderShares;
  ToDoubles(state.OrderShares.Values(), orderShares);
  Column& othersPoints = r.OthersPoints;
  Column& demandShares = r.DemandShares;
  const double byAppealSum = 1 / appealSum;
  for (std::size_t s = 0; s < kCount; s += 4) {
    const V points = four(state.BlockPoints, s);
    const V byBlock = 1 / points;
    // The blocks the others want, (appeal * budget / AppealSum) / blockPoints, each step
    // rounded in Real6, and then their nearest whole number.
    const V wholeBlocks = lanes.RoundUnrounded(
        lanes.Checked<L::kPositive>(lanes.Checked<L::kPositive>(L::Get(&appeal[s]) * roundBudget) *
                                    byAppealSum) *
        byBlock);
    const V others = lanes.MulExact(wholeBlocks, points);
    L::Put(&othersPoints[s], others);
    // WholeQuotient's shortcut gives what this division gives.
    const V sold = lanes.DivByReciprocal(others, points, byBlock);
    L::Put(&demandShares[s], lanes.AddExact(lanes.MulExact(sold, four(state.BlockShares, s)),
                                            L::Get(&orderShares[s])));
  }
  double& demandSum = r.DemandSum;
  for (std::size_t s = 0; s < kCount; ++s) demandSum = d.AddExact(demandShares[s], demandSum);

  Column orderPoints;
  Column& sharesSold = r.SharesSold;
  Column& pointsPaid = r.PointsPaid;
  Column& sharesLeft = r.SharesLeft;
  Column& playerShares = r.PlayerShares;
  Column& playerPointsPaid = r.PlayerPointsPaid;
  ToDoubles(state.OrderPoints.Values(), orderPoints);
  ToDoubles(state.SharesLeft.Values(), sharesLeft);
  // Demand that would sell an enterprise out is refused whole.
  auto& refused = r.Refused;
  double& pointsLeft = r.PointsLeft = pointsLeftBefore;
  double& remainingPoints = r.RemainingPoints = d.Load(state.RemainingPoints);
  for (std::size_t s = 0; s < kCount; ++s) {
    refused[s] = !(demandShares[s] < sharesLeft[s]);
    if (!refused[s]) {
      pointsLeft = d.SubExact(d.SubExact(pointsLeft, othersPoints[s]), orderPoints[s]);
    } else {
      remainingPoints = d.AddExact(orderPoints[s], remainingPoints);
    }
  }
  // A refused enterprise's figures have zero added, which leaves them as they are.
  for (std::size_t s = 0; s < kCount; s += 4) {
    const auto sold = L::Get(&demandShares[s]) < L::Get(&sharesLeft[s]);
    const V none = L::Splat(kZeroD);
    const V shares = L::Select(sold, L::Get(&demandShares[s]), none);
    const V order = L::Select(sold, L::Get(&orderPoints[s]), none);
    L::Put(&sharesSold[s], lanes.AddExact(four(state.SharesSold, s), shares));
    L::Put(&pointsPaid[s],
           lanes.AddExact(lanes.AddExact(four(state.PointsPaid, s),
                                         L::Select(sold, L::Get(&othersPoints[s]), none)),
                          order));
    L::Put(&sharesLeft[s], lanes.SubExact(L::Get(&sharesLeft[s]), shares));
    L::Put(&playerShares[s], lanes.AddExact(four(state.PlayerShares, s),
                                            L::Select(sold, L::Get(&orderShares[s]), none)));
    L::Put(&playerPointsPaid[s], lanes.AddExact(four(state.PlayerPointsPaid, s), order));
  }

  double& totalSharesLeft = r.TotalSharesLeft;
  for (std::size_t s = 0; s < kCount; ++s) {
    totalSharesLeft = d.AddExact(sharesLeft[s], totalSharesLeft);
  }

  const bool firstRound = state.RoundNumber == 1;
  const double basePrice = d.Load(state.BasePrice);
  Column& demandRatio = r.DemandRatio;
  Column& newPrice = r.NewPrice;
  auto& marks = r.Marks;
  const double byDemandSum = 1 / demandSum;
  for (std::size_t s = 0; s < kCount; s += 4) {
    const V ratio = firstRound ? lanes.DivByReciprocal(L::Get(&demandShares[s]),
                                                       L::Splat(demandSum), L::Splat(byDemandSum))
                               : four(state.DemandRatio, s);
    L::Put(&demandRatio[s], ratio);
    V revised = lanes.Mul(
        lanes.Div(lanes.Mul(lanes.Mul(ratio, L::Splat(totalSharesLeft)), L::Splat(basePrice)),
                  L::Get(&sharesLeft[s])),
        L::Splat(kMarkUpD));
    revised =
        lanes.Mul(revised, L::Select(revised < kCheapestD, L::Splat(kThreeD), L::Splat(kOneD)));
    revised =
        lanes.Mul(revised, L::Select(revised > kExpensiveD, L::Splat(kDampenD), L::Splat(kOneD)));
    // The whole part of (revised / price) * 10, both steps rounded in Real6.
    const auto trendClass =
        L::Ints(lanes.TruncUnrounded(lanes.Checked(revised * L::Get(&byPrice[s])) * kTenD));
    for (std::size_t i = 0; i < 4; ++i) {
      marks[s + i] = MarkFor(static_cast<std::uint16_t>(trendClass[i]));
    }
    L::Put(&newPrice[s], revised);
  }

  const std::uint8_t waveEnd = WaveEndInDouble(d, state, pointsLeft, totalSharesLeft);
  if (lanes.Doubtful()) return false;
  StoreRoundInDouble(r, firstRound, waveEnd, state);
  random = draws;
  return true;
}
#endif

#if VELORAN_FOUR_LANES
}  // namespace

// In a namespace with a name: clang takes versions in one without for unused.
namespace clear_round_versions {

VELORAN_ONE_LANE_TARGET bool ClearInDouble(GameState& state, Random& random) {
  return ClearOneAtATime(state, random);
}
VELORAN_FOUR_LANES_TARGET bool ClearInDouble(GameState& state, Random& random) {
  return ClearFourAtATime(state, random);
}

}  // namespace clear_round_versions

namespace {

using clear_round_versions::ClearInDouble;
#else
VELORAN_REAL6_CLONES bool ClearInDouble(GameState& state, Random& random) {
  return ClearOneAtATime(state, random);
}
#endif

}  // namespace

void ClearRound(GameState& state, Random& random) {
  if (!ClearInDouble(state, random)) Clear(state, random);
}

void ClearRoundExactly(GameState& state, Random& random) {
  Clear(state, random);
}

}  // namespace veloran
