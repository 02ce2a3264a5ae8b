// Real6: the game's own number type. A sign, an 8-bit exponent and a 40-bit significand
// (leading 1 implied), 48 bits in all, as the game has always computed, so that the standard
// course plays to the last rounding as it always did.
//
// The bits held are those of the double of the same value, which every Real6 value is: the
// sign on top, the exponent rebased to a double's, and the 39 fraction bits above 13 clear
// ones. So the market reads and writes the game's numbers as doubles where it can show that
// double gives the Real6 result, with no conversion, and magnitudes compare as plain integers.
// Bits() gives the six bytes as the game stored them.
//
// Every +, -, *, / is computed exactly in integers and rounded once: to nearest, exact halves
// away from zero. Results below the smallest magnitude become zero; there are no infinities,
// NaNs or denormals, and zero has no sign. Overflow, division by zero and out-of-range
// conversions throw NumericError: the game's values never get there, so reaching it is fatal.
#pragma once

#include <compare>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace veloran {

class NumericError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Real6 {
 public:
  // Bias of the exponent byte: a non-zero value is 1.f x 2^(exponent - 129), f the 39 stored
  // fraction bits. Exponent byte 0 means zero.
  static constexpr int kBias = 129;
  static constexpr int kFractionBits = 39;
  // In the bits held: the sign's place, the fraction's lowest bit, and what is added to the
  // exponent byte to give a double's exponent field (both biases stand for the same power).
  static constexpr int kSignPosition = 63;
  static constexpr int kFractionShift = 52 - kFractionBits;
  static constexpr int kExponentOffset = 1023 - kBias;

  constexpr Real6() = default;

  // Builds a value from its fields; exponent 0 gives zero whatever the other fields say.
  static constexpr Real6 FromParts(bool negative, std::uint8_t exponent, std::uint64_t fraction);

  // The nearest Real6 to numerator / denominator (denominator > 0), halves away from zero.
  static constexpr Real6 FromRatio(std::int64_t numerator, std::uint64_t denominator);

  // The nearest Real6 to a plain decimal literal such as "1.4" or "-0.05" (at most 19 digits).
  static constexpr Real6 FromDecimal(std::string_view text);

  // Zero is all bits clear, the only value with exponent byte 0.
  constexpr bool IsZero() const { return bits_ == 0; }
  constexpr bool IsNegative() const { return (bits_ >> kSignPosition) & 1; }
  constexpr std::uint8_t Exponent() const {
    return IsZero() ? 0 : static_cast<std::uint8_t>(((bits_ >> 52) & 0x7FF) - kExponentOffset);
  }
  constexpr std::uint64_t Fraction() const {
    return (bits_ >> kFractionShift) & ((1ULL << kFractionBits) - 1);
  }
  // The six bytes of the value as the game stored them, as a number: exponent in bits 0-7,
  // fraction 8-46, sign 47.
  constexpr std::uint64_t Bits() const {
    return Exponent() | (Fraction() << 8) | (static_cast<std::uint64_t>(IsNegative()) << 47);
  }

  friend constexpr Real6 operator+(Real6 a, Real6 b);
  friend constexpr Real6 operator-(Real6 a, Real6 b);
  friend constexpr Real6 operator*(Real6 a, Real6 b);
  friend constexpr Real6 operator/(Real6 a, Real6 b);
  friend constexpr Real6 operator-(Real6 a);
  friend constexpr bool operator==(Real6 a, Real6 b) = default;
  friend constexpr std::strong_ordering operator<=>(Real6 a, Real6 b);

  constexpr Real6& operator+=(Real6 b) { return *this = *this + b; }
  constexpr Real6& operator-=(Real6 b) { return *this = *this - b; }
  constexpr Real6& operator*=(Real6 b) { return *this = *this * b; }
  constexpr Real6& operator/=(Real6 b) { return *this = *this / b; }

 private:
  // A double's: fraction in bits 13-51 (0-12 clear), exponent 52-62, sign 63; zero is all bits
  // clear.
  std::uint64_t bits_ = 0;
};

constexpr Real6 FromInt(std::int32_t n);
// Toward zero; magnitudes of 2^31 or more throw NumericError.
constexpr std::int32_t TruncToInt(Real6 x);
// Nearest, halves away from zero; a rounded magnitude of 2^31 or more throws NumericError.
constexpr std::int32_t RoundToInt(Real6 x);
// The whole part toward zero, kept a Real6.
constexpr Real6 IntPart(Real6 x);
constexpr Real6 Abs(Real6 x);

}  // namespace veloran

#include "core/real6_impl.h"
