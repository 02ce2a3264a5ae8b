/*
 * Turns a strategy text with vary and where lines into a family whose members are made on demand.
 * A combination of values is handled as a single index, which ValuesAt expands into values, so no
 * combination has to be stored. Each where line is compiled once into postfix steps, which Holds
 * then runs against one set of values at a time. A member comes from parsing the stored text again
 * with the parameters bound to its values. All vary lines are read before the first where line,
 * because the compiled steps refer to parameters by position.
 */
#include "lab/family.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "lab/courses.h"
#include "lab/strategy_text.h"

namespace veloran::lab {

namespace {

using namespace language;

// The largest number a strategy writes is an order's 9999 points.
constexpr int kLargestValue = 9999;
// Numbers in conditions stay far from where products of a few of them could overflow unseen.
constexpr std::int64_t kLargestConstant = 1000000000;
// ParseFamily tests against this bound before it multiplies, so the running product of value
// counts stays within 64 bits.
constexpr std::uint64_t kMostCombinations = std::uint64_t{1} << 62;
// Mixed into the seed by Sample and used bare by ParseFamily. Changing it changes which members a
// given seed draws.
constexpr std::uint64_t kSampleKey = 0x66616d696c79;

// Being noreturn lets callers use a value straight after its check, and lets Atom end on a call to
// Fail without returning anything.
[[noreturn]] void Fail(int line, int column, const std::string& message) {
  throw StrategyError(line, column, message);
}

// Compares with lowercase words, so callers pass text that is already lowered.
bool IsConditionWord(const std::string& word) {
  return word == "and" || word == "or" || word == "not";
}

// Both ends of the range are allowed, so 0 and 9999 pass. The error points at the word itself, not
// at the start of the line.
int Value(int line, const Span& word) {
  const auto n = Number(word.Text);
  if (!n) Fail(line, word.Column, "expected a whole number, not " + Quoted(word.Text));
  if (*n < 0 || *n > kLargestValue) {
    Fail(line, word.Column, "a value is a whole number from 0 to 9999");
  }
  return *n;
}

// "vary NAME in A..B", "vary NAME in A..B step S" or "vary NAME in V, W, ...".
Parameter ReadVary(int line, const Span& text) {
  const std::vector<Span> words = text.Words();
  // Fail throws, so this never returns to its caller. That is why words[1] and words[2] can be
  // read after the check below without another size test.
  const auto expected = [&] {
    Fail(line, text.Column,
         "expected \"vary NAME in A..B\", \"vary NAME in A..B step S\" or \"vary NAME in V, W, "
         "...\"");
  };
  if (words.size() < 3 || Lower(words[2].Text) != "in") expected();
  const Span& name = words[1];
  if (!IsName(name.Text) || IsConditionWord(Lower(name.Text))) {
    Fail(line, name.Column,
         "a parameter's name is a letter, then letters, digits or _ (and not and, or, not), not " +
             Quoted(name.Text));
  }
  Parameter p{std::string(name.Text), {}};
  // The column difference is the offset of "in" within the text, and 2 skips the word itself. In
  // "vary N in 1..8" the offset is 7, so the values are taken from offset 9 and trimmed to "1..8".
  const Span values =
      text.From(static_cast<std::size_t>(words[2].Column - text.Column) + 2).Trimmed();
  if (values.Text.empty()) Fail(line, values.Column, "no values after \"in\"");
  // Text containing ".." is read as a range and nothing else, so a comma list cannot have ranges
  // among its items.
  const std::size_t dots = values.Text.find("..");
  if (dots != std::string_view::npos) {
    const Span first = values.Upto(dots).Trimmed();
    const std::vector<Span> rest = values.From(dots + 2).Words();
    // After the dots stand either one word (B) or three (B step S). The size is tested before
    // rest[1] is looked at, and rest[0] exists once this check is passed.
    if (first.Text.empty() || (rest.size() != 1 && rest.size() != 3) ||
        (rest.size() == 3 && Lower(rest[1].Text) != "step")) {
      Fail(line, values.Column, "expected A..B or A..B step S");
    }
    const int low = Value(line, first);
    const int high = Value(line, rest[0]);
    if (high < low) Fail(line, values.Column, "the values run backwards");
    int step = 1;
    if (rest.size() == 3) {
      const auto n = Number(rest[2].Text);
      if (!n || *n < 1 || *n > kLargestValue) Fail(line, rest[2].Column, "a step is 1 to 9999");
      step = *n;
    }
    // The upper end is included only if the steps land on it: 1..10 step 4 gives 1, 5, 9. As high
    // is not below low, at least one value is added, which matters because ValuesAt and
    // ParseFamily divide by the number of values. With both v and step at most 9999, the sum
    // cannot overflow an int.
    for (int v = low; v <= high; v += step) p.Values.push_back(v);
    return p;
  }
  for (const Span& piece : values.Split(',')) {
    const Span v = piece.Trimmed();
    if (v.Text.empty()) Fail(line, v.Column, "an empty value");
    const int value = Value(line, v);
    // A repeated value would give two indexes the same values, and so the same member twice in a
    // listing or a sample.
    if (std::find(p.Values.begin(), p.Values.end(), value) != p.Values.end()) {
      Fail(line, v.Column, std::to_string(value) + " is given twice");
    }
    p.Values.push_back(value);
  }
  return p;
}

}  // namespace

// A where line's condition read into postfix steps: comparisons of sums and products of
// numbers and parameters, joined by and, or and not, with parentheses.
class ConditionReader {
 public:
  using Step = Family::Step;
  using Kind = Step::Kind;

