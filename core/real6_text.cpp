/*
 * Converts Real6 values and 32-bit integers to right-aligned decimal text and back. Real numbers
 * pass through BigNat, so the steps in between are exact: formatting expands the binary value into
 * its decimal digits and rounds once on those, while parsing gathers the digits into an integer
 * with a power of ten and rounds once in real6_detail::Round. The parsers report failure as a
 * one-based character position, with 0 for success, and ParseReal turns a NumericError into such a
 * position. Its range checks must come before the big-number work, because they keep that within
 * BigNat's fixed capacity.
 */
#include "core/real6_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace veloran {
namespace {

// A fixed-size natural number, big enough for every exact value the text forms need: the
// decimal expansion of any Real6 and a typed decimal of up to 200 significant digits.
class BigNat {
 public:
  // 1536 bits. A 200-digit significand takes up to 665 bits and the largest divisor ParseReal
  // builds, 5^240, takes 558; aligning them in RoundQuotient adds at most 44 bits to the longer
  // one.
  static constexpr int kLimbs = 48;

  explicit BigNat(std::uint64_t v = 0) {
    limbs_[0] = static_cast<std::uint32_t>(v);
    limbs_[1] = static_cast<std::uint32_t>(v >> 32);
    size_ = 2;
    Trim();
  }

  bool IsZero() const { return size_ == 0; }

  // The product of two 32-bit values plus a 32-bit carry still fits 64 bits. For zero the loop
  // does not run and the addend is pushed as the first limb, which is how a parsed number starts
  // to grow.
  void MulAdd(std::uint32_t factor, std::uint32_t addend = 0) {
    std::uint64_t carry = addend;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t t = static_cast<std::uint64_t>(limbs_[i]) * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) Push(static_cast<std::uint32_t>(carry));
    Trim();
  }

