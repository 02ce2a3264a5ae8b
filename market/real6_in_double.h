// Real6 arithmetic carried out in double, several values side by side: the number policy of
// the market's fast path. Each operation rounds its double result to Real6's 40 bits, halves
// away from zero, and keeps note of any doubt: a result double cannot be shown to give as Real6
// does, or one near the ends of Real6's range. A caller that finds no doubt at the end has the
// Real6 results; one that finds any works the step out again in Real6. Why this holds, step by
// step: docs/real6_in_double.md.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/enterprise_table.h"
#include "core/per_enterprise.h"
#include "core/random.h"
#include "core/real6.h"
#include "market/build_target.h"

namespace veloran {

namespace real6_in_double_detail {

inline constexpr std::uint64_t kDoubleSign = 1ULL << 63;
// The 13 fraction bits of a double below the 39 of a Real6, and their half.
inline constexpr int kDroppedBits = 52 - Real6::kFractionBits;
inline constexpr std::uint64_t kDropped = (1ULL << kDroppedBits) - 1;
inline constexpr std::uint64_t kHalf = 1ULL << (kDroppedBits - 1);
// The low 40 bits of a Real6 value as a double: clear when it has at most 13 significant bits.
inline constexpr std::uint64_t kBeyondShort = (1ULL << 40) - 1;
// Results are checked to lie in [2^-64, 2^64) (docs/real6_in_double.md, the ends of the range):
// the bits of 2^-64, and the lowest bit that a magnitude of 2^64 or more sets once they are
// taken off.
inline constexpr std::uint64_t kLowest = std::uint64_t{1023 - 64} << 52;
inline constexpr int kWindowBits = 52 + 7;
// Below 2^31 by more than the one that rounding may add.
inline constexpr double kIntLimit = 2147483647.0 - 1.0;

// kWidth values side by side in the compiler's vector types (named here, outside the policy:
// GCC takes a vector size that depends on the policy's own parameter for no vector at all).
template <int kWidth>
struct Lanes {
  typedef double Number __attribute__((vector_size(8 * kWidth)));
  typedef std::int64_t Mask __attribute__((vector_size(8 * kWidth)));
  typedef std::uint64_t Bits __attribute__((vector_size(8 * kWidth)));
  typedef std::int32_t Ints __attribute__((vector_size(4 * kWidth)));
};

}  // namespace real6_in_double_detail

// The double that is x: a Real6 holds the bits of the double of its value.
[[gnu::always_inline]] constexpr double ToDouble(Real6 x) {
  return std::bit_cast<double>(x);
}
static_assert(ToDouble(FromInt(-3)) == -3.0 && ToDouble(Real6::FromDecimal("0.5")) == 0.5);

// The Real6 that is d, a Real6 value carried in double; adding 0 turns a zero of either sign
// into the one with none.
[[gnu::always_inline]] constexpr Real6 FromDouble(double d) {
  return std::bit_cast<Real6>(d + 0.0);
}

// The policy: kWidth enterprises (or prices) at a time, each lane worked out and checked as
// a value on its own would be. Scalars of a step (a sum, the budget) are carried in every lane.
template <int kWidth>
class Real6InDouble {
  static_assert(EnterpriseCount % kWidth == 0, "a group of lanes never runs past enterprise 32");

 public:
  static constexpr int kLanes = kWidth;
  // Four lanes are built for AVX2 machines alone (market/build_target.h), which multiply and
  // add with one rounding.
  static constexpr bool kFused = kWidth == 4;
  // Blocks that cannot be nearest the price are passed over without working them out.
  static constexpr bool kTriesEveryBlock = false;

  using Number = typename real6_in_double_detail::Lanes<kWidth>::Number;
  using Mask = typename real6_in_double_detail::Lanes<kWidth>::Mask;
  using Ints = typename real6_in_double_detail::Lanes<kWidth>::Ints;