  // Keeps a reference to the parameters, so the vector must outlive the reader. The text is only
  // needed here, as the tokens hold their own copies.
  ConditionReader(int line, const Span& text, const std::vector<Parameter>& parameters)
      : line_(line), parameters_(parameters) {
    Tokenise(text);
  }

  // The condition as a whole must be a truth value and must use up every token, so "N + 1" and "N
  // < 2 3" are both refused. The steps are moved out at the end, so a reader serves for one call.
  std::vector<Step> Read() {
    if (Or() != Type::Truth) {
      Fail(line_, tokens_.front().Column, "expected a comparison, such as \"N * P <= 1000\"");
    }
    if (Peek().Text != "") {
      Fail(line_, Peek().Column, "unexpected " + Quoted(Peek().Text) + " after the condition");
    }
    return std::move(steps_);
  }

 private:
  // What a part of the condition yields, worked out while reading. Mixing the two is refused here,
  // so Holds can keep both on one stack of integers without checking types.
  enum class Type : std::uint8_t { Number, Truth };
  struct Token {
    std::string Text;  // lowercase; "" at the end
    int Column = 0;
  };

  void Tokenise(const Span& text) {
    const std::string_view t = text.Text;
    std::size_t i = 0;
    while (i < t.size()) {
      if (IsBlank(t[i])) {
        ++i;
        continue;
      }
      const int column = text.Column + static_cast<int>(i);
      std::size_t length = 1;
      if (std::isdigit(static_cast<unsigned char>(t[i]))) {
        while (i + length < t.size() && std::isdigit(static_cast<unsigned char>(t[i + length]))) {
          ++length;
        }
      } else if (t[i] == '$' || std::isalpha(static_cast<unsigned char>(t[i]))) {
        // For "$N" the name is measured from after the $ and 1 is added, which makes 2. A $
        // without a name leaves the length at 1, which the next test catches.
        length = (t[i] == '$' ? 1 : 0) + NameLength(t.substr(i + (t[i] == '$' ? 1 : 0)));
        if (length == 1 && t[i] == '$') {
          Fail(line_, column, "expected a parameter's name after $");
        }
      } else if (t.substr(i, 2) == "<=" || t.substr(i, 2) == ">=" || t.substr(i, 2) == "==" ||
                 t.substr(i, 2) == "!=" || t.substr(i, 2) == "<>") {
        // Operators of two characters are tried before single ones, or "<=" would be split into
        // "<" and "=".
        length = 2;
      } else if (std::string_view("+-*()<>=").find(t[i]) == std::string_view::npos) {
        Fail(line_, column,
             "unexpected " + Quoted(t.substr(i, 1)) +
                 "; a condition takes numbers, parameters, + - * ( ), comparisons (< <= > >= = "
                 "!=), and, or, not");
      }
      // Words are lowered so that names and and/or/not match in any case, while the column still
      // points into the text as written.
      tokens_.push_back({Lower(t.substr(i, length)), column});
      i += length;
    }
    // The end marker means there is always a token to look at, even for an error just past the
    // last character.
    tokens_.push_back({"", text.Column + static_cast<int>(t.size())});
  }

  const Token& Peek() const { return tokens_[next_]; }
  // Stays on the end marker instead of moving past it, which keeps next_ a valid position for
  // Peek.
  const Token& Take() { return tokens_[next_ < tokens_.size() - 1 ? next_++ : next_]; }

