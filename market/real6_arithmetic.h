// The number policy of Real6 itself: each operation of a rule is one Real6 operation, on one
// enterprise (or price) at a time. What the market computes is what this gives; the faster
// policies give the same or say they cannot.
#pragma once

#include <cstdint>

#include "core/enterprise_table.h"
#include "core/per_enterprise.h"
#include "core/random.h"
#include "core/real6.h"

namespace veloran {

struct Real6Arithmetic {
  static constexpr int kLanes = 1;
  static constexpr bool kTriesEveryBlock = true;

  using Number = Real6;
  using Mask = bool;
  using Ints = std::int32_t;

  static Number Spread(Real6 x) { return x; }
  static Number Spread(Real6 x, int /*lane*/) { return x; }
  static Real6 First(Number x) { return x; }
  static bool Holds(Mask m) { return m; }
  static bool Any(Mask m) { return m; }
  static Mask Both(Mask a, Mask b) { return a && b; }
  static std::int32_t Lane(Ints v, int /*lane*/) { return v; }
  template <typename F>
  static Ints Map(Ints v, F f) {
    return f(v);
  }
  static Number FromInts(Ints v) { return FromInt(v); }
  static int Largest(Number x) { return TruncToInt(x); }
  static Number Constant(Real6 c) { return c; }
  static Number FromInt(std::int32_t n) { return veloran::FromInt(n); }

  static Number Get(const PerEnterprise<Real6>& table, int s) { return table[s]; }
  static void Put(PerEnterprise<Real6>& table, int s, Number x) { table[s] = x; }
  static void PutFlags(PerEnterprise<bool>& table, int s, Mask m) { table[s] = m; }
  static const PerEnterprise<Real6>& Popularity() { return Enterprises().Popularity; }
  static Number NextRandom(Random& random) { return veloran::NextRandom(random); }

  static Number Select(Mask m, Number yes, Number no) { return m ? yes : no; }
  static void Update(Mask m, Number& x, Number value) {
    if (m) x = value;
  }
  static Number Abs(Number x) { return veloran::Abs(x); }

  static Number Add(Number a, Number b) { return a + b; }
  static Number Sub(Number a, Number b) { return a - b; }
  static Number Mul(Number a, Number b) { return a * b; }
  static Number Div(Number a, Number b) { return a / b; }
  static Number AddWhole(Number a, Number b) { return a + b; }
  static Number SubWhole(Number a, Number b) { return a - b; }
  static Number MulWhole(Number a, Number b) { return a * b; }
  static Number DivWhole(Number a, Number b) { return a / b; }
  static Number SubExact(Number a, Number b, Mask /*where*/) { return a - b; }
  // Every operation is Real6's own, range and all.
  Real6Arithmetic& WithinRangeOf(Number /*x*/) { return *this; }

  // A running sum of whole numbers: Add(x) is sum := x + sum, Take(x) sum := sum - x, one value
  // at a time, in the rule's order.
  struct WholeSum {
    Number sum;
    void Add(Number x) { sum = AddWhole(x, sum); }
    void Take(Number x) { sum = SubWhole(sum, x); }
    Number Total() const { return sum; }
  };
  static WholeSum SumFrom(Number start) { return {start}; }

  static Number Whole(Number x) { return IntPart(x); }
  static Number RoundToWhole(Number x) { return veloran::FromInt(RoundToInt(x)); }
  static Ints TruncToInt(Number x) { return veloran::TruncToInt(x); }
  // A chain of operations, chain(r), and the whole number of its result.
  template <typename Chain>
  static Number WholeOf(Chain chain) {
    Real6Arithmetic r;
    return Whole(chain(r));
  }
  template <typename Chain>
  static Number RoundToWholeOf(Chain chain) {
    Real6Arithmetic r;
    return RoundToWhole(chain(r));
  }
  template <typename Chain>
  static Ints TruncToIntOf(Chain chain) {
    Real6Arithmetic r;
    return TruncToInt(chain(r));
  }

  static bool Doubtful() { return false; }
};

}  // namespace veloran
