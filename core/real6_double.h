// Real6 arithmetic carried out in double, for loops that do many operations in a row.
//
// Every Real6 value is exactly a double (40 significant bits, a far wider exponent range). A
// double operation rounds the exact result once, to 53 bits; rounding that to 40 bits again,
// halves away from zero, gives the Real6 result unless the 13 bits dropped are exactly one
// half: below a half (above it) the exact result was below (above) the Real6 halfway point
// too, since the first rounding moved it by at most 2^-14 of a Real6 unit. On a half the
// operation works out exactly what the first rounding took off and rounds by its sign.
//
// What double cannot follow is the ends of the Real6 range, where results become zero or
// overflow: every result is checked to be zero or of a magnitude in [2^-120, 2^120), and any
// other is a doubt. The check can go by the exponent alone: the first result to fall outside
// comes from values inside the range (or Real6 values), and so is zero only when it is
// exactly zero, never a denormal. A caller that finds no doubt at the end has the Real6
// results; one that finds any works the step out again with Real6.
//
// Each operation rounds its result through its bits, so the compiler can never fuse two of
// them into one (a multiply-add would round once where Real6 rounds twice). All of it takes
// double arithmetic as IEEE 754 does it in the default mode, rounding to nearest; nothing in
// the program changes that mode.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/real6.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veloran {

namespace real6_double_detail {

inline constexpr std::uint64_t kDoubleSign = 1ULL << 63;
inline constexpr std::uint64_t kReal6Sign = 1ULL << 47;
// A Real6 exponent byte E is the double exponent E + kRebias (biases 129 and 1023), which is
// 894.
inline constexpr std::uint64_t kRebias = 1023 - Real6::kBias;
static_assert(kRebias == 894);
// The 13 fraction bits of a double below the 39 of a Real6, and their half.
inline constexpr int kDroppedBits = 52 - Real6::kFractionBits;
inline constexpr std::uint64_t kDropped = (1ULL << kDroppedBits) - 1;
inline constexpr std::uint64_t kHalf = 1ULL << (kDroppedBits - 1);
// By the top 12 bits of a double (sign and exponent): 1 where a result is in doubt, an
// exponent that is neither zero nor of a magnitude in [2^-120, 2^120).
inline constexpr std::array<std::uint8_t, 4096> kOutside = [] {
  std::array<std::uint8_t, 4096> outside{};
  for (int top = 0; top < 4096; ++top) {
    const int exponent = top & 0x7FF;
    outside[top] = exponent != 0 && (exponent < 1023 - 120 || exponent >= 1023 + 120);
  }
  return outside;
}();

}  // namespace real6_double_detail

// The double that is x. Its bits, moved to the places of a double's, are the double 2^894
// times smaller (a normal one, as Real6 exponents start at 1; zero stays zero), and scaling
// by a power of two is exact.
[[gnu::always_inline]] constexpr double ToDouble(Real6 x) {
  using namespace real6_double_detail;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const std::uint64_t moved = ((bits & ~kReal6Sign) << kDroppedBits) | ((bits & kReal6Sign) << 16);
  return std::bit_cast<double>(moved) * 0x1p894;
}

// The Real6 that is d, a result of Real6InDouble (or a Real6 made double) without a doubt.
[[gnu::always_inline]] constexpr Real6 FromDouble(double d) {
  using namespace real6_double_detail;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
  const std::uint64_t magnitude = bits & ~kDoubleSign;
  if (magnitude == 0) return Real6{};  // zero has no sign
  return std::bit_cast<Real6>(((magnitude - (kRebias << 52)) >> kDroppedBits) |
                              ((bits & kDoubleSign) >> 16));
}

// The bits of FromDouble(x) from x * 2^-894, for the loops below: the scaling is exact (the
// smallest Real6 magnitude becomes the smallest normal double), it leaves the exponent of a
// Real6 value in its lowest 8 bits and zero all bits clear, and adding 0 turns a zero of
// either sign into the one with none.
[[gnu::always_inline]] constexpr std::uint64_t Real6BitsOfScaled(double scaled) {
  using namespace real6_double_detail;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(scaled);
  return ((bits & ~kDoubleSign) >> kDroppedBits) | ((bits & kDoubleSign) >> 16);
}