  // The column is kept with the step because an overflow shows up only later, in Holds, which
  // reports it at this operator.
  void Emit(Kind kind, const Token& at, std::int64_t value = 0) {
    steps_.push_back({kind, value, at.Column});
  }

  void Need(Type got, Type wanted, const Token& at) const {
    if (got == wanted) return;
    Fail(line_, at.Column,
         wanted == Type::Number ? "a comparison where a number is wanted"
                                : "expected a comparison, such as \"N * P <= 1000\"");
  }

  // The methods from here to Atom each handle one level of binding, loosest first, and call the
  // next tighter one for their operands. Operands emit their steps before the operator does, which
  // gives postfix order: "N * P <= 1000" becomes N, P, multiply, 1000, less-or-equal. With N=3 and
  // P=400 that compares 1200 with 1000 and leaves 0. Without an operator of its own, a level
  // passes on the type from below.
  Type Or() {
    Type left = And();
    while (Peek().Text == "or") {
      const Token op = Take();
      Need(left, Type::Truth, op);
      Need(And(), Type::Truth, op);
      Emit(Kind::Or, op);
      left = Type::Truth;
    }
    return left;
  }

  Type And() {
    Type left = Not();
    while (Peek().Text == "and") {
      const Token op = Take();
      Need(left, Type::Truth, op);
      Need(Not(), Type::Truth, op);
      Emit(Kind::And, op);
      left = Type::Truth;
    }
    return left;
  }

  // Binds looser than a comparison, so "not N = 2" denies the whole of "N = 2". Calling itself
  // allows "not not".
  Type Not() {
    if (Peek().Text != "not") return Compare();
    const Token op = Take();
    Need(Not(), Type::Truth, op);
    Emit(Kind::Not, op);
    return Type::Truth;
  }

  static bool IsComparison(const std::string& t, Kind& kind) {
    static const std::pair<const char*, Kind> kComparisons[] = {
        {"<", Kind::Less},      {"<=", Kind::LessOrEqual},
        {">", Kind::Greater},   {">=", Kind::GreaterOrEqual},
        {"=", Kind::Equal},     {"==", Kind::Equal},
        {"!=", Kind::NotEqual}, {"<>", Kind::NotEqual}};
    for (const auto& [text, k] : kComparisons) {
      if (t == text) {
        kind = k;
        return true;
      }
    }
    return false;
  }

  Type Compare() {
    const Type left = Sum();
    Kind kind{};
    // The type handed up may already be a truth value, as when the sum was just a parenthesised
    // condition like "(N < 2)".
    if (!IsComparison(Peek().Text, kind)) return left;
    const Token op = Take();
    Need(left, Type::Number, op);
    Need(Sum(), Type::Number, op);
    Emit(kind, op);
    // Without this, "1 < N < 5" would still fail, but with a message that does not say how to
    // write it.
    if (IsComparison(Peek().Text, kind)) {
      Fail(line_, Peek().Column, "one comparison at a time: join them with \"and\"");
    }
    return Type::Truth;
  }

  // Emitting after each right operand makes the operators group from the left: "9 - 4 - 2" is
  // worked as 5 - 2, giving 3 and not 7.
  Type Sum() {
    Type left = Product();
    while (Peek().Text == "+" || Peek().Text == "-") {
      const Token op = Take();
      Need(left, Type::Number, op);
      Need(Product(), Type::Number, op);
      Emit(op.Text == "+" ? Kind::Add : Kind::Subtract, op);
    }
    return left;
  }

  Type Product() {
    Type left = Unary();
    while (Peek().Text == "*") {
      const Token op = Take();
      Need(left, Type::Number, op);
      Need(Unary(), Type::Number, op);
      Emit(Kind::Multiply, op);
    }
    return left;
  }

  // The minus binds tighter than "*", so "-N * P" negates N first and "2 * -3" needs no
  // parentheses.
  Type Unary() {
    if (Peek().Text != "-") return Atom();
    const Token op = Take();
    Need(Unary(), Type::Number, op);
    Emit(Kind::Negate, op);
    return Type::Number;
  }

