// Division by a fixed divisor must give exactly what operator/ gives, errors included: over
// the whole range, at the extreme significands, and where the quotient is whole or a hair off
// it (the cases in which the reciprocal's estimate falls one short).
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "core/real6.h"
#include "tests/model/real6_oracle.h"

namespace veloran {
namespace {

using oracle::Operands;

#ifdef VELORAN_SLOW_BUILD
constexpr int kPairs = 50000;
#else
constexpr int kPairs = 400000;
#endif

constexpr std::uint64_t kAllOnes = (std::uint64_t{1} << 39) - 1;

std::string Show(std::optional<Real6> x) {
  if (!x) return "error";
  return std::to_string(x->IsNegative()) + ":" + std::to_string(x->Exponent()) + ":" +
         std::to_string(x->Fraction());
}

std::optional<Real6> Quotient(Real6 a, Real6 b) {
  try {
    return a / b;
  } catch (const NumericError&) {
    return std::nullopt;
  }
}

std::optional<Real6> FixedQuotient(Real6 a, Real6 b) {
  try {
    return Real6Divisor(b).Divide(a);
  } catch (const NumericError&) {
    return std::nullopt;
  }
}

// Compares both ways of dividing, and judges the result against exact arithmetic too, so that
// a fault shared with operator/ cannot hide.
class DivisorCheck {
 public:
  void Pair(Real6 a, Real6 b) {
    if (failures_ >= 5) return;
    const std::optional<Real6> want = Quotient(a, b);
    const std::optional<Real6> got = FixedQuotient(a, b);
    std::string verdict;
    if (want != got) {
      verdict = "operator/ gives " + Show(want);
    } else if (!b.IsZero()) {
      verdict = oracle::Judge(oracle::ExactQuotient(a, b), got);
    }
    if (!verdict.empty()) {
      ++failures_;
      ADD_FAILURE() << Show(a) << " / " << Show(b) << " -> " << Show(got) << ": " << verdict;
    }
  }

 private:
  int failures_ = 0;
};

TEST(Real6Divisor, MatchesDivisionAcrossTheRange) {
  Operands r(11);
  DivisorCheck check;
  for (int i = 0; i < kPairs; ++i) {
    check.Pair(r.Make(r.Between(1, 255), r.Bits(39)), r.Make(r.Between(1, 255), r.Bits(39)));
  }
  // Game-sized magnitudes, where no overflow or underflow hides a wrong significand.
  for (int i = 0; i < kPairs; ++i) {
    check.Pair(r.Make(r.Between(110, 150), r.Bits(39)), r.Make(r.Between(110, 150), r.Bits(39)));
  }
}

TEST(Real6Divisor, MatchesDivisionAtExtremeSignificands) {
  // A divisor of significand 2^39 has the largest reciprocal, 2^63; all ones the smallest.
  const std::uint64_t edges[] = {0, 1, 2, kAllOnes - 1, kAllOnes, std::uint64_t{1} << 38};
  Operands r(12);
  DivisorCheck check;
  for (std::uint64_t fb : edges) {
    for (std::uint64_t fa : edges) {
      for (int ea : {1, 2, 64, 129, 130, 200, 254, 255}) {
        for (int eb : {1, 2, 64, 128, 129, 130, 200, 255}) {
          check.Pair(r.Make(ea, fa), r.Make(eb, fb));
        }
      }
    }
    for (int i = 0; i < kPairs / 20; ++i) {
      check.Pair(r.Make(r.Between(100, 160), r.Bits(39)), r.Make(r.Between(100, 160), fb));
    }
  }
  // Zero dividend; a zero divisor is an error on construction, as the division is.
  check.Pair(Real6{}, FromInt(3));
  check.Pair(FromInt(3), Real6{});
  EXPECT_THROW(Real6Divisor{Real6{}}, NumericError);
}

__extension__ typedef unsigned __int128 U128;

std::uint64_t MulMod(std::uint64_t x, std::uint64_t y, std::uint64_t m) {
  return static_cast<std::uint64_t>(static_cast<U128>(x) * y % m);
}

TEST(Real6Divisor, MatchesDivisionJustAboveAndBelowARoundingPoint) {
  // Only an odd 42-bit floor of ma * 2^41 / mb makes the last step round up, so the estimate
  // falling one short matters only when the quotient lies a hair above an odd whole number.
  // With mb = m0 * 2^z (m0 odd, 22 to 36 bits), ma is solved so that ma * 2^(41-z) is j more
  // (or less) than a multiple of m0: the quotient is then j / m0 past (or short of) a whole.
  Operands r(13);
  DivisorCheck check;
  int oddAbove = 0;
  for (int i = 0; i < kPairs; ++i) {
    const int bits = r.Between(22, 36);
    const std::uint64_t m0 = (std::uint64_t{1} << (bits - 1)) | r.Bits(bits - 1) | 1;
    const int z = 40 - bits;
    const std::uint64_t mb = m0 << z;
    // The inverse of 2^(41-z) modulo m0 is ((m0 + 1) / 2)^(41-z).
    std::uint64_t inverse = 1;
    for (int k = 0; k < 41 - z; ++k) inverse = MulMod(inverse, (m0 + 1) / 2, m0);
    const auto j = static_cast<std::uint64_t>(r.Between(1, 64));
    const bool above = r.Coin();
    const std::uint64_t residue = MulMod(above ? j : m0 - j, inverse, m0);
    // The smallest ma of 40 bits with that residue.
    const std::uint64_t low = std::uint64_t{1} << 39;
    const std::uint64_t ma = low + (residue + m0 - low % m0) % m0;
    if (ma >> 40 != 0) continue;
    const U128 floor = (static_cast<U128>(ma) << 41) / mb;
    if (above && (floor & 1) != 0) ++oddAbove;
    const int ea = r.Between(100, 160);
    check.Pair(r.Make(ea, ma & kAllOnes), r.Make(r.Between(100, 160), mb & kAllOnes));
  }
  // The family must reach the case it is built for.
  EXPECT_GT(oddAbove, kPairs / 8);
}

// The divisor works in constant expressions too, where the division is done without asm.
constexpr Real6Divisor kByThree(FromInt(3));
static_assert(kByThree.Divide(FromInt(12)) == FromInt(4));
static_assert(kByThree.Divide(FromInt(1)) == FromInt(1) / FromInt(3));
static_assert(Real6Divisor(Real6::FromDecimal("0.1")).Divide(FromInt(7)) ==
              FromInt(7) / Real6::FromDecimal("0.1"));

}  // namespace
}  // namespace veloran