// ToDouble and FromDouble over whole tables, in plain loops that the compiler carries out
// several values at a time: a market round loads and stores a dozen tables of 32. Each value
// is reached through its bits (a Real6 is its one 64-bit member, so a pointer to it points
// to them too): a copy of the class is one access too many for the vectoriser.
template <std::size_t N>
[[gnu::always_inline]] inline void ToDoubles(const std::array<Real6, N>& in,
                                             std::array<double, N>& out) {
  using namespace real6_double_detail;
  static_assert(sizeof(Real6) == sizeof(std::uint64_t));
  for (std::size_t i = 0; i < N; ++i) {
    const std::uint64_t bits = *reinterpret_cast<const std::uint64_t*>(&in[i]);
    const std::uint64_t moved =
        ((bits & ~kReal6Sign) << kDroppedBits) | ((bits & kReal6Sign) << 16);
    out[i] = std::bit_cast<double>(moved) * 0x1p894;
  }
}
template <std::size_t N>
[[gnu::always_inline]] inline void FromDoubles(const std::array<double, N>& in,
                                               std::array<Real6, N>& out) {
  using namespace real6_double_detail;
  for (std::size_t i = 0; i < N; ++i) {
    *reinterpret_cast<std::uint64_t*>(&out[i]) = Real6BitsOfScaled(in[i] * 0x1p-894 + 0.0);
  }
}

// The operations of Real6 on doubles that hold Real6 values, keeping note of any doubt.
class Real6InDouble {
 public:
  // A value of the state: a Real6 value needs no check.
  [[gnu::always_inline]] static double Load(Real6 x) { return ToDouble(x); }

  // Each operation says, when asked, what the double rounding took off: the exact result
  // less the double one, exactly, or at least with its sign. Asked only when the bits dropped
  // are a half, which happens often for exact results (a sum of terms one exponent apart, a
  // product by a small whole number) and about once in 2^13 operations otherwise.
  [[gnu::always_inline]] double Add(double a, double b) {
    const double sum = a + b;
    return Checked(Rounded(sum, [a, b, sum] {
      const double bPart = sum - a;
      return (a - (sum - bPart)) + (b - bPart);
    }));
  }
  [[gnu::always_inline]] double Sub(double a, double b) { return Add(a, -b); }
  [[gnu::always_inline]] double Mul(double a, double b) {
    const double product = a * b;
    return Checked(Rounded(product, [a, b, product] { return std::fma(a, b, -product); }));
  }
  // A zero divisor gives an infinity or a NaN, which lie outside the range like any other.
  [[gnu::always_inline]] double Div(double a, double b) {
    const double quotient = a / b;
    return Checked(Rounded(quotient, [a, b, quotient] {
      const double remainder = std::fma(-quotient, b, a);  // exact
      return b > 0 ? remainder : -remainder;
    }));
  }

  // Div(a, b) from b's reciprocal in double, 1 / b as the division rounds it, for many
  // quotients by one divisor: a times it is within 2.01 units of the 53rd bit of the true
  // quotient, so it rounds the same unless it lies within four units of a halfway point,
  // when the division is done after all.
  [[gnu::always_inline]] double DivByReciprocal(double a, double b, double reciprocal) {
    using namespace real6_double_detail;
    const double approximate = a * reciprocal;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(approximate);
    if (((bits + 4 - kHalf) & kDropped) <= 8) [[unlikely]] {
      return Div(a, b);
    }
    return Checked(RoundedAwayFromZero(approximate));
  }

  // a + b, a - b and a * b for operands whose results need no rounding (whole numbers below
  // 2^40, say). A double result with the 13 bits below a Real6 clear is the Real6 result:
  // exact, or within 2^-14 of a unit of a Real6 value, far from any halfway point. It is
  // taken as it is, and one with any of those bits set is a doubt. No rounding stands
  // between one such operation and the next.
  [[gnu::always_inline]] double AddExact(double a, double b) { return Unrounded(a + b); }
  [[gnu::always_inline]] double SubExact(double a, double b) { return Unrounded(a - b); }
  [[gnu::always_inline]] double MulExact(double a, double b) { return Unrounded(a * b); }