  // x in every lane (x minus the zero vector is x itself, which the compiler knows).
  [[gnu::always_inline]] static Number Spread(double x) { return x - Number{}; }
  [[gnu::always_inline]] static Number Spread(Real6 x) { return Spread(ToDouble(x)); }
  [[gnu::always_inline]] static Number Spread(Number v, int lane) { return Spread(v[lane]); }
  [[gnu::always_inline]] static Real6 First(Number v) { return FromDouble(v[0]); }
  [[gnu::always_inline]] static bool Holds(Mask m) { return m[0] != 0; }
  [[gnu::always_inline]] static bool All(Mask m) {
    std::int64_t all = -1;
    for (int k = 0; k < kWidth; ++k) all &= m[k];
    return all != 0;
  }
  [[gnu::always_inline]] static Mask Both(Mask a, Mask b) {
    return std::bit_cast<Mask>(AsBits(a) & AsBits(b));
  }
  [[gnu::always_inline]] static bool Any(Mask m) {
    std::int64_t any = 0;
    for (int k = 0; k < kWidth; ++k) any |= m[k];
    return any != 0;
  }
  [[gnu::always_inline]] static std::int32_t Lane(Ints v, int lane) { return v[lane]; }
  // f of each lane in turn, the results put together in registers (lanes stored one by one
  // and read back as a vector would wait for the stores).
  template <typename F>
  [[gnu::always_inline]] static Ints Map(Ints v, F f) {
    const auto each = [&]<std::size_t... k>(std::index_sequence<k...>)
        __attribute__((always_inline)) {
      return Ints{f(v[k])...};
    };
    return each(std::make_index_sequence<kWidth>());
  }
  [[gnu::always_inline]] static Number FromInts(Ints v) {
    return __builtin_convertvector(v, Number);
  }
  [[gnu::always_inline]] static int Largest(Number v) {
    double most = v[0];
    for (int k = 1; k < kWidth; ++k) most = v[k] > most ? v[k] : most;
    return static_cast<int>(most);
  }
  [[gnu::always_inline]] static Number Constant(Real6 c) { return Spread(ToDouble(c)); }
  [[gnu::always_inline]] static Number FromInt(std::int32_t n) {
    return Spread(static_cast<double>(n));
  }

  // The values of enterprises s to s + kWidth - 1 of a table of the game state, whose Real6
  // numbers are doubles already.
  [[gnu::always_inline]] static Number Get(const PerEnterprise<Real6>& table, int s) {
    Number v;
    std::memcpy(&v, At(table, s), sizeof v);  // ToDouble, lane by lane
    return v;
  }
  [[gnu::always_inline]] static void Put(PerEnterprise<Real6>& table, int s, Number v) {
    const Number real6 = v + 0.0;  // FromDouble, lane by lane
    std::memcpy(static_cast<void*>(At(table, s)), &real6, sizeof real6);
  }
  [[gnu::always_inline]] static void PutFlags(PerEnterprise<bool>& table, int s, Mask m) {
    for (int k = 0; k < kWidth; ++k) At(table, s)[k] = m[k] != 0;
  }
  [[gnu::always_inline]] static const PerEnterprise<Real6>& Popularity() {
    return Enterprises().Popularity;
  }
  // NextRandom's draws, one a lane in order (a braced list is worked out from left to right);
  // exact in double too. Put together in registers, as Map's lanes are.
  [[gnu::always_inline]] static Number NextRandom(Random& random) {
    const auto draw = [&](std::size_t) __attribute__((always_inline)) {
      return static_cast<double>(AdvanceSeed(random)) * 0x1p-32;
    };
    const auto each = [&]<std::size_t... k>(std::index_sequence<k...>)
        __attribute__((always_inline)) {
      return Number{draw(k)...};
    };
    return each(std::make_index_sequence<kWidth>());
  }

  // Per lane, yes where the mask is set and no where it is not. Four lanes are built for AVX2
  // alone (market/build_target.h), where a choice by the sign bit is one blend; without AVX the
  // bits are chosen by masks, which every vector unit does.
  [[gnu::always_inline]] static Number Select(Mask m, Number yes, Number no) {
    if constexpr (kWidth == 4) return m < 0 ? yes : no;
    const auto set = std::bit_cast<Bits>(m);
    return std::bit_cast<Number>((std::bit_cast<Bits>(yes) & set) |
                                 (std::bit_cast<Bits>(no) & ~set));
  }
  // x := value where the mask is set.
  [[gnu::always_inline]] static void Update(Mask m, Number& x, Number value) {
    x = Select(m, value, x);
  }
  [[gnu::always_inline]] static Number Abs(Number x) {
    return std::bit_cast<Number>(std::bit_cast<Bits>(x) & ~real6_in_double_detail::kDoubleSign);
  }

