/*
 * Reads a strategy from its text into rules, and writes rules back as text. The text is taken line
 * by line: a fresh parser handles each line and appends to the one strategy, while what must
 * outlast a line (whether a name or a refusal line was seen, and the last rounds) is held by the
 * caller and passed in by reference. A family's parameters are replaced by one member's numbers
 * during parsing, so the finished rules hold plain numbers. The first mistake ends the parsing
 * with an exception that carries its line and column.
 */
#include "lab/strategy.h"

#include <optional>

#include "core/enterprise_table.h"
#include "lab/strategy_text.h"

namespace veloran::lab {

StrategyError::StrategyError(int line, int column, const std::string& message)
    : std::runtime_error(line == 0 ? message
                                   : std::to_string(line) + ":" + std::to_string(column) + ": " +
                                         message),
      line_(line),
      column_(column),
      message_(message) {}

namespace {

using namespace language;

constexpr int kLastRound = 255;
constexpr int kMostPoints = 9999;  // the points field holds four digits

// The family's parameters as one member binds them, and which of them were used.
struct Parameters {
  const std::vector<Binding>* Bindings = nullptr;  // null for a strategy that is no family's
  // Parallel to Bindings, one flag for each; null when the caller does not ask which were used.
  std::vector<bool>* Used = nullptr;
};

class LineParser {
 public:
  LineParser(Strategy& strategy, int line, Parameters parameters)
      : strategy_(strategy), line_(line), parameters_(parameters) {}

  // Being noreturn lets functions such as ParameterValue end in a call to it without returning a
  // value.
  [[noreturn]] void Fail(int column, const std::string& message) const {
    throw StrategyError(line_, column, message);
  }

  // Handles one line. Settings go straight into the strategy; a rule is built up first and
  // appended only when all its items have parsed.
  void Parse(Span line, bool& haveName, bool& haveRefusal, std::optional<Rule>& lastRounds) {
    const std::string keyword = line.Keyword();
    // Any binding list, even an empty one, marks the text as a family's, and these lines are then
    // passed over.
    if (keyword == "vary" || keyword == "where") {
      if (parameters_.Bindings != nullptr) return;  // the family's, read by ParseFamily
      Fail(line.Column,
           "\"" + keyword + "\" belongs to a family of strategies, which veloran-lab sweep plays");
    }
    // Only the first colon splits the line, so "name: a: b" gives the name "a: b".
    const std::size_t colon = line.Text.find(':');
    const std::string head =
        Canonical(colon == std::string_view::npos ? line.Text : line.Text.substr(0, colon));
    if (colon == std::string_view::npos) {
      // This is the one rule written without a colon; with a colon after it, the line ends up as
      // an unknown one below.
      if (head.starts_with("hold until round")) {
        ParseHoldUntil(line);
        return;
      }
      Fail(line.Column,
           "expected \"round N: ...\", \"every round: ...\", \"then: ...\", "
           "\"hold until round N\", \"on-refusal: ...\" or \"name: ...\"");
    }
    const Span head_span = line.Upto(colon).Trimmed();
    const Span body = line.From(colon + 1).Trimmed();
    if (head == "name") {
      if (haveName) Fail(head_span.Column, "the name is given twice");
      haveName = true;
      // The name keeps its spelling, whereas keywords are compared in canonical form.
      strategy_.Name = std::string(body.Text);
      return;
    }
    if (head == "on-refusal") {
      if (haveRefusal) Fail(head_span.Column, "on-refusal is given twice");
      haveRefusal = true;
      const std::string word = Canonical(body.Text);
      if (word == "round-down") {
        strategy_.Refusal = OnRefusal::RoundDown;
      } else if (word == "skip") {
        strategy_.Refusal = OnRefusal::Skip;
      } else if (word == "all-left") {
        strategy_.Refusal = OnRefusal::AllLeft;
      } else {
        Fail(body.Column, "on-refusal takes round-down, skip or all-left");
      }
      return;
    }
    Rule rule;
    if (head == "every round") {
      rule.First = 1;
      rule.Last = kLastRound;
    } else if (head == "then") {
      // Takes the rounds of the nearest earlier rule line that has a colon. A "hold until" line
      // does not count, as it leaves lastRounds alone.
      if (!lastRounds) Fail(head_span.Column, "\"then\" needs a round line before it");
      rule.First = lastRounds->First;
      rule.Last = lastRounds->Last;
    } else if (head.starts_with("round")) {
      // The prefix also lets "rounds" and mistyped words through; ParseRounds checks the whole
      // keyword.
      ParseRounds(head_span, rule);
    } else {
      Fail(head_span.Column, "unknown line " + Quoted(head_span.Text));
    }
    if (body.Text.empty()) Fail(body.Column, "nothing to order after the colon");
    for (const Span& part : body.Split(',')) rule.Items.push_back(ParseItem(part.Trimmed()));
    // Remembered without the items, since "then" needs only the rounds.
    lastRounds = Rule{rule.First, rule.Last, {}};
    strategy_.Rules.push_back(std::move(rule));
  }

