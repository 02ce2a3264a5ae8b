// An exact judge of Real6 results, sharing nothing with the number code: the true result as a
// fraction of plain big naturals times a power of two, and a check that a Real6 is its correct
// rounding (nearest, halves away from zero, zero below 2^-128, an error past the top).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/real6.h"

// The sanitizer build runs an order of magnitude slower, so the random checks draw fewer
// operands there.
#if defined(__SANITIZE_ADDRESS__)
#define VELORAN_SLOW_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELORAN_SLOW_BUILD 1
#endif
#endif

namespace veloran::oracle {

// Little-endian base 2^32, no leading zero limbs.
class Nat {
 public:
  Nat() = default;
  explicit Nat(std::uint64_t v) {
    while (v != 0) {
      d_.push_back(static_cast<std::uint32_t>(v));
      v >>= 32;
    }
  }

  bool IsZero() const { return d_.empty(); }

  friend Nat operator*(const Nat& a, const Nat& b) {
    Nat r;
    if (a.IsZero() || b.IsZero()) return r;
    r.d_.assign(a.d_.size() + b.d_.size(), 0);
    for (std::size_t i = 0; i < a.d_.size(); ++i) {
      std::uint64_t carry = 0;
      for (std::size_t j = 0; j < b.d_.size(); ++j) {
        const std::uint64_t t = std::uint64_t{a.d_[i]} * b.d_[j] + r.d_[i + j] + carry;
        r.d_[i + j] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
      }
      r.d_[i + b.d_.size()] = static_cast<std::uint32_t>(carry);
    }
    r.Trim();
    return r;
  }

  friend Nat operator+(const Nat& a, const Nat& b) {
    Nat r;
    const std::size_t n = std::max(a.d_.size(), b.d_.size());
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint64_t t = std::uint64_t{a.Limb(i)} + b.Limb(i) + carry;
      r.d_.push_back(static_cast<std::uint32_t>(t));
      carry = t >> 32;
    }
    if (carry != 0) r.d_.push_back(static_cast<std::uint32_t>(carry));
    return r;
  }