  // The double sum is exact where taking either operand off it gives the other back. The
  // game's sums, products and quotients are positive: any other is a doubt. Both as
  // docs/real6_in_double.md says.
  [[gnu::always_inline]] Number Add(Number a, Number b) {
    const Number sum = a + b;
    return Positive(Rounded(sum, AsBits((sum - a) == b) & AsBits((sum - b) == a)));
  }
  // A difference can be zero or negative.
  [[gnu::always_inline]] Number Sub(Number a, Number b) {
    const Number difference = a - b;
    return Checked(
        Rounded(difference, AsBits((a - difference) == b) & AsBits((difference + b) == a)));
  }
  // A factor of at most 13 significant bits (a small whole number, a half) makes the double
  // product exact.
  // With a fused multiply-add the product's error comes out exactly and says which way a product
  // on a half goes: no doubt, and no test of the factors.
  [[gnu::always_inline]] Number Mul(Number a, Number b) {
    const Number product = a * b;
    if constexpr (kFused) {
      return Positive(RoundedToward(product, AsBits(MulSub(a, b, product) < 0)));
    }
    return Positive(Rounded(product, Short(a) | Short(b)));
  }
  // A zero divisor gives an infinity or a NaN, which lie outside the range like any other.
  [[gnu::always_inline]] Number Div(Number a, Number b) { return Positive(Rounded(a / b, Bits{})); }

  // Sums, differences, products and quotients that need no rounding (of whole numbers below
  // 2^40, say): a result with any of the 13 bits below a Real6 set is a doubt, one without is
  // the Real6 result (docs/real6_in_double.md, whole numbers).
  [[gnu::always_inline]] Number AddWhole(Number a, Number b) { return AsItIs(a + b); }
  [[gnu::always_inline]] Number SubWhole(Number a, Number b) { return AsItIs(a - b); }
  [[gnu::always_inline]] Number MulWhole(Number a, Number b) { return AsItIs(a * b); }
  [[gnu::always_inline]] Number DivWhole(Number a, Number b) { return AsItIs(a / b); }

  // A running sum of whole numbers, as the rule adds them (Add: sum := x + sum, Take: sum :=
  // sum - x, lane by lane in order). Where every term is a whole number from 0 below 2^40 and
  // the start and the terms together stay below 2^40, every partial sum in any order is a whole
  // number below 2^40, exact in double and in Real6: the lanes are summed side by side and the
  // lanes' sums added at the end (docs/real6_in_double.md, whole numbers). Anything else is a
  // doubt.
  class WholeSum {
   public:
    WholeSum(Real6InDouble& n, Number start) : n_(n), start_(start) {}
    [[gnu::always_inline]] void Add(Number x) { added_ += n_.WholeTerm(x); }
    [[gnu::always_inline]] void Take(Number x) { taken_ += n_.WholeTerm(x); }
    [[gnu::always_inline]] Number Total() {
      double added = 0;
      double taken = 0;
      for (int k = 0; k < kWidth; ++k) {
        added += added_[k];
        taken += taken_[k];
      }
      const Number start = n_.WholeTerm(Abs(start_));
      n_.WholeTerm(start + Spread(added + taken));  // the bound of every partial sum
      return (start_ + Spread(added)) - Spread(taken);
    }

   private:
    Real6InDouble& n_;
    Number start_;
    Number added_{};
    Number taken_{};
  };
  [[gnu::always_inline]] WholeSum SumFrom(Number start) { return WholeSum(*this, start); }

  // TruncToInt, RoundToInt and IntPart of magnitudes below 2^31; anything larger is a doubt.
  [[gnu::always_inline]] Number Whole(Number x) { return Truncated(x); }
  [[gnu::always_inline]] Ints TruncToInt(Number x) {
    return __builtin_convertvector(Truncated(x), Ints);
  }

  // The same of what a short chain of operations gives, chain(r) with r's operations, taken in
  // double without the Real6 roundings between its steps; a doubt where those could put the
  // result on the other side of a whole number (docs/real6_in_double.md, chains).
  template <typename Chain>
  [[gnu::always_inline]] Number WholeOf(Chain chain) {
    Unrounded<true> r(*this);
    const Number y = chain(r);
    return WholePart(y, Margin(y, r.Steps()));
  }
  template <typename Chain>
  [[gnu::always_inline]] Number RoundToWholeOf(Chain chain) {
    Unrounded<true> r(*this);
    const Number y = chain(r);
    const Number size = Abs(y);
    InIntRange(size);
    const Number nearest = Nearest(size);
    const Number rest = size - nearest;  // exact
    outside_ |= AsBits((0.5 - Abs(rest)) < Margin(y, r.Steps()));
    // A half went to the even neighbour, and goes away from zero.
    return WithSignOf(y, nearest + Select(rest == 0.5, Spread(1), Spread(0)));
  }
  template <typename Chain>
  [[gnu::always_inline]] Ints TruncToIntOf(Chain chain) {
    return __builtin_convertvector(WholeOf(chain), Ints);
  }

