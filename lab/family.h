// Families of strategies: one text in the strategy language with parameters, each declared on a
// line of its own with its values, and used as $NAME wherever a number stands:
//
//   name: cheapest $N from round $R
//   vary N in 1..8
//   vary R in 1, 2, 3
//   vary P in 100..900 step 100
//   where N * P <= 1000
//   round 1: Banka $P
//   round $R+: cheapest $N
//
// Every combination of the parameters' values that the where lines keep is a member of the
// family: the strategy the text says with each $NAME read as its value. A text without any
// vary line is a family of one member.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lab/strategy.h"

namespace veloran::lab {

struct Parameter {
  std::string Name;         // as declared
  std::vector<int> Values;  // in the order written, each once
};

struct Member {
  // The combination's place among all combinations of the values (before the where lines),
  // counted as nested loops count: the first parameter's values vary slowest.
  std::uint64_t Index = 0;
  std::vector<int> Values;  // one per parameter, in the order the parameters are declared
  Strategy Rules;           // named after the family and its values (Family::MemberName)
};

// A family too large to list, or whose conditions keep too few members to sample.
class FamilyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Families of more combinations than this are not listed whole, only sampled.
inline constexpr std::uint64_t kMostCombinationsListed = std::uint64_t{1} << 20;
// A sample looks at so many combinations at most for the members the where lines keep.
inline constexpr std::uint64_t kMostCombinationsDrawn = std::uint64_t{1} << 24;

class Family {
 public:
  // The name line as written, "$NAME" where a value stands (empty without a name line).
  std::string Name;

  const std::vector<Parameter>& Parameters() const { return parameters_; }
  // The text the family was read from.
  const std::string& Text() const { return text_; }
  // Combinations of the parameters' values, before the where lines.
  std::uint64_t Combinations() const { return combinations_; }
  bool HasConditions() const { return !conditions_.empty(); }

  // The values of combination `index` (0 to Combinations() - 1).
  std::vector<int> ValuesAt(std::uint64_t index) const;
  // Whether the where lines keep these values.
  bool Keeps(const std::vector<int>& values) const;
  // The member of combination `index`, whether or not the where lines keep it. Throws
  // StrategyError when the values do not fit where they stand ("cheapest $N" with N 40).
  Member MemberAt(std::uint64_t index) const;

  // Every member, in the order of their combinations; FamilyError when there are more than
  // kMostCombinationsListed combinations.
  std::vector<Member> Members() const;
  // `count` distinct members drawn at random, each member as likely as any other, in the order
  // of their combinations: the same for the same seed on any machine, and every member when
  // the family has no more. FamilyError when kMostCombinationsDrawn combinations drawn do not
  // hold so many that the where lines keep.
  std::vector<Member> Sample(std::uint64_t count, std::uint64_t seed) const;

  // The name with each "$NAME" replaced by its value, followed by the values of the parameters
  // it does not name: "cheapest 3 from round 2 (P=100)", "cheap (N=3, R=2)".
  std::string MemberName(const std::vector<int>& values) const;

 private:
  friend Family ParseFamily(std::string_view text);
  friend class ConditionReader;
  // One step of a where line's condition, worked on a stack of whole numbers (0 or 1 for a
  // comparison).
  struct Step {
    enum class Kind : std::uint8_t {
      Number,
      Parameter,
      Add,
      Subtract,
      Multiply,
      Negate,
      Less,
      LessOrEqual,
      Greater,
      GreaterOrEqual,
      Equal,
      NotEqual,
      And,
      Or,
      Not,
    };
    Kind What = Kind::Number;
    std::int64_t Value = 0;  // the number, or the parameter's place
    int Column = 0;
  };
  struct Condition {
    int Line = 0;
    std::vector<Step> Program;  // in postfix order
  };
  bool Holds(const Condition& condition, const std::vector<int>& values) const;

  std::string text_;
  std::vector<Parameter> parameters_;
  std::vector<Condition> conditions_;
  std::uint64_t combinations_ = 1;
};

// The whole family checked as far as it can be without making every member: its vary and where
// lines, and the rules as its first member reads them. Throws StrategyError at the first fault:
// a vary line's values, a condition, a parameter used nowhere or not declared, a rule, or where
// lines that keep no member.
Family ParseFamily(std::string_view text);

}  // namespace veloran::lab