  // a - b for a >= b.
  friend Nat operator-(const Nat& a, const Nat& b) {
    Nat r;
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < a.d_.size(); ++i) {
      std::int64_t t = std::int64_t{a.d_[i]} - b.Limb(i) - borrow;
      borrow = t < 0;
      r.d_.push_back(static_cast<std::uint32_t>(t + (borrow << 32)));
    }
    r.Trim();
    return r;
  }

  Nat Shifted(int bits) const {
    if (IsZero()) return *this;
    Nat r;
    r.d_.assign(static_cast<std::size_t>(bits / 32), 0);
    const int s = bits % 32;
    std::uint32_t carry = 0;
    for (std::uint32_t limb : d_) {
      r.d_.push_back((limb << s) | carry);
      carry = s == 0 ? 0 : limb >> (32 - s);
    }
    if (carry != 0) r.d_.push_back(carry);
    return r;
  }

  friend int Compare(const Nat& a, const Nat& b) {
    if (a.d_.size() != b.d_.size()) return a.d_.size() < b.d_.size() ? -1 : 1;
    for (std::size_t i = a.d_.size(); i-- > 0;) {
      if (a.d_[i] != b.d_[i]) return a.d_[i] < b.d_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  std::uint32_t Limb(std::size_t i) const { return i < d_.size() ? d_[i] : 0; }
  void Trim() {
    while (!d_.empty() && d_.back() == 0) d_.pop_back();
  }
  std::vector<std::uint32_t> d_;
};

// negative * num / den * 2^scale, den > 0.
struct Exact {
  bool negative = false;
  Nat num;
  Nat den{1};
  int scale = 0;
};

// |x| = Mantissa(x) * 2^Scale(x) for x != 0.
inline std::uint64_t Mantissa(Real6 x) {
  return x.Fraction() + (std::uint64_t{1} << 39);
}
inline int Scale(Real6 x) {
  return int{x.Exponent()} - 168;
}

inline Exact ExactOf(Real6 x) {
  if (x.IsZero()) return {};
  return {x.IsNegative(), Nat(Mantissa(x)), Nat(1), Scale(x)};
}

inline Exact ExactProduct(Real6 a, Real6 b) {
  if (a.IsZero() || b.IsZero()) return {};
  return {a.IsNegative() != b.IsNegative(), Nat(Mantissa(a)) * Nat(Mantissa(b)), Nat(1),
          Scale(a) + Scale(b)};
}

inline Exact ExactQuotient(Real6 a, Real6 b) {
  if (a.IsZero()) return {};
  return {a.IsNegative() != b.IsNegative(), Nat(Mantissa(a)), Nat(Mantissa(b)),
          Scale(a) - Scale(b)};
}

inline Exact ExactSum(Real6 a, Real6 b) {
  if (a.IsZero()) return ExactOf(b);
  if (b.IsZero()) return ExactOf(a);
  const int low = std::min(Scale(a), Scale(b));
  const Nat x = Nat(Mantissa(a)).Shifted(Scale(a) - low);
  const Nat y = Nat(Mantissa(b)).Shifted(Scale(b) - low);
  if (a.IsNegative() == b.IsNegative()) return {a.IsNegative(), x + y, Nat(1), low};
  const int c = Compare(x, y);
  if (c == 0) return {};
  if (c > 0) return {a.IsNegative(), x - y, Nat(1), low};
  return {b.IsNegative(), y - x, Nat(1), low};
}

// Compares |v| with c * 2^t.
inline int CompareMagnitude(const Exact& v, std::uint64_t c, int t) {
  // num * 2^scale  vs  den * c * 2^t, both sides brought to whole numbers.
  const Nat lhs = v.num.Shifted(std::max(v.scale - t, 0));
  const Nat rhs = (v.den * Nat(c)).Shifted(std::max(t - v.scale, 0));
  return Compare(lhs, rhs);
}

// Empty when `got` (nullopt: the operation threw) is the correct rounding of `v`, else why not.
inline std::string Judge(const Exact& v, std::optional<Real6> got) {
  const int min_scale = 1 - 168;  // 2^39 * 2^min_scale is 2^-128
  const bool zero = v.num.IsZero() || CompareMagnitude(v, 1, -128) < 0;
  // Halfway between the largest value (2^40 - 1) * 2^87 and the next step up.
  const bool overflow = !zero && CompareMagnitude(v, (std::uint64_t{1} << 41) - 1, 86) >= 0;
  if (overflow) return got ? "expected overflow" : "";
  if (!got) return "threw unexpectedly";
  if (zero) return got->Bits() == 0 ? "" : "expected zero";
  if (got->IsZero()) return "got zero";
  if (got->IsNegative() != v.negative) return "wrong sign";
  const std::uint64_t m = Mantissa(*got);
  const int e = Scale(*got);
  // Below: halfway down to the previous value, which is a quarter step when m starts a binade.
  const bool binade_start = m == (std::uint64_t{1} << 39);
  int below = 0;
  if (binade_start && e == min_scale) {
    below = 0;  // nothing smaller but zero, and zero was ruled out above
  } else if (binade_start) {
    below = CompareMagnitude(v, 4 * m - 1, e - 2);
  } else {
    below = CompareMagnitude(v, 2 * m - 1, e - 1);
  }
  if (below < 0) return "too large";
  if (CompareMagnitude(v, 2 * m + 1, e - 1) >= 0) return "too small";
  return "";
}

// Random operands across the whole range, and near one another, for the checks above.
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : gen_(seed) {}

  std::uint64_t Bits(int n) { return n == 0 ? 0 : gen_() >> (64 - n); }
  int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen_); }
  bool Coin() { return gen_() & 1; }

  // A fraction that is random, or one of the shapes that make carries and ties likely.
  std::uint64_t Fraction() {
    switch (Between(0, 7)) {
      case 0:
        return 0;
      case 1:
        return (std::uint64_t{1} << 39) - 1 - Bits(Between(0, 8));
      case 2:
        return Bits(Between(1, 12)) << Between(0, 27);
      default:
        return Bits(39);
    }
  }

  Real6 Make(int exponent) { return Make(exponent, Fraction()); }
  Real6 Make(int exponent, std::uint64_t fraction) {
    return Real6::FromParts(Coin(), static_cast<std::uint8_t>(exponent), fraction);
  }
  // Anywhere in the range.
  Real6 Any() { return Make(Between(1, 255)); }
  // Near the exponent of `other`, so that sums cancel or carry.
  Real6 Near(Real6 other, int spread) {
    return Make(std::clamp(int{other.Exponent()} + Between(-spread, spread), 1, 255));
  }

 private:
  std::mt19937_64 gen_;
};

}  // namespace veloran::oracle
