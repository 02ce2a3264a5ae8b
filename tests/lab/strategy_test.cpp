/*
 * Pins down the strategy language: what each kind of line parses to, that formatting and parsing
 * again keeps the meaning, and where and how a bad line is reported. Expected rules are built by
 * hand with two small helpers and compared whole. Errors are checked by line, column and a part of
 * the message, with both positions counted from 1 and 0 standing for the text as a whole.
 */
#include "lab/strategy.h"

#include <gtest/gtest.h>

#include <string>

namespace veloran::lab {
namespace {

// Builds the item that an enterprise and an amount parse to. The fields not set keep their
// defaults, and since items are compared whole, the parser must leave them so too.
Item OrderOf(int enterprise, AmountKind kind, int value) {
  Item item;
  item.Kind = ItemKind::Order;
  item.Enterprise = enterprise;
  item.Size = {kind, value};
  return item;
}

// Builds an item that names no enterprise; the count and the accepted flag matter to cheapest and
// stay at their defaults for the others.
Item PolicyOf(ItemKind kind, int count = 0, bool acceptedOnly = false) {
  Item item;
  item.Kind = kind;
  item.Count = count;
  item.AcceptedOnly = acceptedOnly;
  return item;
}

TEST(StrategyLanguage, ReadsEveryKindOfLine) {
  const Strategy s = ParseStrategy(
      "# a comment line\n"
      "name: Banks and brewers   \n"
      "on-refusal: SKIP\n"
      "\n"
      "round 1: Banka 300, pivovar  2 blocks, 17 10% # Vydavatelstvi POP\n"
      "round 2-3: Mlyny   a pekarny all, cheapest 4 accepted\n"
      "then: most-shares-per-point\n"
      "round 4+: follow-accepted\n"
      "every round: cheapest 1\n"
      "hold until round 2\n"
      "rounds 6: hold\n");
  EXPECT_EQ(s.Name, "Banks and brewers");
  EXPECT_EQ(s.Refusal, OnRefusal::Skip);
  // Ranges include both ends, and an open one ends at 255, so "round 4+" is 4 to 255. The "then"
  // line takes over the range 2 to 3 of the round line before it, and "hold until round 2" holds
  // in round 1 alone. Letter case, runs of spaces in a name and a comment after the orders make no
  // difference.
  const std::vector<Rule> expected = {
      {1,
       1,
       {OrderOf(1, AmountKind::Points, 300), OrderOf(11, AmountKind::Blocks, 2),
        OrderOf(17, AmountKind::Percent, 10)}},
      {2, 3, {OrderOf(7, AmountKind::All, 0), PolicyOf(ItemKind::Cheapest, 4, true)}},
      {2, 3, {PolicyOf(ItemKind::MostSharesPerPoint)}},
      {4, 255, {PolicyOf(ItemKind::FollowAccepted)}},
      {1, 255, {PolicyOf(ItemKind::Cheapest, 1)}},
      {1, 1, {PolicyOf(ItemKind::Hold)}},
      {6, 6, {PolicyOf(ItemKind::Hold)}},
  };
  EXPECT_EQ(s.Rules, expected);
}

TEST(StrategyLanguage, WritesBackWhatItReads) {
  const Strategy s = ParseStrategy(
      "name: round trip\non-refusal: all-left\nround 1: 1 300, Pivovar 1 block\n"
      "round 2-4: cheapest 3, follow-accepted\nround 5+: Sklarny 50%, Banka all\n"
      "hold until round 3\n");
  // Compares the parsed strategies rather than the texts, since the same rule can be written in
  // several ways: enterprise 1 is also Banka.
  EXPECT_EQ(ParseStrategy(FormatStrategy(s)), s);
}

TEST(StrategyLanguage, AByteOrderMarkIsNoPartOfTheText) {
  EXPECT_EQ(ParseStrategy("\xEF\xBB\xBFround 1: Banka 300"), ParseStrategy("round 1: Banka 300"));
  try {
    ParseStrategy("\xEF\xBB\xBFround 1: Bnka 300");
    ADD_FAILURE() << "accepted";
  } catch (const StrategyError& e) {
    // "round 1: " fills columns 1 to 9, so the bad name starts at 10; counting the three bytes of
    // the mark would give 13.
    EXPECT_EQ(e.Column(), 10);  // counted after the mark
  }
}

// Enterprises are numbered 1 to 32, and 0 means that none was found. Names match whole, whatever
// their case and spacing.
TEST(StrategyLanguage, FindsEnterprisesByNameOrNumber) {
  EXPECT_EQ(FindEnterprise("Banka"), 1);
  EXPECT_EQ(FindEnterprise("  vydavatelstvi   POP "), 17);
  EXPECT_EQ(FindEnterprise("32"), 32);
  EXPECT_EQ(FindEnterprise("33"), 0);
  EXPECT_EQ(FindEnterprise("0"), 0);
  EXPECT_EQ(FindEnterprise("Bank"), 0);  // no prefixes: a typing slip must not pick another
}

TEST(StrategyLanguage, AMalformedLineNamesItsLineAndColumn) {
  struct Case {
    const char* text;
    int line;
    int column;
    const char* message;  // a part of the message
  };
  // The column points at the piece at fault, indentation included: in the third line of "# fine"
  // the value comes after two spaces and the twelve characters of "on-refusal: ", so at 15. For a
  // round with nothing after it, the column is the one just past the colon. In a text with a hex
  // escape, the character after it must not be a hex digit, or the compiler takes it into the
  // escape.
  const Case cases[] = {
      {"round 1: Bnka 300", 1, 10, "no enterprise \"Bnka\""},
      {"round 1: Banka", 1, 10, "an enterprise and an amount"},
      {"round 1: Banka 300,, Pivovar 100", 1, 20, "empty order"},
      {"round 1: Banka 0", 1, 16, "1 to 9999 points"},
      {"round 1: Banka 10000", 1, 16, "1 to 9999 points"},
      {"round 1: Banka 3OO", 1, 16, "expected points"},
      {"round 1: Banka 101%", 1, 16, "1% to 100%"},
      {"round 1: Banka 0 blocks", 1, 16, "1 to 99"},
      {"round 1: blocks", 1, 10, "an enterprise and an amount"},
      {"round 1:", 1, 9, "nothing to order"},
      {"round 0: Banka 300", 1, 7, "1 to 255"},
      {"round 3-2: Banka 300", 1, 7, "backwards"},
      {"round x: Banka 300", 1, 7, "round number"},
      {"round 1 2: Banka 300", 1, 1, "round N-M"},
      {"rund 1: Banka 300", 1, 1, "unknown line"},
      {"Banka 300", 1, 1, "expected \"round N: ...\""},
      {"# fine\n\n  on-refusal: round-up", 3, 15, "round-down, skip or all-left"},
      {"on-refusal: skip\non-refusal: skip", 2, 1, "given twice"},
      {"name: a\nname: b", 2, 1, "given twice"},
      {"then: cheapest 2", 1, 1, "needs a round line"},
      {"round 1: cheapest 0", 1, 19, "1 to 32"},
      {"round 1: cheapest 4 refused", 1, 21, "\"accepted\""},
      {"round 1: cheapest", 1, 10, "cheapest N"},
      {"round 1: follow-accepted 3", 1, 26, "takes nothing more"},
      {"hold until round 1", 1, 18, "round 2 or later"},
      {"hold until round", 1, 1, "hold until round N"},
      {"round 1: Banka 300\nround 2: Banka 300, Zelezarny 5 bloks", 2, 33, "expected points"},
      // A family's lines make no strategy of their own.
      {"vary N in 1..3\nround 1: cheapest $N", 1, 1, "belongs to a family of strategies"},
      {"round 1: cheapest $N", 1, 19, "no parameter N; a family declares it"},
      // No rule at all is no strategy; the whole text is at fault, not a line.
      {"", 0, 0, "every round: hold"},
      {"# only a comment\n\n   \n", 0, 0, "no rule"},
      {"name: nothing but a name", 0, 0, "no rule"},
      // What cannot be seen is shown, and a long piece cut short.
      {"round 1: Ba\x01nka 300", 1, 10, "\"Ba\\x01nka\""},
      {"round 1: Banka 3\x7f", 1, 16, "\"3\\x7f\""},
      {"round 1: Banka xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 1, 16,
       "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\""},
  };
  for (const Case& c : cases) {
    try {
      ParseStrategy(c.text);
      // Reached only if nothing was thrown. An exception of another type is not caught here: it
      // fails the test and leaves the remaining cases unchecked.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const StrategyError& e) {
      EXPECT_EQ(e.Line(), c.line) << c.text;
      EXPECT_EQ(e.Column(), c.column) << c.text << ": " << e.what();
      // Matching a part leaves the rest of the wording free to change.
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << c.text << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace veloran::lab
