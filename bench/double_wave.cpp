/*
 * Plays a game in plain double by handing the market's shared round and price templates a policy
 * of double's own operations. NewGame must run first, since it sets the prices StartRound works
 * from. StartRound then sets the blocks and empties the orders, PlaceOrder may book against those
 * blocks, and ClearRound ends the round. All of them work on the same State, and one Random has to
 * be passed through NewGame and each ClearRound for the course to hold together.
 */
#include "bench/double_wave.h"

#include <cmath>

#include "core/enterprise_table.h"
#include "market/clear_round_rule.h"
#include "market/normalise_price_rule.h"
#include "market/real6_in_double.h"

namespace veloran::double_wave {

namespace {

// The number policy of plain double: each operation is double's own.
struct PlainDouble {
  // With one lane a Number is a single double and a Mask a bool, so the lane arguments below are
  // ignored and Holds and Any come to the same test.
  static constexpr int kLanes = 1;
  static constexpr bool kTriesEveryBlock = true;

  using Number = double;
  using Mask = bool;
  using Ints = std::int32_t;

  static Number Spread(double x) { return x; }
  static Number Spread(double x, int /*lane*/) { return x; }
  static double First(Number x) { return x; }
  static bool Holds(Mask m) { return m; }
  static bool Any(Mask m) { return m; }
  static Mask Both(Mask a, Mask b) { return a && b; }
  static std::int32_t Lane(Ints v, int /*lane*/) { return v; }
  template <typename F>
  static Ints Map(Ints v, F f) {
    return f(v);
  }
  static Number FromInts(Ints v) { return FromInt(v); }
  static int Largest(Number x) { return static_cast<int>(x); }
  static Number Constant(Real6 c) { return ToDouble(c); }
  static Number FromInt(std::int32_t n) { return n; }

  // Without the index check of PerEnterprise, as the straightforward program would do it.
  static Number Get(const PerEnterprise<double>& table, int s) { return table.Values()[s - 1]; }
  static void Put(PerEnterprise<double>& table, int s, Number x) { table.Values()[s - 1] = x; }
  static void PutFlags(PerEnterprise<bool>& table, int s, Mask m) { table.Values()[s - 1] = m; }
  static const PerEnterprise<double>& Popularity() {
    // Converted from Real6 once, on the first call; later calls return the same table and pay for
    // no conversion.
    static const PerEnterprise<double> popularity = [] {
      PerEnterprise<double> values;
      for (int s = 1; s <= EnterpriseCount; ++s) values[s] = ToDouble(Enterprises().Popularity[s]);
      return values;
    }();
    return popularity;
  }
  // AdvanceSeed's result over 2 to the 32nd: 2147483648 gives 0.5.
  static Number NextRandom(Random& random) { return AdvanceSeed(random) / 4294967296.0; }

  static Number Select(Mask m, Number yes, Number no) { return m ? yes : no; }
  static void Update(Mask m, Number& x, Number value) {
    if (m) x = value;
  }
  static Number Abs(Number x) { return std::fabs(x); }

  static Number Add(Number a, Number b) { return a + b; }
  static Number Sub(Number a, Number b) { return a - b; }
  static Number Mul(Number a, Number b) { return a * b; }
  static Number Div(Number a, Number b) { return a / b; }
  static Number AddWhole(Number a, Number b) { return a + b; }
  static Number SubWhole(Number a, Number b) { return a - b; }
  static Number MulWhole(Number a, Number b) { return a * b; }
  static Number DivWhole(Number a, Number b) { return a / b; }
  static Number SubExact(Number a, Number b, Mask /*where*/) { return a - b; }
  PlainDouble& WithinRangeOf(Number /*x*/) { return *this; }

  // A running sum of whole numbers: Add(x) is sum := x + sum, Take(x) sum := sum - x, one value
  // at a time, in the rule's order.
  struct WholeSum {
    Number sum;
    void Add(Number x) { sum = AddWhole(x, sum); }
    void Take(Number x) { sum = SubWhole(sum, x); }
    Number Total() const { return sum; }
  };
  static WholeSum SumFrom(Number start) { return {start}; }

  static Number Whole(Number x) { return std::trunc(x); }
  // std::round takes halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3, where Whole
  // would give 2 and -2.
  static Number RoundToWhole(Number x) { return std::round(x); }
  static Ints TruncToInt(Number x) { return static_cast<std::int32_t>(x); }
  template <typename Chain>
  static Number WholeOf(Chain chain) {
    // The chain gets a policy object to compute with, and only its final result is cut to a whole
    // number.
    PlainDouble r;
    return Whole(chain(r));
  }
  template <typename Chain>
  static Number RoundToWholeOf(Chain chain) {
    PlainDouble r;
    return RoundToWhole(chain(r));
  }
  template <typename Chain>
  static Ints TruncToIntOf(Chain chain) {
    PlainDouble r;
    return TruncToInt(chain(r));
  }
};

}  // namespace

void NewGame(State& g, Random& random) {
  g.TotalShares = 0;
  for (int s = 1; s <= EnterpriseCount; ++s) {
    g.SharesLeft[s] = ToDouble(Enterprises().CapitalOffered[s]);
    g.TotalShares += g.SharesLeft[s];
  }
  g.RemainingPoints = 1000;
  // A draw of 0.5 gives 68000 participants (0.5 * 1.4 + 1 is 1.7), hence 68,000,000 points and,
  // over the 5,306,173 shares of the enterprise table, a BasePrice of 12, cut from 12.8.
  g.ParticipantCount = std::trunc((PlainDouble::NextRandom(random) * 1.4 + 1) * 40000);
  g.TotalPoints = g.ParticipantCount * 1000;
  g.PointValue = g.TotalShares * 1000 / g.TotalPoints;
  g.PointsLeft = g.TotalPoints;
  g.BasePrice = std::trunc(g.PointsLeft / g.TotalShares);
  for (int s = 1; s <= EnterpriseCount; ++s) {
    g.SharePrice[s] = g.BasePrice;
    g.SharesSold[s] = g.DemandShares[s] = g.PointsPaid[s] = 0;
    g.PlayerShares[s] = g.PlayerPointsPaid[s] = g.LastSalePrice[s] = 0;
  }
  g.RoundNumber = 0;
}

void StartRound(State& g) {
  ++g.RoundNumber;
  PlainDouble plain;
  for (int s = 1; s <= EnterpriseCount; ++s) {
    NormalisePriceWith(plain, g.SharePrice[s], g.BlockShares[s], g.BlockPoints[s]);
    g.OrderShares[s] = g.OrderPoints[s] = 0;
  }
}

void PlaceOrder(State& g, int s, int points) {
  // The old order's points go back first, so a change is judged against the full balance: with 700
  // left and 300 booked, 800 in whole blocks is accepted and leaves 200.
  g.RemainingPoints += g.OrderPoints[s];
  const auto block = static_cast<int>(g.BlockPoints[s]);
  if (points > g.RemainingPoints || points % block != 0) {
    // Restoring the old points makes the subtraction below undo the refund, so a refusal leaves
    // the balance as it was.
    points = static_cast<int>(g.OrderPoints[s]);
  }
  g.OrderPoints[s] = points;
  g.RemainingPoints -= points;
  // The points are a multiple of the block here: 300 points at 100 points for 3 shares are 3
  // blocks, so 9 shares.
  g.OrderShares[s] = points / g.BlockPoints[s] * g.BlockShares[s];
}

void ClearRound(State& g, Random& random) {
  PlainDouble plain;
  ClearRoundWith(plain, g, random);
}

}  // namespace veloran::double_wave