  // Divides in place and returns the remainder.
  std::uint32_t DivSmall(std::uint32_t divisor) {
    std::uint64_t rest = 0;
    // From the top limb down: the rest stays below the divisor, so each partial quotient fits one
    // limb. The divisor must not be zero.
    for (int i = size_ - 1; i >= 0; --i) {
      const std::uint64_t t = (rest << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(t / divisor);
      rest = t % divisor;
    }
    Trim();
    return static_cast<std::uint32_t>(rest);
  }

  void ShiftLeft(int bits) {
    const int words = bits / 32;
    const int rest = bits % 32;
    if (size_ == 0) return;
    if (size_ + words + 1 > kLimbs) throw std::logic_error("BigNat overflow");
    // Downwards, because each limb is built from limbs at or below its own place, which must not
    // be overwritten yet. The test on rest avoids a shift by 32, which is undefined.
    for (int i = size_ + words; i >= 0; --i) {
      const int src = i - words;
      std::uint32_t v = 0;
      if (src >= 0 && src < size_) v = limbs_[src] << rest;
      if (rest != 0 && src - 1 >= 0 && src - 1 < size_) v |= limbs_[src - 1] >> (32 - rest);
      limbs_[i] = v;
    }
    size_ += words + 1;
    Trim();
  }

  int BitLength() const {
    if (size_ == 0) return 0;
    return (size_ - 1) * 32 + (32 - __builtin_clz(limbs_[size_ - 1]));
  }

  // Bits [from, from + count) as a number, count <= 64.
  std::uint64_t Bits(int from, int count) const {
    std::uint64_t v = 0;
    for (int b = count - 1; b >= 0; --b) v = (v << 1) | Bit(from + b);
    return v;
  }

  bool AnyBitBelow(int bit) const {
    for (int b = 0; b < bit; ++b) {
      if (Bit(b)) return true;
    }
    return false;
  }

  // Comparing sizes first is valid only because Trim leaves no zero limb on top.
  friend int Compare(const BigNat& a, const BigNat& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (int i = a.size_ - 1; i >= 0; --i) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

  // *this -= other; other must not be larger.
  void Subtract(const BigNat& other) {
    std::int64_t borrow = 0;
    for (int i = 0; i < size_; ++i) {
      std::int64_t t = static_cast<std::int64_t>(limbs_[i]) - borrow -
                       (i < other.size_ ? static_cast<std::int64_t>(other.limbs_[i]) : 0);
      borrow = t < 0 ? 1 : 0;
      if (t < 0) t += std::int64_t{1} << 32;
      limbs_[i] = static_cast<std::uint32_t>(t);
    }
    Trim();
  }

  // Each division yields nine digits, lowest first. The last chunk may bring zeros that would lead
  // the number, so they are popped before the reversal.
  std::string Decimal() const {
    if (IsZero()) return "0";
    BigNat n = *this;
    std::string out;
    while (!n.IsZero()) {
      std::uint32_t chunk = n.DivSmall(1000000000);
      for (int i = 0; i < 9; ++i) {
        out.push_back(static_cast<char>('0' + chunk % 10));
        chunk /= 10;
      }
    }
    while (out.size() > 1 && out.back() == '0') out.pop_back();
    std::reverse(out.begin(), out.end());
    return out;
  }

 private:
  int Bit(int b) const {
    const int word = b / 32;
    return word < size_ ? (limbs_[word] >> (b % 32)) & 1 : 0;
  }
  void Push(std::uint32_t v) {
    if (size_ >= kLimbs) throw std::logic_error("BigNat overflow");
    limbs_[size_++] = v;
  }
  void Trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  // Lowest limb first. The top limb in use is never zero between calls, and zero has size_ 0;
  // BitLength and Compare rely on this.
  std::array<std::uint32_t, kLimbs> limbs_{};
  int size_ = 0;
};

void MulPow(BigNat& n, std::uint32_t base, int exponent) {
  for (int i = 0; i < exponent; ++i) n.MulAdd(base);
}

// The nearest Real6 to n * 2^e, n > 0; `inexact` says the true value is a little above n.
Real6 RoundBig(bool negative, const BigNat& n, int e, bool inexact) {
  const int length = n.BitLength();
  if (length <= 44 && !inexact) return real6_detail::Round(negative, n.Bits(0, length), e);
  // 44 leading bits, the dropped ones jammed into the lowest.
  const int drop = std::max(0, length - 44);
  // Fills up to 44 bits even when n is short, so that the marker bit set below stays clear of the
  // rounding bit. With 100 bits, drop is 56 and the result is scaled by 2^56.
  std::uint64_t top = n.Bits(drop, length - drop) << (44 - (length - drop));
  const int shift = drop - (44 - (length - drop));
  if (inexact || n.AnyBitBelow(drop)) top |= 1;
  return real6_detail::Round(negative, top, e + shift);
}

// The nearest Real6 to num / den, both > 0; `inexact` says the true numerator is a little
// above num.
Real6 RoundQuotient(bool negative, BigNat num, BigNat den, int e, bool inexact) {
  // Makes num exactly 44 bits longer than den, so the quotient lies between 2^43 and 2^45: enough
  // bits for Round to take the lowest one as a marker for a remainder.
  const int s = 44 + den.BitLength() - num.BitLength();
  if (s >= 0) {
    num.ShiftLeft(s);
  } else {
    den.ShiftLeft(-s);
  }
  // The quotient is below 2^45: restoring division, one bit at a time.
  std::uint64_t q = 0;
  for (int bit = 44; bit >= 0; --bit) {
    BigNat shifted = den;
    shifted.ShiftLeft(bit);
    if (Compare(num, shifted) >= 0) {
      num.Subtract(shifted);
      q |= 1ULL << bit;
    }
  }
  if (inexact || !num.IsZero()) q |= 1;
  return real6_detail::Round(negative, q, e - s);
}

// The first twelve significant decimal digits of |x|, cut, and the decimal exponent of the
// first one.
struct Digits {
  std::array<int, 12> digit{};
  int exponent = 0;
};

// The digits are cut from the exact expansion, never rounded, so FormatReal can round on a single
// digit. For 0.75, p is -40 and m * 5^40 is 75 followed by 38 zeros: 40 digits, so the exponent is
// 40 - 1 - 40 = -1.
Digits LeadingDigits(Real6 x) {
  Digits out;
  if (x.IsZero()) return out;
  // |x| = m * 2^p exactly.
  BigNat n(x.Fraction() | (1ULL << Real6::kFractionBits));
  const int p = x.Exponent() - real6_detail::kScale;
  int scale = 0;
  if (p >= 0) {
    n.ShiftLeft(p);
  } else {
    // m / 2^q = m * 5^q / 10^q.
    MulPow(n, 5, -p);
    scale = -p;
  }
  const std::string text = n.Decimal();
  for (std::size_t i = 0; i < out.digit.size() && i < text.size(); ++i) {
    out.digit[i] = text[i] - '0';
  }
  out.exponent = static_cast<int>(text.size()) - 1 - scale;
  return out;
}

std::string PadLeft(std::string text, int width) {
  if (static_cast<int>(text.size()) >= width) return text;
  std::string out(static_cast<std::size_t>(width) - text.size(), ' ');
  out += text;
  return out;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string FormatReal(Real6 x, int w, int d) {
  d = std::max(d, 0);
  Digits digits = LeadingDigits(x);
  int e = digits.exponent;
  std::string kept;
  // The number of significant digits that the d decimals leave room for. At 0 nothing is kept, but
  // the first digit can still round up: 0.0625 with d = 1 gives 0.1. Below 0 only zeros are
  // printed.
  int k = d + e + 1;
  if (k >= 0) {
    // Leaves digit[k] inside the array for rounding; places after the eleventh digit are printed
    // as zeros.
    k = std::min(k, 11);
    for (int i = 0; i < k; ++i) kept.push_back(static_cast<char>('0' + digits.digit[i]));
    if (digits.digit[k] >= 5) {
      int i = k - 1;
      for (; i >= 0 && kept[i] == '9'; --i) kept[i] = '0';
      if (i >= 0) {
        ++kept[i];
      } else {
        // The carry ran through every kept digit. For 99.5 with d = 0, "99" becomes "1" and e goes
        // from 1 to 2; take() then supplies the zeros of "100".
        kept.assign(1, '1');
        ++e;
      }
    }
  }
  std::size_t next = 0;
  const auto take = [&] { return next < kept.size() ? kept[next++] : '0'; };
  std::string out;
  // The sign comes from x, not from the rounded digits, so -0.25 with d = 0 prints as "-0".
  if (x.IsNegative()) out.push_back('-');
  if (e < 0) {
    out.push_back('0');
  } else {
    for (int i = 0; i <= e; ++i) out.push_back(take());
  }
  if (d > 0) {
    out.push_back('.');
    int zeros = e < -1 ? std::min(d, -e - 1) : 0;
    out.append(static_cast<std::size_t>(zeros), '0');
    for (int i = zeros; i < d; ++i) out.push_back(take());
  }
  return PadLeft(std::move(out), w);
}

std::string FormatInt(std::int32_t n, int w) {
  // Widened because the negation of the lowest 32-bit value does not fit 32 bits.
  const std::int64_t wide = n;
  std::string out = n < 0 ? "-" : "";
  out += std::to_string(wide < 0 ? -wide : wide);
  return PadLeft(std::move(out), w);
}

IntParse ParseInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t first_digit = i;
  std::int64_t magnitude = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    // Checked at each digit, so the 64-bit magnitude cannot overflow. The sign plays no part, so
    // -2147483648 is refused too.
    if (magnitude >= (std::int64_t{1} << 31)) return {0, static_cast<int>(i) + 1};
  }
  if (i == first_digit || i < text.size()) return {0, static_cast<int>(i) + 1};
  return {static_cast<std::int32_t>(negative ? -magnitude : magnitude), 0};
}

RealParse ParseReal(std::string_view text) {
  const auto error = [](std::size_t at) { return RealParse{Real6{}, static_cast<int>(at) + 1}; };
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-' || text[i] == ' ')) {
    negative = text[i++] == '-';
  }
  // The significant digits (at most kKeep, the rest only as "something non-zero was
  // dropped") and the power of ten they are scaled by.
  constexpr int kKeep = 200;
  BigNat significand;
  int kept = 0;
  bool dropped = false;
  int scale = 0;
  bool any = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
      any = true;
      continue;
    }
    if (!IsDigit(c)) break;
    any = true;
    // Leading zeros use up none of the kept digits, but after the point they still move the scale:
    // 0.05 becomes 5 with scale -2.
    if (kept == 0 && c == '0') {
      if (point) --scale;
      continue;
    }
    if (kept < kKeep) {
      significand.MulAdd(10, static_cast<std::uint32_t>(c - '0'));
      ++kept;
      if (point) --scale;
    } else {
      dropped = dropped || c != '0';
      // A digit before the point that is not stored still makes the number ten times larger.
      if (!point) ++scale;
    }
  }
  if (!any) return error(i);
  // Where an overflow is reported: the exponent part, or just past the text.
  std::size_t overflow_at = text.size();
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    overflow_at = i++;
    bool exponent_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      exponent_negative = text[i++] == '-';
    }
    const std::size_t first_digit = i;
    int exponent = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      exponent = exponent * 10 + (text[i] - '0');
      // Stops the exponent before it can overflow, whatever its sign; the error points at the
      // digit that took it to 64 or more.
      if (exponent >= 64) return error(i);
    }
    if (i == first_digit) return error(i);
    scale += exponent_negative ? -exponent : exponent;
  }
  if (i < text.size()) return error(i);
  if (kept == 0) return {Real6{}, 0};

  // The value lies in [10^(kept + scale - 1), 10^(kept + scale)): settle the far ends first.
  if (kept + scale < -40) return {Real6{}, 0};
  // Magnitudes from 10^40 up exceed the largest Real6, just below 2^127. What passes both tests
  // has a scale from -240 to 39; nearer the limits, Round itself decides between zero, a value and
  // an overflow.
  if (kept + scale - 1 > 39) return error(overflow_at);
  try {
    Real6 value;
    if (scale >= 0) {
      MulPow(significand, 10, scale);
      value = RoundBig(negative, significand, 0, dropped);
    } else {
      // Dividing by 5^s and leaving 2^-s to the binary exponent keeps the numbers small. For 5.25
      // this is 525 / 25 * 2^-2 = 21 / 4.
      BigNat power(1);
      MulPow(power, 5, -scale);
      // n / 10^s = n / 5^s * 2^-s.
      value = RoundQuotient(negative, significand, power, scale, dropped);
    }
    return {value, 0};
  } catch (const NumericError&) {
    return error(overflow_at);
  }
}

}  // namespace veloran
