// Inline definitions for core/real6.h; included at its end, not on its own.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace veloran {

namespace real6_detail {

__extension__ typedef unsigned __int128 U128;

inline constexpr std::uint64_t kFractionMask = (1ULL << Real6::kFractionBits) - 1;
inline constexpr std::uint64_t kHidden = 1ULL << Real6::kFractionBits;
// A significand m (40 bits, hidden bit set) of exponent byte E stands for m * 2^(E - kScale).
inline constexpr int kScale = Real6::kBias + Real6::kFractionBits;

constexpr int BitLength(std::uint64_t v) {
  return v == 0 ? 0 : 64 - __builtin_clzll(v);
}
constexpr int BitLength(U128 v) {
  const auto hi = static_cast<std::uint64_t>(v >> 64);
  return hi != 0 ? 128 - __builtin_clzll(hi) : BitLength(static_cast<std::uint64_t>(v));
}

constexpr std::uint64_t Significand(Real6 x) {
  return x.Fraction() | kHidden;
}

[[noreturn]] inline void Fail(const char* what) {
  throw NumericError(what);
}

// The nearest Real6 to m * 2^e (m > 0), halves away from zero. When the true value lies
// strictly between m and m + 1 the caller sets the lowest bit of m and gives m at least 42
// bits, so that the bit can never be taken for an exact half.
template <typename U>
constexpr Real6 Round(bool negative, U m, int e) {
  const int shift = BitLength(m) - 40;
  std::uint64_t keep = 0;
  if (shift > 0) {
    // Keep one bit more than needed and add it in: halves go away from zero. No branch on
    // the data, so random operands cost no mispredictions.
    keep = static_cast<std::uint64_t>(m >> (shift - 1));
    keep = (keep + 1) >> 1;
  } else {
    keep = static_cast<std::uint64_t>(m) << -shift;
  }
  int exponent = e + shift + kScale;
  // Below the smallest magnitude before rounding: zero, even if rounding would reach it.
  if (exponent < 1) return Real6{};
  const int carry = static_cast<int>(keep >> 40);
  keep >>= carry;
  exponent += carry;
  if (exponent > 255) Fail("numeric overflow");
  return Real6::FromParts(negative, static_cast<std::uint8_t>(exponent), keep & kFractionMask);
}

// The nearest Real6 to num / den * 2^e (num, den > 0, den below 2^64).
constexpr Real6 RoundRatio(bool negative, U128 num, std::uint64_t den, int e) {
  // Scale the numerator so that the quotient has 43 or 44 bits.
  int s = 43 + BitLength(den) - BitLength(num);
  U128 d = den;
  if (s >= 0) {
    num <<= s;
  } else {
    d <<= -s;
  }
  U128 q = num / d;
  if (num % d != 0) q |= 1;
  return Round(negative, q, e - s);
}

inline constexpr std::uint64_t kSignBit = 1ULL << Real6::kSignPosition;

constexpr std::uint64_t RawBits(Real6 x) {
  return std::bit_cast<std::uint64_t>(x);
}

// The exponent byte of a non-zero value from its bits (those of a double); for zero it is
// negative, below every exponent byte.
constexpr int ExponentOfBits(std::uint64_t bits) {
  return static_cast<int>((bits >> 52) & 0x7FF) - Real6::kExponentOffset;
}

// The 39 fraction bits where they stand in the bits.
inline constexpr std::uint64_t kFractionField = kFractionMask << Real6::kFractionShift;

// Exponent above fraction: without the sign, the bits order magnitudes.
constexpr std::int64_t OrderKey(Real6 x) {
  const auto key = static_cast<std::int64_t>(RawBits(x) & ~kSignBit);
  return x.IsNegative() ? -key : key;
}

}  // namespace real6_detail

constexpr Real6 Real6::FromParts(bool negative, std::uint8_t exponent, std::uint64_t fraction) {
  Real6 r;
  if (exponent == 0) return r;
  r.bits_ = (static_cast<std::uint64_t>(exponent + kExponentOffset) << 52) |
            ((fraction & real6_detail::kFractionMask) << kFractionShift) |
            (static_cast<std::uint64_t>(negative) << kSignPosition);
  return r;
}