  Type Atom() {
    const Token t = Take();
    if (t.Text.empty()) Fail(line_, t.Column, "the condition ends too soon");
    if (t.Text == "(") {
      // Starts again at the loosest level, so parentheses may hold a sum or a whole condition. The
      // type is passed on for the surrounding operator to check.
      const Type inner = Or();
      if (Peek().Text != ")") Fail(line_, Peek().Column, "expected \")\"");
      Take();
      return inner;
    }
    if (std::isdigit(static_cast<unsigned char>(t.Text[0]))) {
      std::int64_t n = 0;
      const auto [end, error] = std::from_chars(t.Text.data(), t.Text.data() + t.Text.size(), n);
      // Two limits are at work: the error covers digits that do not fit in 64 bits, and the
      // comparison covers numbers that fit but exceed the constant.
      if (error != std::errc() || n > kLargestConstant) {
        Fail(line_, t.Column, "a number in a condition is at most 1000000000");
      }
      Emit(Kind::Number, t, n);
      return Type::Number;
    }
    // The $ is optional in a condition, so "N" and "$N" mean the same parameter.
    if (t.Text[0] == '$' || std::isalpha(static_cast<unsigned char>(t.Text[0]))) {
      const std::string name = t.Text[0] == '$' ? t.Text.substr(1) : t.Text;
      if (IsConditionWord(name)) Fail(line_, t.Column, "expected a number or a parameter");
      for (std::size_t i = 0; i < parameters_.size(); ++i) {
        if (Lower(parameters_[i].Name) == name) {
          // Emits the parameter's position and not a value, so one compiled program serves every
          // combination.
          Emit(Kind::Parameter, t, static_cast<std::int64_t>(i));
          return Type::Number;
        }
      }
      Fail(line_, t.Column, "no parameter " + Quoted(name) + " (declared with \"vary\")");
    }
    Fail(line_, t.Column, "expected a number or a parameter, not " + Quoted(t.Text));
  }

  int line_;
  const std::vector<Parameter>& parameters_;
  std::vector<Token> tokens_;
  std::size_t next_ = 0;
  std::vector<Step> steps_;
};

namespace {

std::string ValuesText(const std::vector<Parameter>& parameters, const std::vector<int>& values) {
  std::string out;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    out += (i == 0 ? "" : ", ") + parameters[i].Name + "=" + std::to_string(values[i]);
  }
  return out;
}

}  // namespace

// Reads the index as a number whose digits have a different base for each parameter, the last one
// being the lowest digit. With N in 1..8 and R in 1, 2, 3, index 7 gives R place 7 % 3 = 1, so
// R=2, and then N place 7 / 3 = 2, so N=3. Without parameters the result is empty.
std::vector<int> Family::ValuesAt(std::uint64_t index) const {
  std::vector<int> values(parameters_.size());
  for (std::size_t i = parameters_.size(); i-- > 0;) {
    const std::uint64_t n = parameters_[i].Values.size();
    values[i] = parameters_[i].Values[index % n];
    index /= n;
  }
  return values;
}

// Relies on the program coming from ConditionReader, whose checks ensure that operands are on the
// stack when an operator needs them and that one value remains at the end.
bool Family::Holds(const Condition& condition, const std::vector<int>& values) const {
  std::vector<std::int64_t> stack;
  for (const Step& step : condition.Program) {
    if (step.What == Step::Kind::Number) {
      stack.push_back(step.Value);
      continue;
    }
    if (step.What == Step::Kind::Parameter) {
      stack.push_back(values[static_cast<std::size_t>(step.Value)]);
      continue;
    }
    // Copied, not referenced, because the element is popped below while its value is still needed
    // as the right operand.
    const std::int64_t b = stack.back();
    if (step.What == Step::Kind::Negate || step.What == Step::Kind::Not) {
      stack.back() = step.What == Step::Kind::Negate ? -b : !b;
      continue;
    }
    stack.pop_back();
    // The left operand is now on top, and writing through this reference puts the result in its
    // place.
    std::int64_t& a = stack.back();
    bool overflow = false;
    switch (step.What) {
      case Step::Kind::Add:
        // The builtins report overflow instead of leaving it undefined. The cap on constants does
        // not rule it out: 1000000000 * 1000000000 fits in 64 bits, but multiplied by 1000000000
        // once more it does not.
        overflow = __builtin_add_overflow(a, b, &a);
        break;
      case Step::Kind::Subtract:
        overflow = __builtin_sub_overflow(a, b, &a);
        break;
      case Step::Kind::Multiply:
        overflow = __builtin_mul_overflow(a, b, &a);
        break;
      case Step::Kind::Less:
        a = a < b;
        break;
      case Step::Kind::LessOrEqual:
        a = a <= b;
        break;
      case Step::Kind::Greater:
        a = a > b;
        break;
      case Step::Kind::GreaterOrEqual:
        a = a >= b;
        break;
      case Step::Kind::Equal:
        a = a == b;
        break;
      case Step::Kind::NotEqual:
        a = a != b;
        break;
      case Step::Kind::And:
        // Both sides have been worked out by now, so there is no short circuit: an overflow on the
        // right is an error even when the left side alone would decide.
        a = a != 0 && b != 0;
        break;
      case Step::Kind::Or:
        a = a != 0 || b != 0;
        break;
      default:
        break;
    }
    if (overflow) {
      Fail(condition.Line, step.Column,
           "the condition's arithmetic overflows for " + ValuesText(parameters_, values));
    }
  }
  return stack.back() != 0;
}