 private:
  // The value of "$NAME" in this member.
  int ParameterValue(const Span& word) const {
    const std::string_view name = word.Text.substr(1);
    if (!IsName(name)) {
      Fail(word.Column,
           "expected a parameter's name after $ (a letter, then letters, digits or _)");
    }
    // The wanted name is lowered but the binding's is not, so bindings must carry lower-case names
    // to be found.
    const std::string wanted = Lower(name);
    if (parameters_.Bindings != nullptr) {
      for (std::size_t i = 0; i < parameters_.Bindings->size(); ++i) {
        if ((*parameters_.Bindings)[i].Name != wanted) continue;
        // Marked as soon as it is read, even if the value then proves out of range.
        if (parameters_.Used != nullptr) (*parameters_.Used)[i] = true;
        return (*parameters_.Bindings)[i].Value;
      }
    }
    Fail(word.Column, "no parameter " + std::string(name) + "; a family declares it with \"vary " +
                          std::string(name) + " in ...\"");
  }

  // What the member's parameters in the word are, for a message: "" for a word without any.
  std::string ValuesIn(std::string_view word) const {
    // Collects every parameter in the word: "$a-$b" with 5 and 3 gives " ($a is 5, $b is 3)". The
    // callers have already resolved these names, so the column 1 given to the piece does not reach
    // a message.
    std::string out;
    for (std::size_t at = word.find('$'); at != std::string_view::npos;
         at = word.find('$', at + 1)) {
      const std::size_t length = NameLength(word.substr(at + 1));
      const Span piece{word.substr(at, length + 1), 1};
      out += (out.empty() ? " ($" : ", $") + std::string(piece.Text.substr(1)) + " is " +
             std::to_string(ParameterValue(piece));
    }
    return out.empty() ? out : out + ")";
  }

  // A whole number from `low` to `high` where one stands: written out, or a family's "$NAME".
  // `range` says what the place takes; `notANumber` what is wrong with a word that is no number.
  int Whole(const Span& word, int low, int high, const std::string& range,
            const std::string& notANumber = {}) const {
    if (word.Text.starts_with('$')) {
      const int value = ParameterValue(word);
      // The text shows only the parameter's name, so the message adds the value that broke the
      // range.
      if (value < low || value > high) Fail(word.Column, range + ValuesIn(word.Text));
      return value;
    }
    const auto n = Number(word.Text);
    if (!n) Fail(word.Column, notANumber.empty() ? range : notANumber);
    if (*n < low || *n > high) Fail(word.Column, range);
    return *n;
  }

  int Round(const Span& word) const {
    return Whole(word, 1, kLastRound, "a round number is 1 to 255",
                 "expected a round number, not " + Quoted(word.Text));
  }

  void ParseHoldUntil(Span line) {
    const std::vector<Span> words = line.Words();
    if (words.size() != 4) Fail(line.Column, "expected \"hold until round N\"");
    const int k = Round(words[3]);
    // Round 1 would leave nothing to hold and make a rule for rounds 1 to 0.
    if (k < 2) Fail(words[3].Column, "hold until round 2 or later" + ValuesIn(words[3].Text));
    Item hold;
    hold.Kind = ItemKind::Hold;
    // The hold covers the rounds before N: "hold until round 5" becomes a rule for rounds 1 to 4.
    strategy_.Rules.push_back(Rule{1, k - 1, {hold}});
  }