  // The operations of a chain: in double, each checked against the ends of the range unless
  // the chain's values are known to lie well inside it (InRange).
  template <bool kChecked>
  class Unrounded {
   public:
    explicit Unrounded(Real6InDouble& n) : n_(n) {}
    // Terms of one sign only: a sum of terms of opposite signs is a doubt.
    [[gnu::always_inline]] Number Add(Number a, Number b) {
      if constexpr (kChecked) {
        n_.outside_ |=
            (std::bit_cast<Bits>(a) ^ std::bit_cast<Bits>(b)) & real6_in_double_detail::kDoubleSign;
      }
      return Step(a + b);
    }
    [[gnu::always_inline]] Number Mul(Number a, Number b) { return Step(a * b); }
    // A product by the divisor's reciprocal is as near the quotient as the margin needs, and the
    // reciprocal need not wait for the steps before it (docs/real6_in_double.md, chains).
    [[gnu::always_inline]] Number Div(Number a, Number b) { return Step(a * (1.0 / b)); }
    int Steps() const { return steps_; }

   private:
    [[gnu::always_inline]] Number Step(Number x) {
      ++steps_;
      if constexpr (kChecked) n_.Positive(x);
      return x;
    }
    Real6InDouble& n_;
    int steps_ = 0;
  };

  // The operations of values that a positive value x keeps well inside the range where x itself
  // lies in it: the price search's, whose bounds docs/real6_in_double.md gives. Their results
  // are rounded, and their halves and whole numbers checked, as ever; only the ends of the
  // range are not looked at.
  class InRange {
   public:
    explicit InRange(Real6InDouble& n) : n_(n) {}
    [[gnu::always_inline]] Number Div(Number a, Number b) { return n_.Rounded(a / b, Bits{}); }
    // A difference that needs no rounding in the lanes of `where`, as AsItIs takes it.
    [[gnu::always_inline]] Number SubExact(Number a, Number b, Mask where) {
      const Number difference = a - b;
      n_.dropped_ |= std::bit_cast<Bits>(difference) & AsBits(where);
      return difference;
    }
    // A chain of positive values below 2^78 (its margin takes in those above 2^31).
    template <typename Chain>
    [[gnu::always_inline]] Number WholeOf(Chain chain) {
      Unrounded<false> r(n_);
      const Number y = chain(r);
      return n_.WholeBelow(y, n_.Margin(y, r.Steps()));
    }

   private:
    Real6InDouble& n_;
  };
  // x, checked to be positive and inside the range, and the operations that follow from it.
  [[gnu::always_inline]] InRange WithinRangeOf(Number x) {
    Positive(x);
    return InRange(*this);
  }

  bool Doubtful() const {
    using namespace real6_in_double_detail;
    std::uint64_t outside = 0;
    std::uint64_t dropped = 0;
    std::uint64_t whole = 0;
    for (int k = 0; k < kWidth; ++k) {
      outside |= outside_[k];
      dropped |= dropped_[k];
      whole |= whole_[k];
    }
    return (outside >> kWindowBits) != 0 || (dropped & kDropped) != 0 || (whole >> 40) != 0;
  }

 private:
  using Bits = typename real6_in_double_detail::Lanes<kWidth>::Bits;

  // The top bit set where x has at most 13 significant bits.
  // Enterprise s of a table and those after it, without PerEnterprise's check of the index: the
  // rules go from 1 to 32 in steps of kWidth, which divides 32.
  template <typename Table>
  [[gnu::always_inline]] static auto* At(Table& table, int s) {
    return table.Values().data() + (s - 1);
  }

  // A mask as bits: worked on as bits, masks stay in the vector registers on every machine.
  [[gnu::always_inline]] static Bits AsBits(Mask m) { return std::bit_cast<Bits>(m); }

  [[gnu::always_inline]] static Bits Short(Number x) {
    return (std::bit_cast<Bits>(x) & real6_in_double_detail::kBeyondShort) - 1;
  }

  // x, the double result of an operation, rounded to Real6, halves away from zero; a half is a
  // doubt unless the top bit of `exact` says the double result was exact
  // (docs/real6_in_double.md, rounding).
  [[gnu::always_inline]] Number Rounded(Number x, Bits exact) {
    using namespace real6_in_double_detail;
    const Bits up = std::bit_cast<Bits>(x) + kHalf;
    // Only the top bit counts: the bits from the 59th up are the doubt (see Checked).
    outside_ |= ((up & kDropped) - 1) & ~exact;
    return std::bit_cast<Number>(up & ~kDropped);
  }
  // x rounded as Rounded does, where the exact result is known to lie nearer zero than x in the
  // lanes of `below` (all bits set there, clear elsewhere) and not elsewhere: taking 1 off the
  // bits before adding half of the dropped ones changes the result only where they are exactly
  // a half, which then goes toward zero (docs/real6_in_double.md, fused).
  [[gnu::always_inline]] static Number RoundedToward(Number x, Bits below) {
    using namespace real6_in_double_detail;
    return std::bit_cast<Number>((std::bit_cast<Bits>(x) + kHalf + below) & ~kDropped);
  }
  // a * b - c with one rounding, lane by lane: an instruction on the machines of kFused.
  [[gnu::always_inline]] static Number MulSub(Number a, Number b, Number c) {
    Number r;
    for (int k = 0; k < kWidth; ++k) r[k] = __builtin_fma(a[k], b[k], -c[k]);
    return r;
  }