// Without where lines everything is kept. It stops at the first condition that fails, so later
// ones are not evaluated for those values.
bool Family::Keeps(const std::vector<int>& values) const {
  for (const Condition& c : conditions_) {
    if (!Holds(c, values)) return false;
  }
  return true;
}

std::string Family::MemberName(const std::vector<int>& values) const {
  std::string name;
  std::vector<bool> named(parameters_.size(), false);
  for (std::size_t i = 0; i < Name.size(); ++i) {
    if (Name[i] == '$') {
      const std::size_t length = NameLength(std::string_view(Name).substr(i + 1));
      const std::string wanted = Lower(std::string_view(Name).substr(i + 1, length));
      const auto p = std::find_if(parameters_.begin(), parameters_.end(),
                                  [&](const Parameter& q) { return Lower(q.Name) == wanted; });
      // A $ that no declared parameter follows is not an error here; it is copied into the name
      // like any other character.
      if (length > 0 && p != parameters_.end()) {
        const auto at = static_cast<std::size_t>(p - parameters_.begin());
        name += std::to_string(values[at]);
        named[at] = true;
        // Skips the parameter's name; the loop's own increment steps over the $.
        i += length;
        continue;
      }
    }
    name += Name[i];
  }
  std::string rest;
  for (std::size_t i = 0; i < parameters_.size(); ++i) {
    // Parameters already shown in the name are left out, so members with different values still
    // get different text.
    if (named[i]) continue;
    rest += (rest.empty() ? "" : ", ") + parameters_[i].Name + "=" + std::to_string(values[i]);
  }
  if (rest.empty()) return name;
  return name.empty() ? rest : name + " (" + rest + ")";
}

// Parses the whole text anew for each member, with the names lowered for the bindings. The name
// set by the parser is then replaced, so that it shows this member's values.
Member Family::MemberAt(std::uint64_t index) const {
  Member m{index, ValuesAt(index), {}};
  std::vector<Binding> bindings;
  for (std::size_t i = 0; i < parameters_.size(); ++i) {
    bindings.push_back({Lower(parameters_[i].Name), m.Values[i]});
  }
  m.Rules = ParseStrategy(text_, bindings);
  m.Rules.Name = MemberName(m.Values);
  return m;
}

std::vector<Member> Family::Members() const {
  // Checked before the loop, which could otherwise run through up to 2^62 combinations.
  if (combinations_ > kMostCombinationsListed) {
    throw FamilyError("the family has " + std::to_string(combinations_) +
                      " combinations of its parameters' values, more than the " +
                      std::to_string(kMostCombinationsListed) +
                      " that are played whole; take a sample of them");
  }
  std::vector<Member> members;
  for (std::uint64_t i = 0; i < combinations_; ++i) {
    // The where lines are asked first, so a combination they drop is never parsed and cannot raise
    // an error about its values.
    if (Keeps(ValuesAt(i))) members.push_back(MemberAt(i));
  }
  return members;
}

// Walks the indexes in a shuffled order set by the seed and takes the first ones kept. As the
// order visits an index once, no check for repeats is needed.
std::vector<Member> Family::Sample(std::uint64_t count, std::uint64_t seed) const {
  const Permutation order(combinations_, seed ^ kSampleKey);
  const std::uint64_t draws = std::min(combinations_, kMostCombinationsDrawn);
  std::vector<std::uint64_t> picked;
  for (std::uint64_t i = 0; i < draws && picked.size() < count; ++i) {
    const std::uint64_t index = order(i);
    if (Keeps(ValuesAt(index))) picked.push_back(index);
  }
  // Too few picks are an error only if some combinations were not looked at. If all were drawn,
  // the shorter result is simply every member there is.
  if (picked.size() < count && draws < combinations_) {
    throw FamilyError("the where lines keep only " + std::to_string(picked.size()) + " of " +
                      std::to_string(draws) + " combinations drawn at random, fewer than the " +
                      std::to_string(count) + " asked for");
  }
  // Puts the picks back in index order, since they were found in shuffled order.
  std::sort(picked.begin(), picked.end());
  std::vector<Member> members;
  for (const std::uint64_t index : picked) members.push_back(MemberAt(index));
  return members;
}