  // TruncToInt and RoundToInt; a magnitude near 2^31 or above is a doubt (the result is then
  // not to be used).
  [[gnu::always_inline]] std::int32_t Trunc(double x) {
    const bool fits = x > -kIntLimit && x < kIntLimit;  // false for a NaN too
    doubt_ |= static_cast<std::uint8_t>(!fits);
    return fits ? static_cast<std::int32_t>(x) : 0;
  }
  [[gnu::always_inline]] std::int32_t Round(double x) {
    const std::int32_t whole = Trunc(x);
    // The part below the units is exact in double.
    const double rest = x - static_cast<double>(whole);
    return whole + (rest >= 0.5) - (rest <= -0.5);
  }

  // x, a result in plain double that stands for a Real6 one, checked against the ends of
  // the range like the results of the operations above.
  [[gnu::always_inline]] double Checked(double x) {
    doubt_ |= real6_double_detail::kOutside[std::bit_cast<std::uint64_t>(x) >> 52];
    return x;
  }

  // Trunc and Round of a value y worked out in plain double, without the Real6 roundings of
  // the (at most four) operations that led to it: each of those moves its result by at most
  // 2^-40 of it, and double's own by far less, so y lies within 2^-37 of itself of what the
  // Real6 steps give. Unless that could put the two on different sides of a whole number
  // (of a half, for Round), the result is the same; when it could, it is a doubt. Every step
  // but the last goes through Checked, or a Real6 step might have overflowed (or become zero)
  // where the double one did not; for the last, Trunc's own bound does the same, and a value
  // too small for Real6 gives zero either way.
  [[gnu::always_inline]] std::int32_t TruncUnrounded(double y) {
    const std::int32_t whole = Trunc(y);
    const double part = std::fabs(y - static_cast<double>(whole));  // exact
    NearBoundary(part, y);
    return whole;
  }
  [[gnu::always_inline]] std::int32_t RoundUnrounded(double y) {
    const std::int32_t whole = Trunc(y);
    const double rest = y - static_cast<double>(whole);  // exact
    NearBoundary(std::fabs(std::fabs(rest) - 0.5), y);
    return whole + (rest >= 0.5) - (rest <= -0.5);
  }

  bool Doubtful() const { return doubt_ != 0 || (dropped_ & real6_double_detail::kDropped) != 0; }

 private:
  friend class Real6InDoubleLanes;

  // A doubt when y is within 2^-36 of itself of the boundary, a distance away (or of the one
  // a whole unit further: for TruncUnrounded's part near 1).
  [[gnu::always_inline]] void NearBoundary(double distance, double y) {
    const double margin = std::fabs(y) * 0x1p-36;
    doubt_ |= static_cast<std::uint8_t>((distance <= margin) | (1 - distance <= margin));
  }

  // Below 2^31 by more than the one that rounding may add.
  static constexpr double kIntLimit = 2147483647.0 - 1.0;

  [[gnu::always_inline]] double Unrounded(double x) {
    using namespace real6_double_detail;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    doubt_ |= kOutside[bits >> 52];
    // Only whether any such bit was ever set counts, so they are gathered and looked at once.
    dropped_ |= bits;
    return x;
  }

  // x, the double result of an operation, rounded to a Real6 value; error() is what the
  // double rounding took off, asked only when the bits dropped are a half.
  template <typename Error>
  [[gnu::always_inline]] static double Rounded(double x, Error error) {
    using namespace real6_double_detail;
    // Adding the half carries into the kept bits when the dropped ones are above it, and
    // into the exponent when the kept ones are all ones: halves away from zero.
    const std::uint64_t up = std::bit_cast<std::uint64_t>(x) + kHalf;
    if ((up & kDropped) == 0) [[unlikely]] {
      // Exactly a half, or a rounding up onto one, goes away from zero like a half; only a
      // rounding down onto a half (an error of the other sign than x) goes toward zero.
      const double e = error();
      if (e != 0 && (e < 0) != (x < 0)) return std::bit_cast<double>(up - (kHalf << 1));
    }
    return RoundedAwayFromZero(x);
  }

