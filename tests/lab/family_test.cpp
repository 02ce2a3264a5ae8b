/*
 * Checks how a strategy text with varying parameters turns into a set of concrete strategies. A
 * text goes through ParseFamily, and the resulting family either lists its members in full or
 * draws a seeded sample of them. Expected members come from plain nested loops that restate the
 * condition in C++, or from the same rules written out by hand and read by ParseStrategy. A
 * member's index ties the two ways together, since it leads back to the same values and rules. The
 * last test feeds in faulty texts and compares the place and wording of the error.
 */
#include "lab/family.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace veloran::lab {
namespace {

// The name line mentions N and R but leaves out P, so the names of the members show both how a
// value is filled in and how a missing one is appended.
constexpr const char* kExample =
    "name: cheapest $N from round $R\n"
    "vary N in 1..8\n"
    "vary R in 1, 2, 3\n"
    "vary P in 100..900 step 100\n"
    "where N * P <= 1000\n"
    "round 1: Banka $P\n"
    "round $R+: cheapest $N\n";

// Keeps the order of the members, so comparing two results checks the order as well as the values.
std::vector<std::vector<int>> ValuesOf(const std::vector<Member>& members) {
  std::vector<std::vector<int>> out;
  for (const Member& m : members) out.push_back(m.Values);
  return out;
}

TEST(StrategyFamily, EveryCombinationTheConditionKeepsIsAMember) {
  const Family family = ParseFamily(kExample);
  ASSERT_EQ(family.Parameters().size(), 3u);
  EXPECT_EQ(family.Parameters()[0].Name, "N");
  EXPECT_EQ(family.Parameters()[1].Values, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(family.Parameters()[2].Values,
            (std::vector<int>{100, 200, 300, 400, 500, 600, 700, 800, 900}));
  // Counted before the condition is applied: 8 x 3 x 9 = 216, although a combination such as N=8,
  // P=200 (1600) is dropped from the members.
  EXPECT_EQ(family.Combinations(), 8u * 3 * 9);
  const std::vector<Member> members = family.Members();
  std::vector<std::vector<int>> expected;
  // The loops nest in the order of the vary lines, so the parameter declared last changes fastest.
  // Swapping them would give the same set in another order and fail the comparison.
  for (int n = 1; n <= 8; ++n) {
    for (int r = 1; r <= 3; ++r) {
      for (int p = 100; p <= 900; p += 100) {
        if (n * p <= 1000) expected.push_back({n, r, p});
      }
    }
  }
  EXPECT_EQ(ValuesOf(members), expected);
  // Each member is the strategy written out with its values, under a name with them.
  const Member& m = members[5];
  // With N=1 every P up to 900 meets the condition, so nothing is dropped before this member and
  // its place in the list equals its index: P runs 100, 200, ... and the sixth is 600.
  EXPECT_EQ(m.Values, (std::vector<int>{1, 1, 600}));
  EXPECT_EQ(m.Index, 5u);
  Strategy written = ParseStrategy("round 1: Banka 600\nround 1+: cheapest 1");
  // The rules above have no name line, so the name is set by hand before comparing.
  written.Name = "cheapest 1 from round 1 (P=600)";
  EXPECT_EQ(m.Rules, written);
  EXPECT_EQ(family.MemberAt(m.Index).Rules, m.Rules);
}

TEST(StrategyFamily, ParametersStandWhereverANumberDoes) {
  // $b and $a stand for B and A, as the case of a parameter's name does not matter. "$E $A blocks"
  // becomes "17 2 blocks", enterprise 17 for 2 blocks.
  const std::vector<Member> members = ParseFamily(
                                          "vary A in 2\nvary B in 3\nvary E in 17\n"
                                          "round $A-$b: $E $A blocks, Banka $B%\n"
                                          "round $B+: cheapest $a accepted\n"
                                          "hold until round $A\n")
                                          .Members();
  ASSERT_EQ(members.size(), 1u);
  Strategy written = ParseStrategy(
      "round 2-3: 17 2 blocks, Banka 3%\nround 3+: cheapest 2 accepted\nhold until round 2");
  // Without a name line the values alone make the name, with no brackets around them.
  written.Name = "A=2, B=3, E=17";
  EXPECT_EQ(members[0].Rules, written);
}

TEST(StrategyFamily, MembersAreNamedAfterTheFamilyAndTheirValues) {
  const char* rules = "vary N in 3\nvary R in 2\nround $R: cheapest $N\n";
  EXPECT_EQ(
      ParseFamily(std::string("name: cheapest $N in round $r\n") + rules).Members()[0].Rules.Name,
      "cheapest 3 in round 2");
  // $5 names no parameter, so it stays as text and both values are appended.
  EXPECT_EQ(ParseFamily(std::string("name: cheap, $5\n") + rules).Members()[0].Rules.Name,
            "cheap, $5 (N=3, R=2)");
  EXPECT_EQ(ParseFamily(std::string("name: the $N cheapest\n") + rules).Members()[0].Rules.Name,
            "the 3 cheapest (R=2)");
  // A strategy is a family of one, named as written.
  const Family one = ParseFamily("name: banks\nround 1: Banka 300");
  // With no vary line there is nothing to multiply, and the count is 1 rather than 0.
  EXPECT_EQ(one.Combinations(), 1u);
  ASSERT_EQ(one.Members().size(), 1u);
  EXPECT_EQ(one.Members()[0].Rules, ParseStrategy("name: banks\nround 1: Banka 300"));
}

TEST(StrategyFamily, ConditionsCombineComparisons) {
  // Both where lines must hold, a parameter may stand with or without its $, and = means the same
  // as ==. For A=2 the first part asks 6 - B >= 3, so B is at most 3; B=2 falls to A = B and B=3
  // to A - B == -1, which leaves only B=1.
  const Family family = ParseFamily(
      "vary A in 1..5\nvary B in 1..5\n"
      "where (A + 1) * 2 - B >= 3 AND not ($A = B or A - B == -1)\n"
      "where A <> 5\nround $A: cheapest $B\n");
  std::vector<std::vector<int>> expected;
  for (int a = 1; a <= 5; ++a) {
    for (int b = 1; b <= 5; ++b) {
      if ((a + 1) * 2 - b >= 3 && !(a == b || a - b == -1) && a != 5) expected.push_back({a, b});
    }
  }
  EXPECT_EQ(ValuesOf(family.Members()), expected);
}

TEST(StrategyFamily, ASampleIsDistinctMembersTheSameForTheSameSeed) {
  const Family family = ParseFamily(
      "vary A in 1..100\nvary B in 1..100\nvary C in 1..100\nvary D in 1..100\n"
      "vary E in 1..100\nvary F in 1..32\nwhere A + B > 150\n"
      "round 1: Banka $A%, Pivovar $B%, Sklarny $C%, Mlekarna $D%, Papirny $E%\n"
      "round 2: cheapest $F\n");
  // 100 to the fifth times 32, which needs more than 32 bits. Listing so many is refused with an
  // error, while a sample can still be drawn.
  EXPECT_EQ(family.Combinations(), 320000000000u);
  EXPECT_THROW(family.Members(), FamilyError);
  const std::vector<Member> sample = family.Sample(200, 7);
  ASSERT_EQ(sample.size(), 200u);
  std::set<std::uint64_t> seen;
  for (std::size_t i = 0; i < sample.size(); ++i) {
    // Of the 10000 pairs of A and B only 1275 add up to more than 150, so a draw that skipped the
    // condition would soon show up here.
    EXPECT_TRUE(family.Keeps(sample[i].Values));
    EXPECT_EQ(family.ValuesAt(sample[i].Index), sample[i].Values);
    if (i > 0) {
      EXPECT_LT(sample[i - 1].Index, sample[i].Index);
    }
    seen.insert(sample[i].Index);
  }
  EXPECT_EQ(seen.size(), 200u);
  EXPECT_EQ(ValuesOf(family.Sample(200, 7)), ValuesOf(sample));
  EXPECT_NE(ValuesOf(family.Sample(200, 8)), ValuesOf(sample));
}

// Each member of a small family is drawn about as often as any other.
TEST(StrategyFamily, EveryMemberIsAsLikelyToBeSampled) {
  // Of the 120 combinations only N=1, R=1 is dropped, which leaves 119.
  const Family family =
      ParseFamily("vary N in 1..12\nvary R in 1..10\nwhere N + R > 2\nround $R: cheapest $N\n");
  const std::vector<Member> all = family.Members();
  ASSERT_EQ(all.size(), 119u);
  std::map<std::uint64_t, int> drawn;
  for (std::uint64_t seed = 0; seed < 400; ++seed) {
    for (const Member& m : family.Sample(30, seed)) ++drawn[m.Index];
  }
  // 400 x 30 / 119 is about 101 draws each, with a standard deviation of about 9.
  ASSERT_EQ(drawn.size(), all.size());
  // A member never drawn has no entry in the map and would be passed over here, hence the check of
  // the size first.
  for (const auto& [index, n] : drawn) {
    // These limits lie more than four standard deviations from the mean. The seeds are fixed, so
    // the counts do not change from run to run.
    EXPECT_GT(n, 60) << index;
    EXPECT_LT(n, 150) << index;
  }
  EXPECT_EQ(family.Sample(500, 1).size(), all.size());  // asked for more, all of them
}

TEST(StrategyFamily, AFaultyFamilyNamesItsLineAndColumn) {
  struct Case {
    const char* text;
    // Line and column count from 1; a fault of the text as a whole, such as having no rule,
    // carries 0 and 0.
    int line;
    int column;
    const char* message;  // a part of the message
  };
  // Columns refer to the text as typed, before values are filled in: in the row ending "Sklarny
  // 4$P", column 48 counts each earlier $P as two characters. In the overflow row, column 14 is
  // the fourth multiplication sign, where 9999 to the fifth, about 1e20, no longer fits in 64
  // bits.
  const Case cases[] = {
      {"vary N in 1..8\nround 1: cheapest $M", 2, 19, "no parameter M"},
      {"vary N in 1..\nround 1: cheapest $N", 1, 11, "expected A..B or A..B step S"},
      {"vary N in 8..1\nround 1: cheapest $N", 1, 11, "the values run backwards"},
      {"vary N in 1..8 step 0\nround 1: cheapest $N", 1, 21, "a step is 1 to 9999"},
      {"vary N in 1..8 by 2\nround 1: cheapest $N", 1, 11, "expected A..B or A..B step S"},
      {"vary N in 1, 2, 2\nround 1: cheapest $N", 1, 17, "2 is given twice"},
      {"vary N in 1,, 2\nround 1: cheapest $N", 1, 13, "an empty value"},
      {"vary N in 1, x\nround 1: cheapest $N", 1, 14, "expected a whole number, not \"x\""},
      {"vary N in 10000\nround 1: Banka $N", 1, 11, "a value is a whole number from 0 to 9999"},
      {"vary N in -1..3\nround 1: Banka $N", 1, 11, "a value is a whole number from 0 to 9999"},
      {"vary N in\nround 1: cheapest $N", 1, 10, "no values after \"in\""},
      {"vary N of 1..3\nround 1: cheapest $N", 1, 1, "expected \"vary NAME in A..B\""},
      {"vary 1N in 1..3\nround 1: cheapest 2", 1, 6, "a parameter's name is a letter"},
      {"vary or in 1..3\nround 1: cheapest $or", 1, 6, "a parameter's name is a letter"},
      {"vary N in 1..3\nvary n in 4..5\nround 1: cheapest $N", 2, 6, "n is declared twice"},
      {"vary N in 1..3\nround 1: cheapest 2", 1, 6, "N stands nowhere in the rules"},
      {"name: cheap $N\nvary N in 1..3\nround 1: cheapest 2", 2, 6, "N stands nowhere"},
      {"vary N in 1..3\nround 1: cheapest $", 2, 19, "expected a parameter's name after $"},
      // Values that do not fit where they stand: the first member is read at once, the
      // others as they are made.
      {"vary N in 0..2\nround 1: Banka $N", 2, 16, "an order is 1 to 9999 points ($N is 0)"},
      {"vary N in 30..40\nround 1: cheapest $N", 2, 19,
       "cheapest takes 1 to 32 enterprises ($N is 33)"},
      {"vary A in 1..3\nvary B in 1..3\nround $A-$B: cheapest 2\nround 4: Banka $B", 3, 7,
       "the rounds run backwards ($A is 2, $B is 1)"},
      {"vary K in 1..3\nhold until round $K\nround 3: cheapest 1", 2, 18,
       "hold until round 2 or later ($K is 1)"},
      {"vary E in 30..33\nround 1: $E 300", 2, 10, "an enterprise's number is 1 to 32 ($E is 33)"},
      {"vary P in 1..3\nround 1: Banka $P blocks, Pivovar $P%, Sklarny 4$P", 2, 48,
       "expected points, N%, N blocks or all, not \"4$P\""},
      // Conditions.
      {"vary N in 1..3\nwhere N * Q <= 10\nround 1: cheapest $N", 2, 11, "no parameter \"q\""},
      {"vary N in 1..3\nwhere N * 2 <=\nround 1: cheapest $N", 2, 15,
       "the condition ends too soon"},
      {"vary N in 1..3\nwhere N + 1\nround 1: cheapest $N", 2, 7, "expected a comparison"},
      {"vary N in 1..3\nwhere N / 2 < 1\nround 1: cheapest $N", 2, 9, "unexpected \"/\""},
      {"vary N in 1..3\nwhere N < 2 < 3\nround 1: cheapest $N", 2, 13, "one comparison at a time"},
      {"vary N in 1..3\nwhere (N < 2\nround 1: cheapest $N", 2, 13, "expected \")\""},
      {"vary N in 1..3\nwhere N < 2 N\nround 1: cheapest $N", 2, 13, "unexpected \"n\""},
      {"vary N in 1..3\nwhere (N < 2) + 1 > 0\nround 1: cheapest $N", 2, 15,
       "a comparison where a number is wanted"},
      {"vary N in 1..3\nwhere N > 5\nround 1: cheapest $N", 2, 1,
       "the where lines keep none of the 3 combinations"},
      {"vary N in 1..3\nwhere\nround 1: cheapest $N", 2, 6, "no condition after \"where\""},
      {"where 1 < 2\nround 1: Banka 300", 1, 1, "\"where\" needs parameters"},
      {"vary N in 9999\nwhere N*N*N*N*N*N <= 1\nround 1: Banka $N", 2, 14,
       "the condition's arithmetic overflows for N=9999"},
      // The rules are read as a strategy's are.
      {"vary N in 1..3\nround 1: Bnka $N", 2, 10, "no enterprise \"Bnka\""},
      {"vary N in 1..3\n# only a comment", 0, 0, "no rule"},
  };
  for (const Case& c : cases) {
    try {
      // Members() has to be called too: with N in 30..40, "cheapest $N" is valid for 30 to 32 and
      // fails only when the member for 33 is made.
      ParseFamily(c.text).Members();
      // The expectations stand in the handler, so without this a text that raises no error would
      // pass unnoticed.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const StrategyError& e) {
      EXPECT_EQ(e.Line(), c.line) << c.text << ": " << e.what();
      EXPECT_EQ(e.Column(), c.column) << c.text << ": " << e.what();
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << c.text << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace veloran::lab
