#include "lab/strategy.h"

#include <cctype>
#include <charconv>
#include <optional>

#include "core/enterprise_table.h"

namespace veloran::lab {

StrategyError::StrategyError(int line, int column, const std::string& message)
    : std::runtime_error(line == 0 ? message
                                   : std::to_string(line) + ":" + std::to_string(column) + ": " +
                                         message),
      line_(line),
      column_(column),
      message_(message) {}

namespace {

constexpr int kLastRound = 255;
constexpr int kMostPoints = 9999;  // the points field holds four digits

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// Lowercase words with runs of blanks made one, for comparing names.
std::string Canonical(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (IsBlank(c)) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A piece of the text for a message: control characters made visible, a long piece cut short.
std::string Quoted(std::string_view text) {
  constexpr std::size_t kLongest = 40;
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size() && i < kLongest; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > kLongest) out += "...";
  return out + "\"";
}

std::optional<int> Number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return {};
  return value;
}

// A piece of one line, with the column where it starts.
struct Span {
  std::string_view Text;
  int Column = 1;

  Span Trimmed() const {
    std::size_t b = 0;
    std::size_t e = Text.size();
    while (b < e && IsBlank(Text[b])) ++b;
    while (e > b && IsBlank(Text[e - 1])) --e;
    return {Text.substr(b, e - b), Column + static_cast<int>(b)};
  }
  Span From(std::size_t pos) const { return {Text.substr(pos), Column + static_cast<int>(pos)}; }
  Span Upto(std::size_t pos) const { return {Text.substr(0, pos), Column}; }
  std::vector<Span> Split(char separator) const {
    std::vector<Span> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= Text.size(); ++i) {
      if (i == Text.size() || Text[i] == separator) {
        parts.push_back(Span{Text.substr(start, i - start), Column + static_cast<int>(start)});
        start = i + 1;
      }
    }
    return parts;
  }
  std::vector<Span> Words() const {
    std::vector<Span> words;
    std::size_t i = 0;
    while (i < Text.size()) {
      while (i < Text.size() && IsBlank(Text[i])) ++i;
      const std::size_t start = i;
      while (i < Text.size() && !IsBlank(Text[i])) ++i;
      if (i > start) words.push_back(From(start).Upto(i - start));
    }
    return words;
  }
};

class LineParser {
 public:
  LineParser(Strategy& strategy, int line) : strategy_(strategy), line_(line) {}

  [[noreturn]] void Fail(int column, const std::string& message) const {
    throw StrategyError(line_, column, message);
  }

  void Parse(Span line, bool& haveName, bool& haveRefusal, std::optional<Rule>& lastRounds) {
    const std::size_t colon = line.Text.find(':');
    const std::string head =
        Canonical(colon == std::string_view::npos ? line.Text : line.Text.substr(0, colon));
    if (colon == std::string_view::npos) {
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
      if (!lastRounds) Fail(head_span.Column, "\"then\" needs a round line before it");
      rule.First = lastRounds->First;
      rule.Last = lastRounds->Last;
    } else if (head.starts_with("round")) {
      ParseRounds(head_span, rule);
    } else {
      Fail(head_span.Column, "unknown line " + Quoted(head_span.Text));
    }
    if (body.Text.empty()) Fail(body.Column, "nothing to order after the colon");
    for (const Span& part : body.Split(',')) rule.Items.push_back(ParseItem(part.Trimmed()));
    lastRounds = Rule{rule.First, rule.Last, {}};
    strategy_.Rules.push_back(std::move(rule));
  }

 private:
  int Round(const Span& word) const {
    const auto n = Number(word.Text);
    if (!n) Fail(word.Column, "expected a round number, not " + Quoted(word.Text));
    if (*n < 1 || *n > kLastRound) Fail(word.Column, "a round number is 1 to 255");
    return *n;
  }

