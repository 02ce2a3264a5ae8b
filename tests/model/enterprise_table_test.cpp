/*
 * Pins the built-in enterprise table to literal figures: shares on offer, popularity, names and
 * the fixed-width data lines. Entries are numbered from 1 to EnterpriseCount, so the loops start
 * at 1. Chosen entries are compared exactly, and the loops then check the shape that every entry
 * must have.
 */
#include "core/enterprise_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace veloran {
namespace {

TEST(EnterpriseTable, CapitalAddsUpToTheSharesOnOffer) {
  const EnterpriseTable& table = Enterprises();
  std::int64_t sum = 0;
  for (int s = 1; s <= EnterpriseCount; ++s) {
    // A whole number equals its own integer part. Without this check the truncation below could
    // drop a fraction and the total could still come out right.
    EXPECT_EQ(IntPart(table.CapitalOffered[s]), table.CapitalOffered[s]) << s;
    sum += TruncToInt(table.CapitalOffered[s]);
  }
  EXPECT_EQ(sum, 5306173);
  EXPECT_EQ(table.CapitalOffered[17], FromInt(483));
  EXPECT_EQ(table.CapitalOffered[32], FromInt(5500));
}

TEST(EnterpriseTable, PopularityIsTheNearestValueOfTheWeight) {
  const EnterpriseTable& table = Enterprises();
  EXPECT_EQ(table.Popularity[1], FromInt(9));
  // 4/5 has no finite binary form, so this exact comparison passes only if the table holds the
  // same rounding as FromRatio. The other fractions here are halves and are exact.
  EXPECT_EQ(table.Popularity[13], Real6::FromRatio(4, 5));
  EXPECT_EQ(table.Popularity[23], Real6::FromRatio(9, 2));
  EXPECT_EQ(table.Popularity[28], Real6::FromRatio(3, 2));
  EXPECT_EQ(table.Popularity[32], Real6::FromRatio(1, 2));
  for (int s = 1; s <= EnterpriseCount; ++s) {
    EXPECT_GT(table.Popularity[s], FromInt(0)) << s;
  }
}

TEST(EnterpriseTable, NamesFitTheirColumn) {
  const EnterpriseTable& table = Enterprises();
  EXPECT_EQ(table.EnterpriseName[1], "Banka");
  EXPECT_EQ(table.EnterpriseName[16], "Drubezarske zavody");
  EXPECT_EQ(table.EnterpriseName[23], "Textilni zavody");
  EXPECT_EQ(table.EnterpriseName[32], "Bytovy podnik");
  for (int s = 1; s <= EnterpriseCount; ++s) {
    EXPECT_FALSE(table.EnterpriseName[s].empty()) << s;
    EXPECT_LE(table.EnterpriseName[s].size(), 18u) << s;
  }
}

// Name is the spelling in the data line, which can differ from EnterpriseName: enterprise 23 is
// "Textilni zavod" here and "Textilni zavody" there.
struct DataCase {
  int Enterprise;
  const char* Name;
  std::array<long, 7> Figures;
};

// Last column (1-based) and width of each figure on a data line.
constexpr std::array<int, 7> kLastColumn = {26, 35, 40, 49, 57, 65, 71};
// Last column minus width is the zero-based start of a field. The first starts at 26 - 7 = 19,
// right after the padded name, and the second at 35 - 9 = 26, so the fields touch without gaps.
constexpr std::array<int, 7> kWidth = {7, 9, 5, 9, 8, 8, 6};

TEST(EnterpriseTable, DataLinesKeepTheirColumns) {
  const DataCase cases[] = {
      {1, "Banka", {510200, 250000, 49, 302172, 112321, 0, 380}},
      {4, "Automobilka", {2210451, 221045, 10, 2258650, 55890, 987560, 8120}},
      {13, "Statni statek", {105974, 102795, 97, 15616, -6014, 15218, 246}},
      {16, "Drubezarske zavody", {76100, 11415, 15, 84858, 6799, 25526, 255}},
      {19, "Tezke strojirny", {1405319, 600000, 43, 1031037, 79692, 6280520, 5480}},
      {23, "Textilni zavod", {299363, 59873, 20, 269262, 14538, 68726, 1570}},
      {26, "Odevni zavod", {73591, 58872, 80, 60505, 2935, 19300, 721}},
      {32, "Bytovy podnik", {56700, 55000, 97, 20650, 1830, 0, 101}},
  };
  const EnterpriseTable& table = Enterprises();
  for (const DataCase& c : cases) {
    const std::string& line = table.EconomicDataLine[c.Enterprise];
    // Stops the test on a short line, because substr throws when its start lies past the end.
    ASSERT_EQ(line.size(), 71u) << c.Enterprise;
    std::string name = c.Name;
    name.resize(19, ' ');
    EXPECT_EQ(line.substr(0, 19), name) << c.Enterprise;
    for (int k = 0; k < 7; ++k) {
      char field[16];
      // The width is passed as an argument and pads on the left, so the comparison covers the
      // blanks before a figure as well as its digits.
      std::snprintf(field, sizeof field, "%*ld", kWidth[k], c.Figures[k]);
      EXPECT_EQ(line.substr(kLastColumn[k] - kWidth[k], kWidth[k]), field)
          << "enterprise " << c.Enterprise << " figure " << k + 1;
    }
  }
  EXPECT_EQ(table.EconomicDataLine[1],
            "Banka               510200   250000   49   302172  112321       0   380");
}

TEST(EnterpriseTable, EveryDataLineIsFullWidthAndEndsInADigit) {
  const EnterpriseTable& table = Enterprises();
  for (int s = 1; s <= EnterpriseCount; ++s) {
    const std::string& line = table.EconomicDataLine[s];
    EXPECT_EQ(line.size(), 71u) << s;
    for (int column : kLastColumn) {
      // Figures end at their last column, and a zero is written as 0 rather than left blank.
      EXPECT_TRUE(line[column - 1] >= '0' && line[column - 1] <= '9') << s << " @" << column;
    }
    EXPECT_NE(line[0], ' ') << s;
  }
}

}  // namespace
}  // namespace veloran