  // "round N", "round N-M", "round N+" (and "rounds" for the plural).
  void ParseRounds(Span head, Rule& rule) const {
    const std::vector<Span> words = head.Words();
    const std::string keyword = Lower(words[0].Text);
    if ((keyword != "round" && keyword != "rounds") || words.size() != 2) {
      Fail(head.Column, "expected \"round N\", \"round N-M\" or \"round N+\"");
    }
    const Span roundWord = words[1];
    // An open end runs to the last possible round: "round 3+" becomes 3 to 255.
    if (roundWord.Text.ends_with('+')) {
      rule.First = Round(roundWord.Upto(roundWord.Text.size() - 1));
      rule.Last = kLastRound;
      return;
    }
    const std::size_t dash = roundWord.Text.find('-');
    if (dash == std::string_view::npos) {
      rule.First = rule.Last = Round(roundWord);
      return;
    }
    rule.First = Round(roundWord.Upto(dash));
    rule.Last = Round(roundWord.From(dash + 1));
    // Equal ends are fine: "round 4-4" is the same as "round 4".
    if (rule.Last < rule.First) {
      Fail(roundWord.Column, "the rounds run backwards" + ValuesIn(roundWord.Text));
    }
  }

  // Tells the kinds apart by the first word; whatever is not a keyword is taken as an enterprise
  // with an amount. The part must come trimmed, as Parse passes it.
  Item ParseItem(Span part) const {
    if (part.Text.empty()) Fail(part.Column, "an empty order");
    const std::vector<Span> words = part.Words();
    const std::string first = Lower(words[0].Text);
    Item item;
    if (first == "most-shares-per-point" || first == "follow-accepted" || first == "hold") {
      if (words.size() != 1) Fail(words[1].Column, "\"" + first + "\" takes nothing more");
      item.Kind = first == "hold"              ? ItemKind::Hold
                  : first == "follow-accepted" ? ItemKind::FollowAccepted
                                               : ItemKind::MostSharesPerPoint;
      return item;
    }
    if (first == "cheapest") {
      item.Kind = ItemKind::Cheapest;
      if (words.size() < 2 || words.size() > 3) {
        Fail(part.Column, "expected \"cheapest N\" or \"cheapest N accepted\"");
      }
      item.Count = Whole(words[1], 1, EnterpriseCount, "cheapest takes 1 to 32 enterprises");
      if (words.size() == 3) {
        if (Lower(words[2].Text) != "accepted") Fail(words[2].Column, "expected \"accepted\"");
        item.AcceptedOnly = true;
      }
      return item;
    }
    return ParseOrder(part, words);
  }

  // ENTERPRISE AMOUNT, the amount being N, N%, N block(s) or all.
  Item ParseOrder(Span part, const std::vector<Span>& words) const {
    // Reads from the end, because an enterprise's name may be several words: the amount takes the
    // last word, or the last two with "block", and all before it is the name.
    Item item;
    item.Kind = ItemKind::Order;
    if (words.size() < 2) {
      Fail(part.Column, "expected an enterprise and an amount, e.g. \"Banka 300\"");
    }
    std::size_t amountWords = 1;
    const std::string last = Lower(words.back().Text);
    // For "Banka 2 blocks" the amount is "2", the word before the last.
    const Span amount =
        last == "block" || last == "blocks" ? words[words.size() - 2] : words.back();
    if (last == "block" || last == "blocks") {
      amountWords = 2;
      // With only two words, as in "5 blocks", the number would be left to serve as the name too.
      if (words.size() < 3) Fail(part.Column, "expected an enterprise before the blocks");
      item.Size = {AmountKind::Blocks, Whole(amount, 1, 99, "a number of blocks is 1 to 99")};
    } else if (last == "all") {
      item.Size = {AmountKind::All, 0};
    } else if (last.ends_with('%')) {
      item.Size = {AmountKind::Percent, Whole(amount.Upto(amount.Text.size() - 1), 1, 100,
                                              "a share of the points left is 1% to 100%")};
    } else {
      item.Size = {AmountKind::Points,
                   Whole(amount, 1, kMostPoints, "an order is 1 to 9999 points",
                         "expected points, N%, N blocks or all, not " + Quoted(amount.Text))};
    }
    const Span& firstWord = words.front();
    const Span& lastNameWord = words[words.size() - amountWords - 1];
    // Measured by columns, so the spaces inside a name of several words are counted as written. In
    // "Banka 300" both name words are the same one, and the length is 0 + 5.
    const std::size_t nameLength =
        static_cast<std::size_t>(lastNameWord.Column - firstWord.Column) + lastNameWord.Text.size();
    const std::string_view name = part.Text.substr(0, nameLength);
    // A parameter can stand for the enterprise's number only when it is the whole name.
    if (name.starts_with('$') && words.size() == amountWords + 1) {
      item.Enterprise = Whole(firstWord, 1, EnterpriseCount, "an enterprise's number is 1 to 32");
      return item;
    }
    item.Enterprise = FindEnterprise(name);
    if (item.Enterprise == 0) {
      Fail(firstWord.Column, "no enterprise " + Quoted(name) + " (a name or 1 to 32)");
    }
    return item;
  }