Family ParseFamily(std::string_view text) {
  Family f;
  f.text_ = std::string(text);
  // A pass of its own for the vary lines lets a where line stand above the parameters it uses.
  ForEachLine(text, [&](int line, Span piece) {
    if (piece.Keyword() != "vary") return;
    Parameter p = ReadVary(line, piece);
    for (const Parameter& q : f.parameters_) {
      if (Lower(q.Name) == Lower(p.Name)) {
        Fail(line, piece.Words()[1].Column, p.Name + " is declared twice");
      }
    }
    // Dividing the bound avoids forming a product that might overflow, and gives the same answer
    // as comparing the product itself.
    if (f.combinations_ > kMostCombinations / p.Values.size()) {
      Fail(line, piece.Column, "the family has more than 2^62 combinations of values");
    }
    f.combinations_ *= p.Values.size();
    f.parameters_.push_back(std::move(p));
  });
  int firstWhere = 0;
  ForEachLine(text, [&](int line, Span piece) {
    if (piece.Keyword() != "where") return;
    if (f.parameters_.empty()) Fail(line, piece.Column, "\"where\" needs parameters (\"vary\")");
    const Span condition = piece.From(5).Trimmed();
    if (condition.Text.empty()) Fail(line, condition.Column, "no condition after \"where\"");
    // The reader's reference to the parameters holds only for this statement; the positions in its
    // steps stay right because no parameter is added after the first pass.
    f.conditions_.push_back({line, ConditionReader(line, condition, f.parameters_).Read()});
    if (firstWhere == 0) firstWhere = line;
  });

  // The rules are checked on one member, the first the where lines keep (or, in a large
  // family, the first found at random); the others differ only in their values.
  std::optional<std::uint64_t> first;
  // Limits the search in order, as the where lines may keep nothing among a huge number of
  // combinations.
  const std::uint64_t inOrder = std::min(f.combinations_, kMostCombinationsListed);
  for (std::uint64_t i = 0; i < inOrder && !first; ++i) {
    if (f.Keeps(f.ValuesAt(i))) first = i;
  }
  if (!first && inOrder < f.combinations_) {
    const Permutation order(f.combinations_, kSampleKey);
    for (std::uint64_t i = 0; i < kMostCombinationsDrawn && !first; ++i) {
      if (f.Keeps(f.ValuesAt(order(i)))) first = order(i);
    }
  }
  if (!first) {
    // Reached only if there is a where line, so firstWhere is set: without conditions, index 0 is
    // kept at once.
    Fail(firstWhere, 1,
         inOrder == f.combinations_
             ? "the where lines keep none of the " + std::to_string(inOrder) +
                   " combinations of the values"
             : "the where lines keep none of the first " + std::to_string(inOrder) +
                   " combinations of the values, nor any of " +
                   std::to_string(kMostCombinationsDrawn) + " drawn at random");
  }
  std::vector<Binding> bindings;
  const std::vector<int> values = f.ValuesAt(*first);
  for (std::size_t i = 0; i < f.parameters_.size(); ++i) {
    bindings.push_back({Lower(f.parameters_[i].Name), values[i]});
  }
  // The flags are matched to parameters by position, so the bindings above must be in the order of
  // declaration.
  std::vector<bool> used;
  const Strategy rules = ParseStrategy(text, bindings, &used);
  for (std::size_t i = 0; i < used.size(); ++i) {
    if (used[i]) continue;
    int line = 0;
    int column = 1;
    // Parameters do not record their line, so the text is searched again for the declaration to
    // point at. This happens only on the way to an error.
    ForEachLine(text, [&](int n, Span piece) {
      const std::vector<Span> words = piece.Words();
      if (line == 0 && words.size() > 1 && Lower(words[0].Text) == "vary" &&
          Lower(words[1].Text) == Lower(f.parameters_[i].Name)) {
        line = n;
        column = words[1].Column;
      }
    });
    Fail(line, column,
         f.parameters_[i].Name + " stands nowhere in the rules ($" + f.parameters_[i].Name +
             "), so its values would all play the same strategy");
  }
  // MemberName searches this for $NAME, so it depends on the parser leaving those in the name
  // unreplaced.
  f.Name = rules.Name;
  return f;
}

}  // namespace veloran::lab