  // The same bits as in Rounded, worked on in the vector registers where x already is: one
  // operation's result feeds the next, and moving it to an integer register and back would
  // lengthen every chain of them (a sum over the enterprises, say) several times over. The
  // tests above look at a copy off that path. (The upper lane is never used: _mm_set1_pd
  // rather than _mm_set_sd, whose zeroing move valgrind cannot run in the AVX build.)
  [[gnu::always_inline]] static double RoundedAwayFromZero(double x) {
    using namespace real6_double_detail;
#if defined(__SSE2__)
    const __m128i bits = _mm_castpd_si128(_mm_set1_pd(x));
    const __m128i up = _mm_add_epi64(bits, _mm_set1_epi64x(static_cast<long long>(kHalf)));
    return _mm_cvtsd_f64(
        _mm_castsi128_pd(_mm_and_si128(up, _mm_set1_epi64x(static_cast<long long>(~kDropped)))));
#else
    return std::bit_cast<double>((std::bit_cast<std::uint64_t>(x) + kHalf) & ~kDropped);
#endif
  }

  std::uint8_t doubt_ = 0;
  std::uint64_t dropped_ = 0;
};

// On x86-64 Linux the loops that work on four values at a time (Real6InDoubleLanes below) are
// built for machines with AVX2, where four lanes are one instruction, each such function in
// a version beside one for other machines that works on one value at a time: without AVX2
// the compiler carries four lanes out piece by piece, dearer than one value at a time.
#if defined(__x86_64__) && defined(__linux__) && !defined(VELORAN_BASELINE_ONLY)
#define VELORAN_FOUR_LANES 1
#define VELORAN_FOUR_LANES_TARGET __attribute__((target("avx2,fma")))
#define VELORAN_ONE_LANE_TARGET __attribute__((target("default")))
#else
#define VELORAN_FOUR_LANES 0
#endif

// The four-lane operations are always inlined, so the way a 256-bit vector would be passed
// to a call is never used: the compiler's note on it for machines without AVX (-Wpsabi) does
// not apply, where the compiler knows the warning.
#if defined(__clang__)
#if __has_warning("-Wpsabi")
#define VELORAN_QUIET_PSABI 1
#endif
#elif defined(__GNUC__)
#define VELORAN_QUIET_PSABI 1
#endif
#ifdef VELORAN_QUIET_PSABI
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace real6_double_detail {

// Four values side by side, in the compiler's vector types: one vector instruction where the
// machine has 256-bit registers, two or four plain ones where it has less.
__extension__ typedef double Lanes __attribute__((vector_size(32)));
__extension__ typedef std::uint64_t LaneBits __attribute__((vector_size(32)));
__extension__ typedef std::int64_t LaneMask __attribute__((vector_size(32)));
__extension__ typedef std::int32_t LaneInts __attribute__((vector_size(16)));

// Whether any lane has any bit set, and whether any has its top bit set. The upper two lanes
// are folded onto the lower two first: one shuffle instead of two moves out.
[[gnu::always_inline]] inline std::uint64_t AllLanes(LaneBits m) {
  const LaneBits folded = m | __builtin_shufflevector(m, m, 2, 3, 0, 1);
  return folded[0] | folded[1];
}
[[gnu::always_inline]] inline bool AnyLane(LaneMask m) {
  return AllLanes(reinterpret_cast<LaneBits>(m)) != 0;
}
// A test of a few low bits against a bound then takes a subtraction, and no compare of 64-bit
// lanes, which machines before SSE4 do not have.
[[gnu::always_inline]] inline bool AnyLaneTop(LaneBits m) {
  return (AllLanes(m) >> 63) != 0;
}

}  // namespace real6_double_detail

// The operations of Real6InDouble on four values at a time (four enterprises, say), each
// lane worked out and checked exactly as Real6InDouble works out and checks one value. The
// rare lanes whose rounding needs a closer look (a result on a half, a quotient near one)
// send all four through Real6InDouble one by one.
class Real6InDoubleLanes {
 public:
  using V = real6_double_detail::Lanes;

