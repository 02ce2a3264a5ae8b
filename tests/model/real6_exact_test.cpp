// Every operation against an exact judge, over random operands across the whole range,
// operands of close exponents, and results built to fall exactly on (or next to) a halfway
// point between two neighbours.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/real6.h"
#include "market/real6_in_double.h"
#include "tests/model/real6_oracle.h"

namespace veloran {
namespace {

using oracle::Operands;

// Pairs per operation and per operand family. The sanitizer build is an order of magnitude
// slower, so it checks fewer; the optimised build checks over a million per operation.
#ifdef VELORAN_SLOW_BUILD
constexpr int kPairs = 100000;
#else
constexpr int kPairs = 300000;
#endif

using Op = std::function<Real6(Real6, Real6)>;
using ExactOp = std::function<oracle::Exact(Real6, Real6)>;

std::string Show(Real6 x) {
  return std::to_string(x.IsNegative()) + ":" + std::to_string(x.Exponent()) + ":" +
         std::to_string(x.Fraction());
}

// Checks op on each pair; stops at the first few failures so a fault reads clearly.
void CheckPairs(const char* name, const Op& op, const ExactOp& exact,
                const std::function<std::pair<Real6, Real6>()>& next, int count) {
  int failures = 0;
  for (int i = 0; i < count && failures < 5; ++i) {
    const auto [a, b] = next();
    std::optional<Real6> got;
    try {
      got = op(a, b);
    } catch (const NumericError&) {
      got.reset();
    }
    const std::string verdict = oracle::Judge(exact(a, b), got);
    if (!verdict.empty()) {
      ++failures;
      ADD_FAILURE() << name << " " << Show(a) << " , " << Show(b) << " -> "
                    << (got ? Show(*got) : std::string("error")) << ": " << verdict;
    }
  }
}

using Pairs = std::function<std::pair<Real6, Real6>()>;
using Family = std::function<std::pair<Real6, Real6>(Operands&)>;

// Four families: whole range, close exponents, exponents 38..42 apart (the operand's bits
// straddle the rounding point) and results built on a halfway point; check(pairs, count) is
// called for each.
void ForEachFamily(const char* name, const Family& halfway,
                   const std::function<void(const Pairs&, int)>& check) {
  Operands r(std::hash<std::string>{}(name));
  check([&] { return std::pair{r.Any(), r.Any()}; }, kPairs);
  check(
      [&] {
        const Real6 a = r.Make(r.Between(60, 200));
        return std::pair{a, r.Near(a, 3)};
      },
      kPairs);
  check(
      [&] {
        const Real6 a = r.Make(r.Between(50, 250));
        const int gap = r.Between(38, 42) * (r.Coin() ? 1 : -1);
        return std::pair{a, r.Make(std::clamp(a.Exponent() + gap, 1, 255))};
      },
      kPairs / 2);
  check([&] { return halfway(r); }, kPairs);
}

void CheckOperation(const char* name, const Op& op, const ExactOp& exact, const Family& halfway) {
  ForEachFamily(name, halfway,
                [&](const Pairs& next, int count) { CheckPairs(name, op, exact, next, count); });
}

// Whole numbers of up to 40 bits, and now and then one more, whose sums and products need
// no rounding (and now and then do).
std::pair<Real6, Real6> WholePair(Operands& r) {
  const auto whole = [&r] {
    const int bits = r.Between(1, 41);
    const std::uint64_t m = std::uint64_t{1} << (bits - 1) | r.Bits(bits - 1);
    const int lz = __builtin_clzll(m);
    const std::uint64_t fraction = (m << lz >> 24) & ((std::uint64_t{1} << 39) - 1);
    return Real6::FromParts(r.Coin(), static_cast<std::uint8_t>(Real6::kBias + bits - 1), fraction);
  };
  const Real6 a = whole();
  return {a, r.Coin() ? whole() : r.Near(a, 2)};
}

// b is half a step of a (or that plus or minus a little), so a + b or a - b sits on or next to
// a halfway point.
std::pair<Real6, Real6> HalfStepPair(Operands& r) {
  const Real6 a = r.Make(r.Between(45, 255));
  std::uint64_t fraction = 0;
  switch (r.Between(0, 3)) {
    case 0:
      fraction = 0;  // exactly half a step
      break;
    case 1:
      fraction = 1;  // a hair over
      break;
    case 2:
      fraction = (std::uint64_t{1} << 39) - 1;  // a hair under the next step, exponent - 1
      break;
    default:
      fraction = std::uint64_t{1} << 38;  // one and a half half-steps
      break;
  }
  const int shift = r.Between(0, 3) == 0 ? 41 : 40;
  const Real6 b =
      Real6::FromParts(r.Coin(), static_cast<std::uint8_t>(a.Exponent() - shift), fraction);
  return r.Coin() ? std::pair{a, b} : std::pair{b, a};
}

// Significands odd_a * 2^i and odd_b * 2^j with i + j = 38 or 39: the product's dropped bits
// are often exactly one half.
std::pair<Real6, Real6> HalfwayProduct(Operands& r) {
  const int ea = r.Between(70, 190);
  const int eb = r.Between(70, 190);
  if (r.Between(0, 3) == 0) {
    // Or a product just under 2^79, which often rounds up to the power of two.
    const std::uint64_t ma = (std::uint64_t{1} << 40) - 1 - r.Bits(38);
    __extension__ typedef unsigned __int128 U128;
    const auto mb = static_cast<std::uint64_t>(((U128{1} << 79) - 1) / ma);
    const std::uint64_t mask = (std::uint64_t{1} << 39) - 1;
    return {Real6::FromParts(r.Coin(), static_cast<std::uint8_t>(ea), ma & mask),
            Real6::FromParts(r.Coin(), static_cast<std::uint8_t>(eb), mb & mask)};
  }
  const int i = r.Between(0, 38);
  const int j = r.Between(38, 39) - i;
  const auto odd = [&](int zeros) {
    const int width = 40 - zeros;
    const std::uint64_t m = (std::uint64_t{1} << (width - 1)) | r.Bits(width - 1) | 1;
    return (m << zeros) & ((std::uint64_t{1} << 39) - 1);
  };
  return {Real6::FromParts(r.Coin(), static_cast<std::uint8_t>(ea), odd(i)),
          Real6::FromParts(r.Coin(), static_cast<std::uint8_t>(eb), odd(j))};
}

// A quotient cannot fall exactly halfway, but ma = mb * c / 2^41 (c odd, 41 bits) cut to a
// whole number puts it within a hair of one.
std::pair<Real6, Real6> NearHalfwayQuotient(Operands& r) {
  const std::uint64_t mb = (std::uint64_t{1} << 39) | r.Bits(39);
  const std::uint64_t c = (std::uint64_t{1} << 40) | r.Bits(40) | 1;
  __extension__ typedef unsigned __int128 U128;
  std::uint64_t ma = static_cast<std::uint64_t>((U128{mb} * c) >> 41) + r.Between(0, 1);
  ma = std::clamp(ma, std::uint64_t{1} << 39, (std::uint64_t{1} << 40) - 1);
  const int ea = r.Between(70, 190);
  const int eb = r.Between(70, 190);
  const auto frac = [](std::uint64_t m) { return m & ((std::uint64_t{1} << 39) - 1); };
  return {Real6::FromParts(r.Coin(), static_cast<std::uint8_t>(ea), frac(ma)),
          Real6::FromParts(r.Coin(), static_cast<std::uint8_t>(eb), frac(mb))};
}

// Quotients a hair's breadth from a halfway point: with c odd (41 bits) and b c = -1 or +1
// modulo 2^41, a = (b c +- 1) / 2^41 gives a / b = (c +- 1/b) / 2^41, within 2^-80 of
// one. Double arithmetic cannot tell these from the halfway point itself.
std::pair<Real6, Real6> TightHalfwayQuotient(Operands& r) {
  constexpr std::uint64_t kMod = std::uint64_t{1} << 41;
  for (;;) {
    const std::uint64_t c = kMod / 2 | r.Bits(40) | 1;
    std::uint64_t inverse = c;  // Newton's iteration doubles the correct low bits
    for (int i = 0; i < 6; ++i) inverse *= 2 - c * inverse;
    const bool above = r.Coin();
    const std::uint64_t b = (above ? 0 - inverse : inverse) & (kMod - 1);
    if (b < (std::uint64_t{1} << 39) || b >= (std::uint64_t{1} << 40)) continue;
    __extension__ typedef unsigned __int128 U128;
    const U128 product = U128{b} * c;
    const auto a = static_cast<std::uint64_t>((above ? product + 1 : product - 1) >> 41);
    if (a < (std::uint64_t{1} << 39) || a >= (std::uint64_t{1} << 40)) continue;
    const int ea = r.Between(70, 190);
    const int eb = std::clamp(ea + r.Between(-20, 20), 70, 190);
    const auto frac = [](std::uint64_t m) { return m & ((std::uint64_t{1} << 39) - 1); };
    return {Real6::FromParts(r.Coin(), static_cast<std::uint8_t>(ea), frac(a)),
            Real6::FromParts(r.Coin(), static_cast<std::uint8_t>(eb), frac(b))};
  }
}

TEST(Real6Exact, Addition) {
  CheckOperation(
      "add", [](Real6 a, Real6 b) { return a + b; }, oracle::ExactSum, HalfStepPair);
}

TEST(Real6Exact, Subtraction) {
  CheckOperation(
      "sub", [](Real6 a, Real6 b) { return a - b; },
      [](Real6 a, Real6 b) {
        // Negating an exact value is exact; the oracle sees b with its sign bit flipped.
        return oracle::ExactSum(a, Real6::FromParts(!b.IsNegative(), b.Exponent(), b.Fraction()));
      },
      HalfStepPair);
}

TEST(Real6Exact, Multiplication) {
  CheckOperation(
      "mul", [](Real6 a, Real6 b) { return a * b; }, oracle::ExactProduct, HalfwayProduct);
}

TEST(Real6Exact, Division) {
  // A zero divisor is an error, which the oracle does not judge: keep divisors non-zero.
  CheckOperation(
      "div", [](Real6 a, Real6 b) { return a / b; }, oracle::ExactQuotient, NearHalfwayQuotient);
  CheckOperation(
      "div, tight", [](Real6 a, Real6 b) { return a / b; }, oracle::ExactQuotient,
      TightHalfwayQuotient);
}

// The same operations carried out in double (Real6InDouble), kLanes pairs at a time, judged
// lane by lane wherever the group has no doubt. Each group has one pair of the family, in each
// lane in turn, beside easy ones (for which a doubt is rare): a doubt of the hard pair then
// loses one group, not a group of hard pairs. A result in doubt is no result; most operands
// here lie inside the checked range, so the count of judged results must show that most were.
// The policy takes in magnitudes of 2^-64 to 2^64 only, so the operands are moved there,
// keeping what makes them hard: their fractions, and for sums the gap between their exponents;
// for products and quotients each exponent goes within 20 of 1. The policy's sums, products
// and quotients are positive ones, as the game's are (any other is a doubt), so their operands
// are made positive; differences and the whole-number steps keep their signs.
enum class Step { kAdd, kSub, kMul, kDiv, kAddWhole, kSubWhole, kMulWhole, kDivWhole };

Real6 MovedTo(Real6 x, int exponent) {
  if (x.IsZero()) return x;
  return Real6::FromParts(x.IsNegative(), static_cast<std::uint8_t>(std::clamp(exponent, 1, 255)),
                          x.Fraction());
}

template <int kLanes>
void CheckInDouble(const char* name, Step step, const ExactOp& exact, const Family& family,
                   double leastJudged) {
  using InDouble = Real6InDouble<kLanes>;
  const bool keepGap = step == Step::kAdd || step == Step::kSub || step == Step::kAddWhole ||
                       step == Step::kSubWhole;
  const bool whole = step == Step::kAddWhole || step == Step::kSubWhole ||
                     step == Step::kMulWhole || step == Step::kDivWhole;
  const bool positive = step == Step::kAdd || step == Step::kMul || step == Step::kDiv;
  Operands easy(std::hash<std::string>{}(name) + kLanes);
  const auto filler = [&] {
    if (!whole)
      return std::pair{easy.Make(easy.Between(120, 140)), easy.Make(easy.Between(120, 140))};
    const Real6 a = FromInt(easy.Between(1, 1000000));
    const Real6 b = FromInt(easy.Between(1, 1000));
    return step == Step::kDivWhole ? std::pair{a * b, b} : std::pair{a, b};
  };
  int failures = 0;
  int judged = 0;
  int all = 0;
  ForEachFamily(name, family, [&](const Pairs& next, int count) {
    for (int i = 0; i < count / (2 * kLanes) && failures < 5; ++i, ++all) {
      std::array<std::pair<Real6, Real6>, kLanes> pairs;
      typename InDouble::Number a;
      typename InDouble::Number b;
      for (int k = 0; k < kLanes; ++k) {
        if (k != i % kLanes) {
          pairs[k] = filler();
        } else {
          const auto [x, y] = next();
          const int to = Real6::kBias - 20 + x.Exponent() % 41;
          const int yTo =
              keepGap ? y.Exponent() + to - x.Exponent() : Real6::kBias - 20 + y.Exponent() % 41;
          pairs[k] = {MovedTo(x, to), MovedTo(y, yTo)};
        }
        if (positive) pairs[k] = {Abs(pairs[k].first), Abs(pairs[k].second)};
        a[k] = ToDouble(pairs[k].first);
        b[k] = ToDouble(pairs[k].second);
      }
      InDouble n;
      typename InDouble::Number got{};
      switch (step) {
        case Step::kAdd:
          got = n.Add(a, b);
          break;
        case Step::kSub:
          got = n.Sub(a, b);
          break;
        case Step::kMul:
          got = n.Mul(a, b);
          break;
        case Step::kDiv:
          got = n.Div(a, b);
          break;
        case Step::kAddWhole:
          got = n.AddWhole(a, b);
          break;
        case Step::kSubWhole:
          got = n.SubWhole(a, b);
          break;
        case Step::kMulWhole:
          got = n.MulWhole(a, b);
          break;
        case Step::kDivWhole:
          got = n.DivWhole(a, b);
          break;
      }
      if (n.Doubtful()) continue;
      ++judged;
      for (int k = 0; k < kLanes; ++k) {
        const auto [x, y] = pairs[k];
        const std::string verdict = oracle::Judge(exact(x, y), FromDouble(got[k]));
        if (!verdict.empty()) {
          ++failures;
          ADD_FAILURE() << name << " in double, lane " << k << " of " << kLanes << ": " << Show(x)
                        << " , " << Show(y) << " -> " << Show(FromDouble(got[k])) << ": "
                        << verdict;
        }
      }
    }
  });
  EXPECT_GT(judged, leastJudged * all)
      << name << ", " << kLanes << " lanes: " << judged << " of " << all;
}

template <int kLanes>
void CheckEveryStepInDouble() {
  const auto negated = [](Real6 a, Real6 b) { return oracle::ExactSum(a, -b); };
  CheckInDouble<kLanes>("add", Step::kAdd, oracle::ExactSum, HalfStepPair, 0.3);
  CheckInDouble<kLanes>("sub", Step::kSub, negated, HalfStepPair, 0.3);
  CheckInDouble<kLanes>("mul", Step::kMul, oracle::ExactProduct, HalfwayProduct, 0.5);
  CheckInDouble<kLanes>("div", Step::kDiv, oracle::ExactQuotient, TightHalfwayQuotient, 0.5);
  CheckInDouble<kLanes>("div near halves", Step::kDiv, oracle::ExactQuotient, NearHalfwayQuotient,
                        0.5);
  CheckInDouble<kLanes>("add whole", Step::kAddWhole, oracle::ExactSum, WholePair, 0.1);
  CheckInDouble<kLanes>("sub whole", Step::kSubWhole, negated, WholePair, 0.1);
  CheckInDouble<kLanes>("mul whole", Step::kMulWhole, oracle::ExactProduct, WholePair, 0.005);
  // Quotients that come out whole, and now and then one that does not.
  CheckInDouble<kLanes>(
      "div whole", Step::kDivWhole, oracle::ExactQuotient,
      [](Operands& r) {
        const auto [a, b] = WholePair(r);
        const Real6 product = a * b;
        return r.Coin() ? std::pair{product, b} : std::pair{r.Near(product, 1), b};
      },
      0.15);
}

TEST(Real6Exact, InDoubleOneLane) {
  CheckEveryStepInDouble<1>();
}
TEST(Real6Exact, InDoubleTwoLanes) {
  CheckEveryStepInDouble<2>();
}
TEST(Real6Exact, InDoubleFourLanes) {
  CheckEveryStepInDouble<4>();
}

// Whole numbers out of double agree with TruncToInt, RoundToInt and IntPart, halves and signs
// included; past what an int holds they are in doubt where Real6 may still succeed or fail.
template <int kLanes>
void CheckWholeNumbersInDouble(const std::vector<Real6>& values) {
  using InDouble = Real6InDouble<kLanes>;
  for (const Real6 x : values) {
    for (const int conversion : {0, 1, 2}) {
      std::optional<Real6> want;
      try {
        want = conversion == 0   ? FromInt(TruncToInt(x))
               : conversion == 1 ? FromInt(RoundToInt(x))
                                 : IntPart(x);
      } catch (const NumericError&) {
      }
      InDouble n;
      const auto v = InDouble::Spread(ToDouble(x));
      // A chain of no steps is the value itself, whole numbers of which have no margin.
      const auto same = [&](auto&) __attribute__((always_inline)) {
        return v;
      };
      const auto got = conversion == 0   ? InDouble::FromInts(n.TruncToIntOf(same))
                       : conversion == 1 ? n.RoundToWholeOf(same)
                                         : n.Whole(v);
      if (n.Doubtful()) {
        EXPECT_GE(std::abs(ToDouble(x)), 2147483645.0) << Show(x);
      } else {
        ASSERT_TRUE(want.has_value()) << Show(x);
        EXPECT_EQ(FromDouble(got[kLanes - 1]), *want) << Show(x) << " conversion " << conversion;
      }
    }
  }
}

TEST(Real6Exact, WholeNumbersInDouble) {
  std::vector<Real6> values;
  for (const char* text : {"0", "0.5", "-0.5", "1.5", "-1.5", "2.5", "-2.5", "0.49999999",
                           "-0.49999999", "7.75", "-7.25", "1000000.5", "2147483646", "-2147483646",
                           "2147483646.5", "2147483647", "-2147483648", "2147483648"}) {
    values.push_back(Real6::FromDecimal(text));
  }
  Operands r(31);
  for (int i = 0; i < 20000; ++i) values.push_back(r.Make(r.Between(100, 170)));
  CheckWholeNumbersInDouble<1>(values);
  CheckWholeNumbersInDouble<4>(values);
}

// WholeOf, RoundToWholeOf and TruncToIntOf take a value worked out without the Real6 roundings
// of the steps that lead to it: the whole number must be the one the Real6 steps give, unless in
// doubt. Ratios at or a unit or two from whole numbers and halves come up as well as random ones,
// one such in each group beside random ones, in each lane in turn.
template <int kLanes>
void CheckWholeNumbersOfChains() {
  using InDouble = Real6InDouble<kLanes>;
  Operands r(41);
  int judged = 0;
  int all = 0;
  const Real6 ten = FromInt(10);
  const Real6 three = FromInt(3);
  const Real6 half = Real6::FromDecimal("0.5");
  for (int i = 0; i < 300000 / kLanes; ++i) {
    std::array<Real6, kLanes> as;
    std::array<Real6, kLanes> bs;
    typename InDouble::Number x;
    typename InDouble::Number y;
    for (int k = 0; k < kLanes; ++k) {
      const Real6 a = r.Make(r.Between(125, 145));
      Real6 b;
      switch (k == i % kLanes ? r.Between(0, 2) : 2) {
        case 0:  // a whole ratio, or one a hair off: (b / a) * 10 is near a whole number
          b = a * FromInt(r.Between(1, 4000));
          break;
        case 1:  // a ratio near a half: ((b * 3) / a) / 3 rounds near a halfway point
          b = a * (FromInt(r.Between(1, 4000)) + half);
          break;
        default:
          b = r.Make(r.Between(125, 145));
          break;
      }
      if (r.Coin()) b = Real6::FromParts(b.IsNegative(), b.Exponent(), b.Fraction() ^ r.Bits(2));
      // The chains' steps take positive values, as the game's do.
      as[k] = Abs(a);
      bs[k] = Abs(b);
      x[k] = ToDouble(as[k]);
      y[k] = ToDouble(bs[k]);
    }
    const auto c = [](Real6 v) { return InDouble::Constant(v); };
    InDouble forCut;
    InDouble forRound;
    InDouble forWhole;
    // Always inlined, as the market's chains are: no vector is passed to a call.
    const auto cut = forCut.TruncToIntOf([&](auto& u) __attribute__((always_inline)) {
      return u.Mul(u.Div(y, x), c(ten));
    });
    const auto rounded = forRound.RoundToWholeOf([&](auto& u) __attribute__((always_inline)) {
      return u.Div(u.Div(u.Mul(y, c(three)), x), c(three));
    });
    const auto whole = forWhole.WholeOf([&](auto& u) __attribute__((always_inline)) {
      return u.Add(u.Div(y, x), c(half));
    });
    all += 3 * kLanes;
    for (int k = 0; k < kLanes; ++k) {
      const Real6 a = as[k];
      const Real6 b = bs[k];
      if (!forCut.Doubtful()) {
        ASSERT_EQ(cut[k], TruncToInt((b / a) * ten)) << Show(a) << " " << Show(b);
      }
      if (!forRound.Doubtful()) {
        ASSERT_EQ(FromDouble(rounded[k]), FromInt(RoundToInt(((b * three) / a) / three)))
            << Show(a) << " " << Show(b);
      }
      if (!forWhole.Doubtful()) {
        ASSERT_EQ(FromDouble(whole[k]), IntPart((b / a) + half)) << Show(a) << " " << Show(b);
      }
    }
    judged += kLanes * (!forCut.Doubtful() + !forRound.Doubtful() + !forWhole.Doubtful());
  }
  EXPECT_GT(judged, all / 3) << kLanes << " lanes";
}

TEST(Real6Exact, WholeNumbersOfChains) {
  CheckWholeNumbersOfChains<1>();
  CheckWholeNumbersOfChains<2>();
  CheckWholeNumbersOfChains<4>();
}

TEST(Real6Exact, FromRatioAndFromInt) {
  std::mt19937_64 gen(7);
  int failures = 0;
  for (int i = 0; i < kPairs && failures < 5; ++i) {
    const auto num = static_cast<std::int64_t>(gen()) >> (gen() % 64);
    const std::uint64_t den = (gen() >> (gen() % 64)) | 1;
    const oracle::Exact exact{num < 0, oracle::Nat(num < 0 ? 0 - std::uint64_t(num) : num),
                              oracle::Nat(den), 0};
    const std::string verdict = oracle::Judge(exact, Real6::FromRatio(num, den));
    if (!verdict.empty()) {
      ++failures;
      ADD_FAILURE() << num << " / " << den << ": " << verdict;
    }
    const auto n = static_cast<std::int32_t>(gen());
    const Real6 x = FromInt(n);
    EXPECT_EQ(
        oracle::Judge({n < 0, oracle::Nat(n < 0 ? 0 - std::uint64_t(n) : n), oracle::Nat(1), 0}, x),
        "");
    if (n != INT32_MIN) {
      EXPECT_EQ(TruncToInt(x), n);
    }
  }
}

}  // namespace
}  // namespace veloran
