/*
 * Pins down how Real6 and 32-bit integers turn into text and back, mostly through tables of exact
 * inputs and results. The formatting tests fix the padding, the rounding and the limit of 11
 * significant digits, after which zeros follow. The parsing tests compare a value and an error
 * position for each text, so a rejected text must also give the value zero. The last test is a
 * line-by-line responder for an outside script, which pairs each answer with its question by order
 * alone.
 */
#include "core/real6_text.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/real6.h"

namespace veloran {
namespace {

// Expected values also come through FromDecimal, so the ParseReal rows check that the two
// conversions agree to the last bit.
Real6 Dec(const char* text) {
  return Real6::FromDecimal(text);
}

// The width w is a minimum: shorter text is padded with spaces on the left and longer text is kept
// whole, as "-5" in width 1. The sign comes from the value before rounding, so -0.3 without
// decimals gives "-0".
TEST(FormatReal, RoundingAndLayout) {
  struct Case {
    Real6 x;
    int w;
    int d;
    const char* text;
  };
  // Built from factors that each fit in 32 bits, because the whole needs 41. Only 12345678901 is
  // shown of it, and the last two places before the point become zeros.
  const Real6 big = FromInt(1234567) * FromInt(1000000) + FromInt(890123);  // 1234567890123
  const Case cases[] = {
      {Dec("2.5"), 0, 0, "3"},
      {Dec("0.125"), 0, 2, "0.13"},  // half up on decimals, not to even
      {Dec("-0.3"), 0, 0, "-0"},
      {Dec("-0.004"), 0, 2, "-0.00"},
      {Dec("0.006"), 0, 2, "0.01"},
      {big, 0, 0, "1234567890100"},
      {big, 0, 2, "1234567890100.00"},
      {Dec("99"), 4, 2, "99.00"},
      {Dec("7"), 6, 2, "  7.00"},
      {Real6{}, 0, 0, "0"},
      {Real6{}, 0, 2, "0.00"},
      {Real6{}, 5, 2, " 0.00"},
      {Dec("9.6"), 0, 0, "10"},           // carry out of the first digit
      {Dec("-99.996"), 0, 2, "-100.00"},  // carry through every digit
      {Dec("0.5"), 0, 0, "1"},            // k = 0, first dropped digit 5
      {Dec("0.05"), 0, 1, "0.1"},
      {Dec("0.049"), 0, 1, "0.0"},
      {Dec("0.0004"), 0, 2, "0.00"},  // k < 0
      {Dec("0.00999"), 0, 3, "0.010"},
      {Dec("0.0123"), 0, 4, "0.0123"},
      {Dec("-1.2345"), 0, 3, "-1.235"},  // 1.2345 is held a hair above
      {Dec("1.4"), 0, 2, "1.40"},
      {Dec("1.4"), 0, 15, "1.400000000000000"},  // 1.39999999999|96...: 11 digits, then zeros
      {Dec("1.23456789012345"), 0, 14, "1.23456789010000"},
      {Dec("123.456"), 12, 2, "      123.46"},
      {Dec("40000"), 0, 0, "40000"},
      {Dec("99999999999.5"), 0, 0, "100000000000"},
      {Dec("12345678901.49"), 0, 0, "12345678901"},
      {Dec("-5"), 1, 0, "-5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatReal(c.x, c.w, c.d), c.text) << c.text;
  }
}

TEST(FormatReal, ExtremesOfTheRange) {
  const Real6 max = Real6::FromParts(false, 255, (1ULL << 39) - 1);
  // 2^126 * (2 - 2^-39) = 170141183460314489226776631181521715200: 11 digits shown.
  EXPECT_EQ(FormatReal(max, 0, 0), "170141183460000000000000000000000000000");
  EXPECT_EQ(FormatReal(-max, 0, 1), "-170141183460000000000000000000000000000.0");
  // Exponent byte 1 with an empty fraction is 2^39 * 2^(1 - 168) = 2^-128, the smallest magnitude
  // above zero.
  const Real6 min = Real6::FromParts(false, 1, 0);  // 2.9387358770557188e-39
  EXPECT_EQ(FormatReal(min, 0, 2), "0.00");
  // The 49 decimals are 38 leading zeros plus the 11 digits 29387358771, so leading zeros do not
  // use up the digit limit.
  EXPECT_EQ(FormatReal(min, 0, 49), "0.0000000000000000000000000000000000000029387358771");
  // The first nonzero digit stands in decimal place 39. At 38 places the first dropped digit is
  // that 2, so everything rounds to zero and only the sign is left.
  EXPECT_EQ(FormatReal(-min, 0, 38), "-0.00000000000000000000000000000000000000");
  // One place more keeps the 2, and the 9 dropped after it rounds it up to 3.
  EXPECT_EQ(FormatReal(min, 0, 39), "0.000000000000000000000000000000000000003");
}

// INT32_MIN has no positive counterpart in 32 bits, so a formatter that simply negates would fail
// on the last row. Its text is 11 characters long, which leaves one space in width 12.
TEST(FormatInt, Layout) {
  EXPECT_EQ(FormatInt(-42, 5), "  -42");
  EXPECT_EQ(FormatInt(0, 0), "0");
  EXPECT_EQ(FormatInt(12345, 3), "12345");
  EXPECT_EQ(FormatInt(2147483647, 0), "2147483647");
  EXPECT_EQ(FormatInt(INT32_MIN, 12), " -2147483648");
}

// Error position 0 means success; otherwise it is the 1-based place of the first character that
// cannot continue the number, or one past the end when the text stops too early, so three spaces
// give 4. Leading spaces are accepted, trailing ones are not. An overflow is reported at the digit
// that causes it, and leading zeros do not count. The lowest 32-bit value can therefore be
// formatted but not parsed back.
TEST(ParseInt, ValuesAndErrorPositions) {
  struct Case {
    const char* text;
    std::int32_t value;
    int error;
  };
  const Case cases[] = {
      {"", 0, 1},
      {"   ", 0, 4},
      {"12a", 0, 3},
      {"  7", 7, 0},
      {"7 ", 0, 2},
      {"-15", -15, 0},
      {"+15", 15, 0},
      {"-", 0, 2},
      {"+-1", 0, 2},
      {"1.5", 0, 2},
      {"2147483647", 2147483647, 0},
      {"-2147483647", -2147483647, 0},
      {"2147483648", 0, 10},
      {"-2147483648", 0, 11},  // the magnitude must stay below 2^31
      {"99999999999999", 0, 10},
      {"000000000000002147483647", 2147483647, 0},
      {" 1 2", 0, 3},
  };
  for (const Case& c : cases) {
    const IntParse p = ParseInt(c.text);
    EXPECT_EQ(p.Value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(p.ErrorPos, c.error) << '"' << c.text << '"';
  }
}

// The exponent may run from -63 to 63, and a digit that leaves this range is itself the error, so
// "1E64" fails at 4. "1E63" has a legal exponent but too large a value, so it fails at the E,
// place 2. Without an exponent the same overflow is reported one past the end. Values too small to
// hold become zero without an error, and a lone point counts as zero.
TEST(ParseReal, ValuesAndErrorPositions) {
  struct Case {
    const char* text;
    Real6 value;
    int error;
  };
  const Case cases[] = {
      {"1.5", Dec("1.5"), 0},
      {".", Real6{}, 0},
      {"1.2.3", Real6{}, 4},
      {"", Real6{}, 1},
      {"  ", Real6{}, 3},
      {"-", Real6{}, 2},
      {"  -2.5", Dec("-2.5"), 0},
      {"+.25", Dec("0.25"), 0},
      {"7.", Dec("7"), 0},
      {"1.4", Dec("1.4"), 0},
      {"1e3", Dec("1000"), 0},
      {"25E-1", Dec("2.5"), 0},
      {"1E+2", Dec("100"), 0},
      {"1E63", Real6{}, 2},  // past the top: an error at the exponent
      {"1E64", Real6{}, 4},
      {"1E-64", Real6{}, 5},
      {"1E-63", Real6{}, 0},  // below the smallest value: zero
      {"1E", Real6{}, 3},
      {"1E+", Real6{}, 4},
      {"E5", Real6{}, 1},
      {"1 ", Real6{}, 2},
      {"1x", Real6{}, 2},
      {"1e5x", Real6{}, 4},
      {"--1", Real6{}, 2},
      {"1e39", Real6{}, 2},
      {"500000000000000000000000000000000000000", Real6{}, 40},  // too large, no exponent
      {"0.00000000000000000000000000000000000000000001", Real6{}, 0},
      {"000000000000000000000000001.5000000000000000000000000", Dec("1.5"), 0},
  };
  for (const Case& c : cases) {
    const RealParse p = ParseReal(c.text);
    EXPECT_EQ(p.Value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(p.ErrorPos, c.error) << '"' << c.text << '"';
  }
}

// Run by real6_text_oracle.py, which writes random values and texts to the file named by
// VELORAN_REAL6_TEXT_IN, reads what this writes to VELORAN_REAL6_TEXT_OUT and checks it against
// exact decimal arithmetic of its own. Disabled, so that a plain run of the suite leaves it out.
TEST(Real6TextOracle, DISABLED_Answer) {
  const char* in_path = std::getenv("VELORAN_REAL6_TEXT_IN");
  const char* out_path = std::getenv("VELORAN_REAL6_TEXT_OUT");
  if (in_path == nullptr || out_path == nullptr) GTEST_SKIP() << "run by real6_text_oracle.py";
  std::ifstream in(in_path);
  std::ofstream out(out_path);
  ASSERT_TRUE(in && out);
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    // Searching backwards from position 0 can match only there, so this is a prefix test. An F
    // line holds the bits of a value, a width and a number of decimals.
    if (line.rfind("F ", 0) == 0) {
      std::uint64_t bits = 0;
      int w = 0;
      int d = 0;
      ASSERT_EQ(std::sscanf(line.c_str() + 2, "%" SCNu64 " %d %d", &bits, &w, &d), 3) << line;
      // In the 48-bit form the low byte is the exponent, bits 8 to 46 are the fraction and bit 47
      // is the sign.
      const Real6 x =
          Real6::FromParts((bits >> 47) & 1, static_cast<std::uint8_t>(bits), bits >> 8);
      // The brackets keep the padding visible, so the reader can tell leading spaces from the line
      // itself.
      out << "[" << FormatReal(x, w, d) << "]\n";
    } else if (line.rfind("R ", 0) == 0) {
      // Everything after "R " is taken as it stands, so blanks at either end and an empty text
      // reach the parser.
      const RealParse p = ParseReal(std::string_view(line).substr(2));
      // The value goes out as raw bits, so that this answer does not depend on FormatReal.
      out << p.Value.Bits() << " " << p.ErrorPos << "\n";
    } else {
      FAIL() << "bad line: " << line;
    }
  }
  // An empty input file would otherwise pass without a single check.
  EXPECT_GT(lines, 0);
}

}  // namespace
}  // namespace veloran