  // A result outside the checked range is a doubt. Positive takes a negative value or zero for
  // a doubt too (the sign bit wraps the difference round); Checked lets both through.
  [[gnu::always_inline]] Number Positive(Number x) {
    outside_ |= std::bit_cast<Bits>(x) - real6_in_double_detail::kLowest;
    return x;
  }
  [[gnu::always_inline]] Number Checked(Number x) {
    using namespace real6_in_double_detail;
    const Bits zero = std::bit_cast<Bits>(x == 0);
    outside_ |= ((std::bit_cast<Bits>(x) & ~kDoubleSign) - kLowest) & ~zero;
    return x;
  }

  [[gnu::always_inline]] Number AsItIs(Number x) {
    dropped_ |= std::bit_cast<Bits>(x);
    return Checked(x);
  }

  // x, where every lane is a whole number from 0 below 2^40; anything else is a doubt. Adding
  // 2^52 leaves such a number in the low bits of the sum and rounds away any fraction.
  [[gnu::always_inline]] Number WholeTerm(Number x) {
    const Number shifted = x + 0x1p52;
    outside_ |= ~AsBits((shifted - 0x1p52) == x);
    whole_ |= std::bit_cast<Bits>(shifted) - std::bit_cast<std::uint64_t>(0x1p52);
    return x;
  }

  // Toward zero as a whole number in double; a magnitude near 2^31 or above is a doubt and
  // gives zero.
  [[gnu::always_inline]] Number Truncated(Number x) {
    using namespace real6_in_double_detail;
    const Bits fits = AsBits(x > -kIntLimit) & AsBits(x < kIntLimit);  // false for a NaN too
    outside_ |= ~fits;
    const auto within = std::bit_cast<Number>(std::bit_cast<Bits>(x) & fits);  // else 0
    return __builtin_convertvector(__builtin_convertvector(within, Ints), Number);
  }

  // How near a chain's value y may come to a boundary before it is a doubt: steps x 2^-39 of
  // itself (docs/real6_in_double.md, chains).
  [[gnu::always_inline]] static Number Margin(Number y, int steps) {
    return Abs(y) * (steps * 0x1p-39);
  }
  // The nearest whole number to x, for magnitudes below 2^51: adding 1.5 x 2^52 leaves no bits
  // below the units, and taking it off again is exact.
  [[gnu::always_inline]] static Number Nearest(Number x) { return (x + 0x1.8p52) - 0x1.8p52; }
  [[gnu::always_inline]] static Number WithSignOf(Number x, Number size) {
    return std::bit_cast<Number>(std::bit_cast<Bits>(size) |
                                 (std::bit_cast<Bits>(x) & real6_in_double_detail::kDoubleSign));
  }
  // A magnitude near 2^31 or above is a doubt.
  [[gnu::always_inline]] void InIntRange(Number size) {
    outside_ |= ~AsBits(size < real6_in_double_detail::kIntLimit);  // a NaN too
  }
  // The whole part toward zero of a non-negative x below 2^51: its nearest whole number or the
  // one below; a doubt when x lies nearer than `margin` to a whole number.
  [[gnu::always_inline]] Number WholeBelow(Number x, Number margin) {
    const Number nearest = Nearest(x);
    outside_ |= AsBits(Abs(x - nearest) < margin);
    return nearest - Select(x < nearest, Spread(1), Spread(0));
  }
  // The whole part toward zero of x below 2^31 in magnitude, as WholeBelow takes it.
  [[gnu::always_inline]] Number WholePart(Number x, Number margin) {
    const Number size = Abs(x);
    InIntRange(size);
    return WithSignOf(x, WholeBelow(size, margin));
  }

  Bits outside_{};
  Bits dropped_{};
  // The whole numbers of WholeTerm, each below 2^40 when no bit from the 40th up is set.
  Bits whole_{};
};

}  // namespace veloran