  [[gnu::always_inline]] static V Splat(double x) { return V{x, x, x, x}; }
  [[gnu::always_inline]] static V Get(const double* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  [[gnu::always_inline]] static void Put(double* p, V v) { std::memcpy(p, &v, sizeof v); }
  // ToDouble of four Real6 values in a row, and FromDouble of the lanes where the mask is
  // set back into them, as ToDoubles and FromDoubles do.
  [[gnu::always_inline]] static V Load(const Real6* x) {
    using namespace real6_double_detail;
    LaneBits bits;
    std::memcpy(&bits, x, sizeof bits);
    const LaneBits moved = ((bits & ~kReal6Sign) << kDroppedBits) | ((bits & kReal6Sign) << 16);
    return reinterpret_cast<V>(moved) * 0x1p894;
  }
  [[gnu::always_inline]] static void StoreWhere(real6_double_detail::LaneMask m, Real6* x, V v) {
    using namespace real6_double_detail;
    // Real6BitsOfScaled, lane by lane.
    const auto bits = reinterpret_cast<LaneBits>(v * 0x1p-894 + 0.0);
    const LaneBits real6 = ((bits & ~kDoubleSign) >> kDroppedBits) | ((bits & kDoubleSign) >> 16);
    LaneBits before;
    std::memcpy(&before, x, sizeof before);
    const LaneBits after = m ? real6 : before;
    std::memcpy(static_cast<void*>(x), &after, sizeof after);
  }
  // Per lane, yes where the mask is set and no where it is not.
  [[gnu::always_inline]] static V Select(real6_double_detail::LaneMask m, V yes, V no) {
    return m ? yes : no;
  }

  // What a step's results may be: any value, or positive ones only, for the steps whose results
  // the game never has as zero or below. The check of the latter is cheaper, and a zero or a
  // negative result there is a doubt, worked out again in Real6 like any other.
  enum Results { kAny, kPositive };

  template <Results kResults = kAny>
  [[gnu::always_inline]] V Add(V a, V b) {
    return Rounded<kResults>(a + b, [this, a, b](int i) { return one_.Add(a[i], b[i]); });
  }
  template <Results kResults = kAny>
  [[gnu::always_inline]] V Sub(V a, V b) {
    return Rounded<kResults>(a - b, [this, a, b](int i) { return one_.Sub(a[i], b[i]); });
  }
  template <Results kResults = kAny>
  [[gnu::always_inline]] V Mul(V a, V b) {
    return Rounded<kResults>(a * b, [this, a, b](int i) { return one_.Mul(a[i], b[i]); });
  }
  template <Results kResults = kAny>
  [[gnu::always_inline]] V Div(V a, V b) {
    return Rounded<kResults>(a / b, [this, a, b](int i) { return one_.Div(a[i], b[i]); });
  }
  template <Results kResults = kAny>
  [[gnu::always_inline]] V DivByReciprocal(V a, V b, V reciprocal) {
    using namespace real6_double_detail;
    const V approximate = a * reciprocal;
    const auto bits = reinterpret_cast<LaneBits>(approximate);
    // The dropped bits within four units of a half: at most 8 once 4 units below it are taken.
    if (AnyLaneTop(((bits + 4 - kHalf) & kDropped) - 9)) [[unlikely]] {
      V r;
      for (int i = 0; i < 4; ++i) r[i] = one_.DivByReciprocal(a[i], b[i], reciprocal[i]);
      return r;
    }
    return Checked<kResults>(RoundedAwayFromZero(approximate));
  }
  [[gnu::always_inline]] V AddExact(V a, V b) { return Unrounded(a + b); }
  [[gnu::always_inline]] V SubExact(V a, V b) { return Unrounded(a - b); }
  [[gnu::always_inline]] V MulExact(V a, V b) { return Unrounded(a * b); }

  // A narrower range than Real6InDouble's, [2^-64, 2^64), which still takes in every figure
  // of the game: its exponents, less the lowest, have no bit from the 60th up, so the check
  // of each value is a subtraction gathered into the others' bits, looked at once at the end.
  // A positive value's bits are its magnitude's, and those of a zero or a negative one wrap
  // round to the top bits.
  template <Results kResults = kAny>
  [[gnu::always_inline]] V Checked(V x) {
    using namespace real6_double_detail;
    const auto bits = reinterpret_cast<LaneBits>(x);
    if constexpr (kResults == kPositive) {
      outside_ |= bits - kLanesLowest;
    } else {
      const LaneBits magnitude = bits & ~kDoubleSign;
      const auto zero = reinterpret_cast<LaneBits>(x == 0);
      outside_ |= (magnitude - kLanesLowest) & ~zero;
    }
    return x;
  }

  // Real6InDouble's RoundUnrounded, as the whole number in double, and TruncUnrounded.
  [[gnu::always_inline]] V RoundUnrounded(V y) {
    const V whole = Truncated(y);
    const V rest = y - whole;  // exact
    NearBoundary(Abs(Abs(rest) - 0.5), y);
    return whole + Select(rest >= 0.5, Splat(1), Splat(0)) -
           Select(rest <= -0.5, Splat(1), Splat(0));
  }
  [[gnu::always_inline]] V TruncUnrounded(V y) {
    const V whole = Truncated(y);
    NearBoundary(Abs(y - whole), y);  // exact
    return whole;
  }
  // The whole part toward zero of values below 2^31 in magnitude.
  [[gnu::always_inline]] static V Whole(V x) {
    using real6_double_detail::LaneInts;
    return __builtin_convertvector(__builtin_convertvector(x, LaneInts), V);
  }
  // Whole numbers of the lanes below 2^31 in magnitude, such as those above, as ints.
  [[gnu::always_inline]] static real6_double_detail::LaneInts Ints(V whole) {
    return __builtin_convertvector(whole, real6_double_detail::LaneInts);
  }
  [[gnu::always_inline]] static V Abs(V x) {
    using namespace real6_double_detail;
    return reinterpret_cast<V>(reinterpret_cast<LaneBits>(x) & ~kDoubleSign);
  }

  // The doubts of these lanes and of the single values worked out on the way.
  bool Doubtful() const {
    using namespace real6_double_detail;
    const std::uint64_t dropped = (dropped_[0] | dropped_[1]) | (dropped_[2] | dropped_[3]);
    const std::uint64_t outside = (outside_[0] | outside_[1]) | (outside_[2] | outside_[3]);
    return (outside >> kLanesWindow) != 0 || (dropped & kDropped) != 0 || one_.Doubtful();
  }

  // For the values of a step that are worked out one at a time (a sum over the lanes).
  Real6InDouble& One() { return one_; }

 private:
  // Toward zero as a whole number in double; a magnitude near 2^31 or above is a doubt and
  // gives zero, as in Real6InDouble::Trunc.
  [[gnu::always_inline]] V Truncated(V x) {
    using namespace real6_double_detail;
    const LaneMask fits = (x > -Real6InDouble::kIntLimit) & (x < Real6InDouble::kIntLimit);
    outside_ |= reinterpret_cast<LaneBits>(~fits);
    return Whole(Select(fits, x, Splat(0)));
  }

  [[gnu::always_inline]] void NearBoundary(V distance, V y) {
    const V margin = Abs(y) * 0x1p-36;
    outside_ |= reinterpret_cast<real6_double_detail::LaneBits>((distance <= margin) |
                                                                (1 - distance <= margin));
  }

  [[gnu::always_inline]] V Unrounded(V x) {
    using namespace real6_double_detail;
    dropped_ |= reinterpret_cast<LaneBits>(x);
    return Checked(x);
  }

  template <Results kResults, typename One>
  [[gnu::always_inline]] V Rounded(V x, One one) {
    using namespace real6_double_detail;
    const LaneBits up = reinterpret_cast<LaneBits>(x) + kHalf;
    // The dropped bits all clear after adding the half: a half, or a rounding up onto one.
    if (AnyLaneTop((up & kDropped) - 1)) [[unlikely]] {
      V r;
      for (int i = 0; i < 4; ++i) r[i] = one(i);
      return r;
    }
    return Checked<kResults>(reinterpret_cast<V>(up & ~kDropped));
  }
  [[gnu::always_inline]] static V RoundedAwayFromZero(V x) {
    using namespace real6_double_detail;
    return reinterpret_cast<V>((reinterpret_cast<LaneBits>(x) + kHalf) & ~kDropped);
  }

  Real6InDouble one_;
  // The bits of a double of magnitude 2^-64, and the bits from which any set in outside_ is
  // a doubt: those of a magnitude of 2^64 or more less it.
  static constexpr std::uint64_t kLanesLowest = std::uint64_t{1023 - 64} << 52;
  static constexpr int kLanesWindow = 52 + 7;
  real6_double_detail::LaneBits outside_{};
  real6_double_detail::LaneBits dropped_{};
};

#ifdef VELORAN_QUIET_PSABI
#pragma GCC diagnostic pop
#endif

}  // namespace veloran