constexpr Real6 Real6::FromRatio(std::int64_t numerator, std::uint64_t denominator) {
  if (denominator == 0) real6_detail::Fail("division by zero");
  if (numerator == 0) return Real6{};
  const bool negative = numerator < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(numerator) : static_cast<std::uint64_t>(numerator);
  return real6_detail::RoundRatio(negative, magnitude, denominator, 0);
}

constexpr Real6 Real6::FromDecimal(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::uint64_t digits = 0;
  std::uint64_t scale = 1;
  int count = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (++count > 19) real6_detail::Fail("decimal constant has more than 19 digits");
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      if (point) scale *= 10;
    } else {
      real6_detail::Fail("malformed decimal constant");
    }
  }
  if (count == 0) real6_detail::Fail("malformed decimal constant");
  if (digits == 0) return Real6{};
  return real6_detail::RoundRatio(negative, digits, scale, 0);
}

[[gnu::always_inline]] constexpr Real6 operator-(Real6 a) {
  if (a.IsZero()) return a;
  a.bits_ ^= real6_detail::kSignBit;
  return a;
}

namespace real6_detail {

// A rounded significand of 40 bits (41 when rounding reached 2^40) and its exponent byte as
// the bits of a Real6. The hidden bit adds one to the exponent, and the 41st bit one more:
// both carry straight into the exponent field.
[[gnu::always_inline]] constexpr Real6 Packed(int exponent, std::uint64_t rounded,
                                              std::uint64_t signBit) {
  const std::uint64_t packed =
      (static_cast<std::uint64_t>(exponent - 1 + Real6::kExponentOffset) << 52) +
      (rounded << Real6::kFractionShift);
  if ((packed >> 52) > 255 + Real6::kExponentOffset) [[unlikely]] {
    Fail("numeric overflow");
  }
  return std::bit_cast<Real6>(packed | signBit);
}

// The sum of two non-zero values, given by their bits. Always inlined: the calls cost more
// than the sum itself in the market loops, and each place of use gets its own branch on the
// signs, which there are nearly always the same.
[[gnu::always_inline]] constexpr Real6 SumOfNonZero(std::uint64_t a, std::uint64_t b) {
  // Significands with 23 spare bits: a sum stays below 2^64 and a dropped bit is far below
  // the rounding bit.
  const auto significand = [](std::uint64_t bits) {
    return ((bits & kFractionField) << (23 - Real6::kFractionShift)) | (1ULL << 62);
  };
  std::uint64_t rounded = 0;
  int exponent = 0;
  std::uint64_t signBit = 0;
  if (((a ^ b) & kSignBit) == 0) {
    // A sum: both are shifted to the larger exponent at once, with no need to know which is
    // larger. A significand is below 2^63, so a shift of 63 drops all of it, as any larger
    // one would.
    const int ea = ExponentOfBits(a);
    const int eb = ExponentOfBits(b);
    const int shiftA = std::min(std::max(eb - ea, 0), 63);
    const int shiftB = std::min(std::max(ea - eb, 0), 63);
    const std::uint64_t m = (significand(a) >> shiftA) + (significand(b) >> shiftB);
    // 63 or 64 bits. Halves go away from zero, so only the rounding bit counts: keep 41 bits
    // and add the lowest in; the bits dropped in aligning cannot matter.
    const int top = static_cast<int>(m >> 63);
    rounded = ((m >> (22 + top)) + 1) >> 1;
    exponent = std::max(ea, eb) + top;
    signBit = a & kSignBit;
  } else {
    // A difference. Masks rather than selects, which the compiler turns back into branches:
    // which operand is larger is a coin toss on random data.
    const std::uint64_t swap = 0 - static_cast<std::uint64_t>((a & ~kSignBit) < (b & ~kSignBit));
    const std::uint64_t exchange = (a ^ b) & swap;
    const std::uint64_t big = a ^ exchange;
    const std::uint64_t little = b ^ exchange;
    const int bigExponent = ExponentOfBits(big);
    const std::uint64_t mBig = significand(big);
    const std::uint64_t mLittle = significand(little);
    const int gap = std::min(bigExponent - ExponentOfBits(little), 63);
    const std::uint64_t aligned = mLittle >> gap;
    // The difference lies strictly between m and m + 1 when bits of the smaller were
    // dropped: take the whole number below it. Nothing lower counts in rounding.
    const std::uint64_t sticky = (aligned << gap) != mLittle;
    const std::uint64_t m = mBig - aligned - sticky;
    if (m == 0) return Real6{};
    // Normalised to bit 63, the top 41 bits are kept and the lowest of them added in.
    const int lz = __builtin_clzll(m);
    rounded = (((m << lz) >> 23) + 1) >> 1;
    exponent = bigExponent + 1 - lz;
    // Below the smallest magnitude before rounding: zero, even if rounding would reach it.
    if (exponent < 1) [[unlikely]] {
      return Real6{};
    }
    signBit = big & kSignBit;
  }
  return Packed(exponent, rounded, signBit);
}

}  // namespace real6_detail

