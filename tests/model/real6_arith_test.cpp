/*
 * Pins down Real6, a number with an 8-bit exponent and 39 stored fraction bits, and the random
 * generator that draws in it. Results are compared exactly, as doubles, raw bits or other Real6
 * values, so a change in a single rounding shows. The arithmetic tests work mostly at the edges:
 * halves, the limits of a 32-bit integer, and the top and bottom of the exponent range. The
 * generator tests step back from a wanted seed to the one before it, and the last ones cover clock
 * times.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "core/random.h"
#include "core/real6.h"
#include "tests/model/wave_play.h"

namespace veloran {
namespace {

// Reading a value back through double is exact: 40 bits fit its 53.
double ToDouble(Real6 x) {
  // Exponent 0 means zero. Without this return the leading bit restored below would turn it into
  // 2^-129.
  if (x.IsZero()) return 0;
  // The leading mantissa bit is not stored, so it is put back as bit 39. For 1 the exponent is 129
  // and the fraction 0, which gives 2^39 * 2^(129 - 168) = 1.
  const double m = std::ldexp(static_cast<double>(x.Fraction() | (1ULL << 39)), x.Exponent() - 168);
  return x.IsNegative() ? -m : m;
}

Real6 Dec(const char* text) {
  return Real6::FromDecimal(text);
}

// Constants are fixed while compiling.
constexpr Real6 kOnePointFour = Real6::FromDecimal("1.4");
static_assert(kOnePointFour.Exponent() == 129);
static_assert(Real6::FromDecimal("0.5") * Real6::FromDecimal("4") == FromInt(2));

TEST(Real6, DecimalConstantsAreNearest) {
  // The stored value is about 3.6e-13 below 1.4. Neighbouring values between 1 and 2 lie 2^-39
  // apart, so the nearest one may be off by at most 2^-40, about 9.1e-13.
  EXPECT_EQ(ToDouble(kOnePointFour), 1.3999999999996362);
  EXPECT_EQ(ToDouble(Dec("0.5")), 0.5);
  EXPECT_EQ(ToDouble(Dec("3")), 3.0);
  EXPECT_EQ(ToDouble(Dec("1000")), 1000.0);
  EXPECT_EQ(ToDouble(Dec("40000")), 40000.0);
  EXPECT_EQ(ToDouble(Dec("-0.05")), -0.05000000000001137);
  EXPECT_EQ(Dec("+2.50"), Dec("2.5"));
  EXPECT_TRUE(Dec("0.000").IsZero());
  EXPECT_EQ(Dec("0.1").Bits(), Real6::FromRatio(1, 10).Bits());
  EXPECT_THROW(Dec("1,5"), NumericError);
  EXPECT_THROW(Dec(""), NumericError);
}

// What a DOS program would have found in the six bytes, whatever order the fields are held in.
TEST(Real6, BitsAreTheSixBytesOfTheDosReal) {
  EXPECT_EQ(FromInt(1).Bits(), 0x81u);
  // The exponent is the lowest byte, the fraction lies above it and the sign is bit 47. In -1.5
  // the sign and the top fraction bit, worth a half, make the leading C.
  EXPECT_EQ(Dec("-1.5").Bits(), 0xC00000000081u);
  EXPECT_EQ(kOnePointFour.Bits(), 0x333333333381u);
  EXPECT_EQ(Real6{}.Bits(), 0u);
  const Real6 parts = Real6::FromParts(true, 200, 0x5A5A5A5A5Au);
  EXPECT_TRUE(parts.IsNegative());
  EXPECT_EQ(parts.Exponent(), 200);
  EXPECT_EQ(parts.Fraction(), 0x5A5A5A5A5Au);
  // The sign turns the top fraction byte 5A into DA, and the exponent 200 is the final C8.
  EXPECT_EQ(parts.Bits(), 0xDA5A5A5A5AC8u);
}

TEST(Real6, ConversionsToWholeNumbers) {
  struct Case {
    Real6 x;
    std::int32_t trunc;
    std::int32_t round;
    double whole;
  };
  // This is -2^-124, close to the smallest magnitude of 2^-128, so it tries the conversions on a
  // value far below one.
  const Real6 tiny = Real6::FromRatio(1, 1ULL << 62) * Real6::FromRatio(-1, 1ULL << 62);
  const Case cases[] = {
      {Dec("2.5"), 2, 3, 2.0},
      {Dec("-2.5"), -2, -3, -2.0},
      {Dec("2.7"), 2, 3, 2.0},
      {Dec("-2.7"), -2, -3, -2.0},
      {Dec("0.5"), 0, 1, 0.0},
      {Dec("-0.5"), 0, -1, 0.0},
      {Dec("0.4999"), 0, 0, 0.0},
      {Dec("0.75"), 0, 1, 0.0},
      {Real6{}, 0, 0, 0.0},
      {tiny, 0, 0, 0.0},
      {Dec("1"), 1, 1, 1.0},
      {Dec("-1"), -1, -1, -1.0},
      {Dec("1.5"), 1, 2, 1.0},
      {Dec("2147483647"), 2147483647, 2147483647, 2147483647.0},
      {Dec("-2147483647.4"), -2147483647, -2147483647, -2147483647.0},
  };
  // Truncation and IntPart cut toward zero, while RoundToInt takes halves away from zero: -2.5
  // gives -2 and -3.
  for (const Case& c : cases) {
    EXPECT_EQ(TruncToInt(c.x), c.trunc) << ToDouble(c.x);
    EXPECT_EQ(RoundToInt(c.x), c.round) << ToDouble(c.x);
    EXPECT_EQ(ToDouble(IntPart(c.x)), c.whole) << ToDouble(c.x);
    // A whole part of zero is the one zero, with no sign.
    if (c.whole == 0) {
      // The double comparison above cannot tell a negative zero from zero, so the bits are checked
      // for a stray sign.
      EXPECT_EQ(IntPart(c.x).Bits(), 0u);
    }
  }
}

TEST(Real6, IntPartKeepsLargeValues) {
  const Real6 big = FromInt(1 << 20) * FromInt(1 << 19) + FromInt(1);  // 2^39 + 1
  // From 2^39 up the lowest of the 40 mantissa bits is worth at least 1, so there is no fraction
  // to cut off.
  EXPECT_EQ(IntPart(big), big);
  EXPECT_EQ(IntPart(-big), -big);
  const Real6 huge = FromInt(1 << 30) * FromInt(1 << 30) * Dec("1.5");
  EXPECT_EQ(IntPart(huge), huge);
  // Just below 2^39 the lowest fraction bit is the half.
  const Real6 half_below = FromInt(1 << 20) * FromInt(1 << 18) + Dec("0.5");
  EXPECT_EQ(ToDouble(IntPart(half_below)), std::ldexp(1.0, 38));
}

TEST(Real6, OutOfRangeConversionsThrow) {
  const Real6 two31 = FromInt(1 << 16) * FromInt(1 << 15);
  EXPECT_THROW(TruncToInt(two31), NumericError);
  // The accepted range is symmetric: -2^31 would fit a 32-bit integer but is still refused,
  // although FromInt takes it.
  EXPECT_THROW(TruncToInt(-two31), NumericError);
  EXPECT_THROW(RoundToInt(two31), NumericError);
  // Rounds to 2^31.
  EXPECT_THROW(RoundToInt(FromInt(2147483647) + Dec("0.5")), NumericError);
  // The same 2147483647.5 that overflows when rounded is in range when truncated.
  EXPECT_EQ(TruncToInt(FromInt(2147483647) + Dec("0.5")), 2147483647);
  EXPECT_EQ(RoundToInt(FromInt(2147483647) + Dec("0.25")), 2147483647);
}

TEST(Real6, FromIntIsExactAcrossTheRange) {
  const std::int32_t values[] = {0,
                                 1,
                                 -1,
                                 7,
                                 -42,
                                 1 << 30,
                                 (1 << 30) - 1,
                                 2147483647,
                                 -2147483647,
                                 std::numeric_limits<std::int32_t>::min()};
  for (std::int32_t n : values) EXPECT_EQ(ToDouble(FromInt(n)), static_cast<double>(n)) << n;
  // 2^31 does not fit the argument of FromInt, so it is built as 2^30 * 2 and then negated.
  EXPECT_EQ(FromInt(std::numeric_limits<std::int32_t>::min()), -(FromInt(1 << 30) * FromInt(2)));
}

TEST(Real6, ArithmeticErrors) {
  const Real6 max = Real6::FromParts(false, 255, (1ULL << 39) - 1);
  EXPECT_THROW(FromInt(1) / Real6{}, NumericError);
  EXPECT_THROW(Real6{} / Real6{}, NumericError);
  EXPECT_THROW(max + max, NumericError);
  EXPECT_THROW(max * FromInt(2), NumericError);
  EXPECT_THROW(max / Dec("0.5"), NumericError);
  EXPECT_THROW(Real6::FromRatio(1, 0), NumericError);
  // EXPECT_THROW looks only at the type, so the message needs its own catch. If nothing were
  // thrown this block would pass silently, but the first check of the test covers that.
  try {
    static_cast<void>(FromInt(1) / Real6{});
  } catch (const NumericError& e) {
    EXPECT_STREQ(e.what(), "division by zero");
  }
  // Half a step above the largest value rounds up past the top; a little less does not.
  const Real6 half_step = Real6::FromParts(false, 255 - 40, 0);
  // At exponent 255 neighbouring values lie 2^87 apart. Exponent 215 is 2^86, exactly half of
  // that, and exponent 214 is 2^85, a quarter, which rounding drops.
  EXPECT_THROW(max + half_step, NumericError);
  EXPECT_EQ(max + Real6::FromParts(false, 255 - 41, 0), max);
}

TEST(Real6, UnderflowGivesZero) {
  const Real6 min = Real6::FromParts(false, 1, 0);
  EXPECT_EQ(ToDouble(min), std::ldexp(1.0, -128));
  EXPECT_TRUE((min * Dec("0.5")).IsZero());
  EXPECT_TRUE((min / FromInt(3)).IsZero());
  EXPECT_EQ((-min) * Dec("0.5"), Real6{});  // no negative zero
  EXPECT_EQ(min * FromInt(1), min);
  // However close below the smallest value, a result is zero.
  const Real6 almost_one = Real6::FromParts(false, 128, (1ULL << 39) - 1);  // 1 - 2^-40
  // The exact product is 2^-128 - 2^-168, which would need exponent 0 with all fraction bits set.
  // Comparing bits shows that the fraction is cleared too.
  EXPECT_EQ((min * almost_one).Bits(), 0u);
  // The divisor is 1 + 2^-39, the next value after 1, so the quotient falls just short of the
  // smallest value.
  EXPECT_EQ((min / (FromInt(1) + Real6::FromParts(false, 129 - 39, 0))).Bits(), 0u);
  const Real6 next = Real6::FromParts(false, 1, 1);
  EXPECT_EQ((next - min).Bits(), 0u);  // 2^-167 is below the smallest value
}

TEST(Real6, SignsAndOrdering) {
  const Real6 a = Dec("-2.5");
  EXPECT_EQ(Abs(a), Dec("2.5"));
  EXPECT_EQ(-(-a), a);
  EXPECT_EQ((-Real6{}).Bits(), 0u);
  EXPECT_EQ((a - a).Bits(), 0u);
  // Exponent 0 is zero whatever sign and fraction come with it, so FromParts must not let two
  // different zeros exist.
  EXPECT_EQ(Real6::FromParts(true, 0, 123), Real6{});
  const Real6 sorted[] = {-Real6::FromParts(false, 255, 5),
                          Dec("-3"),
                          Dec("-2.5"),
                          -Real6::FromParts(false, 1, 0),
                          Real6{},
                          Real6::FromParts(false, 1, 0),
                          Dec("0.5"),
                          Dec("1.4"),
                          FromInt(2),
                          Real6::FromParts(false, 200, 0)};
  // The list is in ascending order, so comparing two indices gives the expected order of any pair,
  // including a value with itself.
  for (std::size_t i = 0; i < std::size(sorted); ++i) {
    for (std::size_t j = 0; j < std::size(sorted); ++j) {
      EXPECT_EQ(sorted[i] <=> sorted[j], i <=> j) << i << " " << j;
    }
  }
}

TEST(Random, StandardSeedSequence) {
  Random random;
  random.RandomSeed = StandardSeed;
  const std::uint32_t seeds[] = {2335298922u, 1699992339u, 1678830432u, 145889505u};
  const double values[] = {0.5437291511334479, 0.39581031049601734, 0.390883170068264,
                           0.03396754735149443};
  for (int i = 0; i < 4; ++i) {
    const Real6 r = NextRandom(random);
    EXPECT_EQ(random.RandomSeed, seeds[i]);
    EXPECT_EQ(ToDouble(r), values[i]);
    // A 32-bit seed fits in the 40-bit mantissa, so dividing it by 2^32 loses nothing.
    EXPECT_EQ(ToDouble(r), std::ldexp(static_cast<double>(seeds[i]), -32));
  }
}

TEST(Random, ZeroSeedAndExtremes) {
  // The seed before 0: the multiplier is odd, so it has an inverse mod 2^32 (Newton's steps).
  std::uint32_t inverse = 134775813u;
  // An odd number is its own inverse mod 8, so the start has three correct bits. Each step doubles
  // them: 6, 12, 24, 48. The fourth step already covers all 32 bits and the fifth changes nothing.
  for (int i = 0; i < 5; ++i) inverse *= 2u - 134775813u * inverse;
  // A step multiplies the seed by 134775813 and adds 1, so going back subtracts 1 and multiplies
  // by the inverse, with unsigned wraparound.
  const std::uint32_t before_zero = (0u - 1u) * inverse;
  Random random;
  random.RandomSeed = before_zero;
  EXPECT_TRUE(NextRandom(random).IsZero());
  EXPECT_EQ(random.RandomSeed, 0u);
  const Real6 r = NextRandom(random);
  // The added 1 carries the generator on from seed 0, which would otherwise repeat for ever.
  EXPECT_EQ(random.RandomSeed, 1u);
  EXPECT_EQ(ToDouble(r), std::ldexp(1.0, -32));
  // The largest draw is exact too, and stays below 1.
  random.RandomSeed = (0xFFFFFFFFu - 1u) * inverse;
  EXPECT_EQ(ToDouble(NextRandom(random)), 1.0 - std::ldexp(1.0, -32));
}

// The draw is built from the seed's bits directly: it must be the quotient seed / 2^32 for a
// seed of every bit length, at both ends of each.
TEST(Random, EveryDrawIsTheSeedOver2To32) {
  for (int bits = 1; bits <= 32; ++bits) {
    const std::uint64_t low = std::uint64_t{1} << (bits - 1);
    // For four bits these are 8, 15 and 13: the top bit alone, all bits set, and a mixture. They
    // are held in 64 bits because 2 * low reaches 2^32 at the last length.
    for (const std::uint64_t seed : {low, 2 * low - 1, low + (low >> 1) + 1}) {
      Random random;
      random.RandomSeed = SeedBefore(static_cast<std::uint32_t>(seed));
      EXPECT_EQ(NextRandom(random), Real6::FromRatio(static_cast<std::int64_t>(seed), 1ULL << 32))
          << seed;
    }
  }
}

TEST(Random, SeedFromClock) {
  Random random;
  SeedFromClock(random, TimeOfDay{14, 5, 30, 25});
  // Seconds and hundredths form the high 16 bits, hours and minutes the low 16: (30 * 256 + 25) *
  // 65536 + 14 * 256 + 5.
  EXPECT_EQ(random.RandomSeed, 504958469u);
  SeedFromClock(random, TimeOfDay{23, 59, 59, 99});
  EXPECT_EQ(random.RandomSeed, (59u * 256 + 99) * 65536 + 23 * 256 + 59);
}

TEST(Random, ParseTimeOfDay) {
  const std::optional<TimeOfDay> t = ParseTimeOfDay("22:20:32.01");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->Hours, 22);
  EXPECT_EQ(t->Minutes, 20);
  EXPECT_EQ(t->Seconds, 32);
  EXPECT_EQ(t->Hundredths, 1);
  const std::optional<TimeOfDay> last = ParseTimeOfDay("23:59:59.99");
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->Hundredths, 99);
  for (const TimeOfDay& clock : {TimeOfDay{0, 0, 0, 0}, TimeOfDay{7, 1, 52, 15}, *last}) {
    const std::optional<TimeOfDay> back = ParseTimeOfDay(ClockText(clock));
    // The parser refuses a one-digit hour, so 7:01 comes back only if ClockText writes the leading
    // zero.
    ASSERT_TRUE(back.has_value()) << ClockText(clock);
    EXPECT_EQ(ClockText(*back), ClockText(clock));
  }
  for (const char* bad :
       {"", "24:00:00.00", "12:60:00.00", "12:00:60.00", "2:20:32.01", "22:20:32", "22:20:32.1",
        "22:20:32.011", "22-20-32.01", "2a:20:32.01", "22:20:32.-1"}) {
    // The last text has the right length and separators, so it is refused only if the sign is not
    // taken as part of a number.
    EXPECT_FALSE(ParseTimeOfDay(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace veloran
