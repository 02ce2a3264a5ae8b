// Inline definitions for core/real6.h; included at its end, not on its own.
#pragma once

#include <cstdint>
#include <string_view>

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

constexpr Real6 AddMagnitudes(Real6 a, Real6 b, bool subtract) {
  // a must be the larger magnitude.
  const int gap = a.Exponent() - b.Exponent();
  // 23 spare bits: the sum stays below 2^64 and a jammed bit is far below the rounding bit.
  const std::uint64_t big = Significand(a) << 23;
  std::uint64_t small = Significand(b) << 23;
  bool sticky = false;
  if (gap >= 64) {
    small = 0;
    sticky = true;
  } else if (gap > 0) {
    sticky = (small & ((1ULL << gap) - 1)) != 0;
    small >>= gap;
  }
  const int e = a.Exponent() - kScale - 23;
  // A difference lies strictly between m and m + 1 when bits of b were dropped.
  const std::uint64_t m = subtract ? big - small - sticky : big + small;
  if (m == 0) return Real6{};
  return Round(a.IsNegative(), m | sticky, e);
}

constexpr std::uint64_t MagnitudeKey(Real6 x) {
  return (static_cast<std::uint64_t>(x.Exponent()) << Real6::kFractionBits) | x.Fraction();
}

constexpr std::int64_t OrderKey(Real6 x) {
  const auto key = static_cast<std::int64_t>(MagnitudeKey(x));
  return x.IsNegative() ? -key : key;
}

}  // namespace real6_detail

constexpr Real6 Real6::FromParts(bool negative, std::uint8_t exponent, std::uint64_t fraction) {
  Real6 r;
  if (exponent == 0) return r;
  r.bits_ = static_cast<std::uint64_t>(exponent) | ((fraction & real6_detail::kFractionMask) << 8) |
            (static_cast<std::uint64_t>(negative) << 47);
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

constexpr Real6 operator-(Real6 a) {
  if (a.IsZero()) return a;
  a.bits_ ^= 1ULL << 47;
  return a;
}

constexpr Real6 operator+(Real6 a, Real6 b) {
  if (b.IsZero()) return a;
  if (a.IsZero()) return b;
  const bool subtract = a.IsNegative() != b.IsNegative();
  // Select rather than branch: which operand is larger is a coin toss on random data.
  const bool swap = real6_detail::MagnitudeKey(a) < real6_detail::MagnitudeKey(b);
  return real6_detail::AddMagnitudes(swap ? b : a, swap ? a : b, subtract);
}

constexpr Real6 operator-(Real6 a, Real6 b) {
  return a + -b;
}

constexpr Real6 operator*(Real6 a, Real6 b) {
  if (a.IsZero() || b.IsZero()) return Real6{};
  const real6_detail::U128 product =
      static_cast<real6_detail::U128>(real6_detail::Significand(a)) * real6_detail::Significand(b);
  // The product has 79 or 80 bits; keep 41 of them (40 and the rounding bit) and round
  // without a branch on the data.
  const int top = static_cast<int>(product >> 79);
  std::uint64_t keep = ((static_cast<std::uint64_t>(product >> 38) >> top) + 1) >> 1;
  const int exponent = a.Exponent() + b.Exponent() - Real6::kBias + top;
  // Just under 2^79 a product rounds up to the next power of two.
  const int carry = static_cast<int>(keep >> 40);
  keep >>= carry;
  if (exponent < 1 || exponent + carry > 255) [[unlikely]] {
    if (exponent < 1) return Real6{};
    real6_detail::Fail("numeric overflow");
  }
  Real6 r;
  r.bits_ = static_cast<std::uint64_t>(exponent + carry) |
            ((keep & real6_detail::kFractionMask) << 8) | ((a.bits_ ^ b.bits_) & (1ULL << 47));
  return r;
}

constexpr Real6 operator/(Real6 a, Real6 b) {
  if (b.IsZero()) real6_detail::Fail("division by zero");
  if (a.IsZero()) return Real6{};
  // Long division in two steps of 23 bits each, so that both fit plain 64-bit division:
  // the quotient of ma * 2^46 / mb has 46 or 47 bits.
  const std::uint64_t ma = real6_detail::Significand(a);
  const std::uint64_t mb = real6_detail::Significand(b);
  const std::uint64_t n1 = ma << 23;
  const std::uint64_t q1 = n1 / mb;
  const std::uint64_t n2 = (n1 % mb) << 23;
  const std::uint64_t q2 = n2 / mb;
  const std::uint64_t q = (q1 << 23) | q2 | (n2 % mb != 0 ? 1 : 0);
  const int e = a.Exponent() - b.Exponent() - 46;
  return real6_detail::Round(a.IsNegative() != b.IsNegative(), q, e);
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
  return real6_detail::Round(negative, magnitude, 0);
}

constexpr std::int32_t TruncToInt(Real6 x) {
  // Exponent bytes below kBias are magnitudes below 1; kBias + 31 and up are 2^31 or more.
  if (x.Exponent() < Real6::kBias) return 0;
  if (x.Exponent() >= Real6::kBias + 31) real6_detail::Fail("number out of integer range");
  const auto whole = static_cast<std::int32_t>(real6_detail::Significand(x) >>
                                               (real6_detail::kScale - x.Exponent()));
  return x.IsNegative() ? -whole : whole;
}

constexpr std::int32_t RoundToInt(Real6 x) {
  if (x.Exponent() < Real6::kBias - 1) return 0;
  if (x.Exponent() >= Real6::kBias + 31) real6_detail::Fail("number out of integer range");
  // Keep one bit below the units, then add it in: halves go away from zero.
  const std::uint64_t halves =
      real6_detail::Significand(x) >> (real6_detail::kScale - x.Exponent() - 1);
  const std::uint64_t whole = (halves + 1) >> 1;
  if (whole >= (1ULL << 31)) real6_detail::Fail("number out of integer range");
  const auto value = static_cast<std::int32_t>(whole);
  return x.IsNegative() ? -value : value;
}

constexpr Real6 IntPart(Real6 x) {
  if (x.Exponent() < Real6::kBias) return Real6{};
  if (x.Exponent() >= real6_detail::kScale) return x;
  const int drop = real6_detail::kScale - x.Exponent();
  return Real6::FromParts(x.IsNegative(), x.Exponent(), x.Fraction() & ~((1ULL << drop) - 1));
}

constexpr Real6 Abs(Real6 x) {
  return Real6::FromParts(false, x.Exponent(), x.Fraction());
}

}  // namespace veloran