[[gnu::always_inline]] constexpr Real6 operator+(Real6 a, Real6 b) {
  if (b.IsZero()) return a;
  if (a.IsZero()) return b;
  return real6_detail::SumOfNonZero(a.bits_, b.bits_);
}

// Not a + -b: the sign of b is turned only once both are known to be non-zero.
[[gnu::always_inline]] constexpr Real6 operator-(Real6 a, Real6 b) {
  if (b.IsZero()) return a;
  if (a.IsZero()) return -b;
  return real6_detail::SumOfNonZero(a.bits_, b.bits_ ^ real6_detail::kSignBit);
}

constexpr Real6 operator*(Real6 a, Real6 b) {
  if (a.IsZero() || b.IsZero()) return Real6{};
  const real6_detail::U128 product =
      static_cast<real6_detail::U128>(real6_detail::Significand(a)) * real6_detail::Significand(b);
  // The product has 79 or 80 bits; keep 41 of them (40 and the rounding bit) and round
  // without a branch on the data.
  const int top = static_cast<int>(product >> 79);
  const std::uint64_t keep = ((static_cast<std::uint64_t>(product >> 38) >> top) + 1) >> 1;
  const int exponent = real6_detail::ExponentOfBits(a.bits_) +
                       real6_detail::ExponentOfBits(b.bits_) - Real6::kBias + top;
  // Below the smallest magnitude before rounding: zero, even if rounding would reach it.
  if (exponent < 1) [[unlikely]] {
    return Real6{};
  }
  // Rounding reaches 2^40 when a product lies just below a power of two.
  return real6_detail::Packed(exponent, keep, (a.bits_ ^ b.bits_) & real6_detail::kSignBit);
}

namespace real6_detail {

// The quotient of a by b from q, the floor of ma * 2^41 / mb for their significands: 41 or 42
// bits, the 40 to keep and the rounding bit. With halves going away from zero, what lies below
// q (the remainder) can never change the result, since q + 2^(s-1) is whole and the remainder
// adds less than 1.
static_assert(sizeof(Real6) == sizeof(std::uint64_t));

[[gnu::always_inline]] constexpr Real6 QuotientFromFloor(Real6 a, Real6 b, std::uint64_t q) {
  const int top = static_cast<int>(q >> 41);
  const std::uint64_t rounded = ((q >> top) + 1) >> 1;
  const int exponent = ExponentOfBits(RawBits(a)) - ExponentOfBits(RawBits(b)) + 128 + top;
  // Below the smallest magnitude before rounding: zero, even if rounding would reach it.
  if (exponent < 1) [[unlikely]] {
    return Real6{};
  }
  // Rounding reaches 2^40 when a quotient lies just below a power of two.
  return Packed(exponent, rounded, (RawBits(a) ^ RawBits(b)) & kSignBit);
}

// The floor of (high * 2^64 + low) / d, which the caller keeps below 2^64.
constexpr std::uint64_t DivideWide(std::uint64_t high, std::uint64_t low, std::uint64_t d) {
#if defined(__x86_64__)
  if (!std::is_constant_evaluated()) {
    // One 128-by-64-bit division; the quotient fits 64 bits, so the instruction cannot fault.
    __asm__("divq %[d]" : "+a"(low), "+d"(high) : [d] "r"(d) : "cc");
    return low;
  }
#endif
  return static_cast<std::uint64_t>(((static_cast<U128>(high) << 64) | low) / d);
}

}  // namespace real6_detail