  Strategy& strategy_;
  int line_;
  Parameters parameters_;
};

std::string FormatAmount(const Amount& a) {
  switch (a.Kind) {
    case AmountKind::Points:
      return std::to_string(a.Value);
    case AmountKind::Blocks:
      return std::to_string(a.Value) + (a.Value == 1 ? " block" : " blocks");
    case AmountKind::Percent:
      return std::to_string(a.Value) + "%";
    case AmountKind::All:
      return "all";
  }
  // Reached only by a Kind outside the cases above.
  return {};
}

std::string FormatItem(const Item& item) {
  switch (item.Kind) {
    case ItemKind::Order:
      return std::string(Enterprises().EnterpriseName[item.Enterprise]) + " " +
             FormatAmount(item.Size);
    case ItemKind::MostSharesPerPoint:
      return "most-shares-per-point";
    case ItemKind::Cheapest:
      return "cheapest " + std::to_string(item.Count) + (item.AcceptedOnly ? " accepted" : "");
    case ItemKind::FollowAccepted:
      return "follow-accepted";
    case ItemKind::Hold:
      return "hold";
  }
  return {};
}

}  // namespace

// Returns 0 when nothing matches. Both sides are compared in canonical form, and a number is
// settled first: "33" gives 0 at once and is not looked up as a name.
int FindEnterprise(std::string_view nameOrNumber) {
  const std::string wanted = Canonical(nameOrNumber);
  if (const auto n = Number(wanted)) return *n >= 1 && *n <= EnterpriseCount ? *n : 0;
  for (int s = 1; s <= EnterpriseCount; ++s) {
    if (Canonical(Enterprises().EnterpriseName[s]) == wanted) return s;
  }
  return 0;
}

namespace {

Strategy Parse(std::string_view text, Parameters parameters) {
  Strategy strategy;
  bool haveName = false;
  bool haveRefusal = false;
  std::optional<Rule> lastRounds;  // the rounds of the last round line, for "then"
  ForEachLine(text, [&](int number, Span line) {
    LineParser(strategy, number, parameters).Parse(line, haveName, haveRefusal, lastRounds);
  });
  if (strategy.Rules.empty()) {
    throw StrategyError(0, 0,
                        "no rule, so no orders; to play a wave without any, say so: "
                        "\"every round: hold\"");
  }
  return strategy;
}

}  // namespace

Strategy ParseStrategy(std::string_view text) {
  // Without bindings, "vary" and "where" lines and any $NAME that is read are errors.
  return Parse(text, {});
}

Strategy ParseStrategy(std::string_view text, const std::vector<Binding>& bindings,
                       std::vector<bool>* used) {
  // Sized before parsing, because ParameterValue sets flags by the binding's index.
  if (used != nullptr) used->assign(bindings.size(), false);
  return Parse(text, {&bindings, used});
}

// Writes the rules in their resolved form: "then" appears with its actual rounds, "hold until
// round 5" as "round 1-4: hold", and a parameter as its number.
std::string FormatStrategy(const Strategy& strategy) {
  std::string out;
  if (!strategy.Name.empty()) out += "name: " + strategy.Name + "\n";
  // Indexed by the enumerator's value, so the order here must follow that of OnRefusal.
  static constexpr const char* kRefusal[] = {"round-down", "skip", "all-left"};
  out += std::string("on-refusal: ") + kRefusal[static_cast<int>(strategy.Refusal)] + "\n";
  for (const Rule& rule : strategy.Rules) {
    if (rule.First == 1 && rule.Last == kLastRound) {
      out += "every round:";
    } else if (rule.Last == kLastRound) {
      // Tested before the single round, so a rule for round 255 alone is written "round 255+",
      // which parses back to the same rounds.
      out += "round " + std::to_string(rule.First) + "+:";
    } else if (rule.First == rule.Last) {
      out += "round " + std::to_string(rule.First) + ":";
    } else {
      out += "round " + std::to_string(rule.First) + "-" + std::to_string(rule.Last) + ":";
    }
    for (std::size_t i = 0; i < rule.Items.size(); ++i) {
      out += (i == 0 ? " " : ", ") + FormatItem(rule.Items[i]);
    }
    out += "\n";
  }
  return out;
}

}  // namespace veloran::lab