  void ParseHoldUntil(Span line) {
    const std::vector<Span> words = line.Words();
    if (words.size() != 4) Fail(line.Column, "expected \"hold until round N\"");
    const int k = Round(words[3]);
    if (k < 2) Fail(words[3].Column, "hold until round 2 or later");
    Item hold;
    hold.Kind = ItemKind::Hold;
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
    if (rule.Last < rule.First) Fail(roundWord.Column, "the rounds run backwards");
  }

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
      const auto n = Number(words[1].Text);
      if (!n || *n < 1 || *n > 32) Fail(words[1].Column, "cheapest takes 1 to 32 enterprises");
      item.Count = *n;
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
    Item item;
    item.Kind = ItemKind::Order;
    if (words.size() < 2) {
      Fail(part.Column, "expected an enterprise and an amount, e.g. \"Banka 300\"");
    }
    std::size_t amountWords = 1;
    const std::string last = Lower(words.back().Text);
    const Span amount =
        last == "block" || last == "blocks" ? words[words.size() - 2] : words.back();
    if (last == "block" || last == "blocks") {
      amountWords = 2;
      if (words.size() < 3) Fail(part.Column, "expected an enterprise before the blocks");
      const auto n = Number(amount.Text);
      if (!n || *n < 1 || *n > 99) Fail(amount.Column, "a number of blocks is 1 to 99");
      item.Size = {AmountKind::Blocks, *n};
    } else if (last == "all") {
      item.Size = {AmountKind::All, 0};
    } else if (last.ends_with('%')) {
      const auto n = Number(std::string_view(amount.Text).substr(0, amount.Text.size() - 1));
      if (!n || *n < 1 || *n > 100) Fail(amount.Column, "a share of the points left is 1% to 100%");
      item.Size = {AmountKind::Percent, *n};
    } else {
      const auto n = Number(amount.Text);
      if (!n) {
        Fail(amount.Column, "expected points, N%, N blocks or all, not " + Quoted(amount.Text));
      }
      if (*n < 1 || *n > kMostPoints) Fail(amount.Column, "an order is 1 to 9999 points");
      item.Size = {AmountKind::Points, *n};
    }
    const Span& firstWord = words.front();
    const Span& lastNameWord = words[words.size() - amountWords - 1];
    const std::size_t nameLength =
        static_cast<std::size_t>(lastNameWord.Column - firstWord.Column) + lastNameWord.Text.size();
    const std::string_view name = part.Text.substr(0, nameLength);
    item.Enterprise = FindEnterprise(name);
    if (item.Enterprise == 0) {
      Fail(firstWord.Column, "no enterprise " + Quoted(name) + " (a name or 1 to 32)");
    }
    return item;
  }

  Strategy& strategy_;
  int line_;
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

int FindEnterprise(std::string_view nameOrNumber) {
  const std::string wanted = Canonical(nameOrNumber);
  if (const auto n = Number(wanted)) return *n >= 1 && *n <= EnterpriseCount ? *n : 0;
  for (int s = 1; s <= EnterpriseCount; ++s) {
    if (Canonical(Enterprises().EnterpriseName[s]) == wanted) return s;
  }
  return 0;
}

Strategy ParseStrategy(std::string_view text) {
  Strategy strategy;
  bool haveName = false;
  bool haveRefusal = false;
  std::optional<Rule> lastRounds;  // the rounds of the last round line, for "then"
  int number = 0;
  // A byte-order mark some editors put first says only that the text is UTF-8.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  for (const Span& raw : Span{text, 1}.Split('\n')) {
    ++number;
    Span line{raw.Text, 1};  // columns count from the start of the line
    const std::size_t hash = line.Text.find('#');
    if (hash != std::string_view::npos) line = line.Upto(hash);
    line = line.Trimmed();
    if (line.Text.empty()) continue;
    LineParser(strategy, number).Parse(line, haveName, haveRefusal, lastRounds);
  }
  if (strategy.Rules.empty()) {
    throw StrategyError(0, 0,
                        "no rule, so no orders; to play a wave without any, say so: "
                        "\"every round: hold\"");
  }
  return strategy;
}

std::string FormatStrategy(const Strategy& strategy) {
  std::string out;
  if (!strategy.Name.empty()) out += "name: " + strategy.Name + "\n";
  static constexpr const char* kRefusal[] = {"round-down", "skip", "all-left"};
  out += std::string("on-refusal: ") + kRefusal[static_cast<int>(strategy.Refusal)] + "\n";
  for (const Rule& rule : strategy.Rules) {
    if (rule.First == 1 && rule.Last == kLastRound) {
      out += "every round:";
    } else if (rule.Last == kLastRound) {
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