constexpr Real6 operator/(Real6 a, Real6 b) {
  if (b.IsZero()) real6_detail::Fail("division by zero");
  if (a.IsZero()) return Real6{};
  // Only 41 or 42 quotient bits: fewer make the divider finish sooner.
  const std::uint64_t ma = real6_detail::Significand(a);
  const std::uint64_t mb = real6_detail::Significand(b);
  std::uint64_t q = 0;
#if defined(__x86_64__)
  if (!std::is_constant_evaluated()) {
    // The high half (ma >> 23) is below mb, so the quotient fits 64 bits.
    q = real6_detail::DivideWide(ma >> 23, ma << 41, mb);
  } else
#endif
  {
    // Long division in two steps of 23 bits each, so that both fit plain 64-bit division;
    // the floor of ma * 2^46 / mb cut by 5 bits is the floor of ma * 2^41 / mb.
    const std::uint64_t n1 = ma << 23;
    const std::uint64_t q1 = n1 / mb;
    const std::uint64_t n2 = (n1 % mb) << 23;
    q = ((q1 << 23) | (n2 / mb)) >> 5;
  }
  return real6_detail::QuotientFromFloor(a, b, q);
}

constexpr std::strong_ordering operator<=>(Real6 a, Real6 b) {
  return real6_detail::OrderKey(a) <=> real6_detail::OrderKey(b);
}

constexpr Real6 FromInt(std::int32_t n) {
  if (n == 0) return Real6{};
  const bool negative = n < 0;
  const std::uint64_t magnitude = negative
                                      ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(n))
                                      : static_cast<std::uint64_t>(n);
  // At most 32 bits, so always exact: normalise to bit 39, no rounding needed.
  const int lz = __builtin_clzll(magnitude);
  return Real6::FromParts(negative, static_cast<std::uint8_t>(192 - lz), (magnitude << lz) >> 24);
}

constexpr std::int32_t TruncToInt(Real6 x) {
  // Exponent bytes below kBias are magnitudes below 1 (zero's is below every byte); kBias + 31
  // and up are 2^31 or more.
  const int exponent = real6_detail::ExponentOfBits(real6_detail::RawBits(x));
  if (exponent < Real6::kBias) return 0;
  if (exponent >= Real6::kBias + 31) [[unlikely]] {
    real6_detail::Fail("number out of integer range");
  }
  const auto whole =
      static_cast<std::int32_t>(real6_detail::Significand(x) >> (real6_detail::kScale - exponent));
  return x.IsNegative() ? -whole : whole;
}

constexpr std::int32_t RoundToInt(Real6 x) {
  const int exponent = real6_detail::ExponentOfBits(real6_detail::RawBits(x));
  if (exponent < Real6::kBias - 1) return 0;
  if (exponent >= Real6::kBias + 31) [[unlikely]] {
    real6_detail::Fail("number out of integer range");
  }
  // Keep one bit below the units, then add it in: halves go away from zero.
  const std::uint64_t halves =
      real6_detail::Significand(x) >> (real6_detail::kScale - exponent - 1);
  const std::uint64_t whole = (halves + 1) >> 1;
  if (whole >= (1ULL << 31)) [[unlikely]] {
    real6_detail::Fail("number out of integer range");
  }
  const auto value = static_cast<std::int32_t>(whole);
  return x.IsNegative() ? -value : value;
}

constexpr Real6 IntPart(Real6 x) {
  // Without a branch on the data: clear the fraction bits below the units (none at exponent
  // kScale and up, all at kBias, and everything below kBias, where the value then is zero).
  const int exponent = real6_detail::ExponentOfBits(real6_detail::RawBits(x));
  const int drop = std::clamp(real6_detail::kScale - exponent, 0, Real6::kFractionBits);
  const std::uint64_t mask =
      exponent < Real6::kBias ? 0 : ~(((1ULL << drop) - 1) << Real6::kFractionShift);
  return std::bit_cast<Real6>(real6_detail::RawBits(x) & mask);
}

constexpr Real6 Abs(Real6 x) {
  // Zero has no sign, so clearing the bit is all there is to it.
  return std::bit_cast<Real6>(real6_detail::RawBits(x) & ~real6_detail::kSignBit);
}

}  // namespace veloran
