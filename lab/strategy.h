// The strategy language: what a player means to order, round by round, written as a few lines
// of text. Parsing checks everything up front, so a strategy that parses can always be played.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace veloran::lab {

// What an order that cannot be booked as written becomes (the points dialog would refuse it).
enum class OnRefusal : std::uint8_t {
  RoundDown,  // the largest whole number of blocks within the written points and the points left
  Skip,       // not placed
  AllLeft,    // as many whole blocks as the points left buy, whatever was written
};

enum class AmountKind : std::uint8_t {
  Points,   // Value points
  Blocks,   // Value blocks at the round's price
  Percent,  // Value per cent of the points left when the order is placed
  All,      // every point left
};

struct Amount {
  AmountKind Kind = AmountKind::Points;
  int Value = 0;
  friend bool operator==(const Amount&, const Amount&) = default;
};

enum class ItemKind : std::uint8_t {
  Order,               // Enterprise, Amount
  MostSharesPerPoint,  // everything left into the cheapest enterprise, the rest into the next
  Cheapest,            // spread evenly over the Count cheapest enterprises
  FollowAccepted,      // repeat the player's orders that were accepted last round
  Hold,                // no orders at all in these rounds
};

struct Item {
  ItemKind Kind = ItemKind::Order;
  int Enterprise = 0;         // 1..32, for Order
  Amount Size;                // for Order
  int Count = 0;              // for Cheapest
  bool AcceptedOnly = false;  // for Cheapest: only enterprises accepted last round
  friend bool operator==(const Item&, const Item&) = default;
};

// Applies in rounds First..Last (Last 255 for "N+").
struct Rule {
  int First = 1;
  int Last = 1;
  std::vector<Item> Items;
  friend bool operator==(const Rule&, const Rule&) = default;
};

struct Strategy {
  std::string Name;
  OnRefusal Refusal = OnRefusal::RoundDown;
  std::vector<Rule> Rules;  // applied in the order written, every one whose rounds match
  friend bool operator==(const Strategy&, const Strategy&) = default;
};

// A malformed line: where (1-based) and what; line 0 for a fault of the whole text.
class StrategyError : public std::runtime_error {
 public:
  StrategyError(int line, int column, const std::string& message);
  int Line() const { return line_; }
  int Column() const { return column_; }
  const std::string& Message() const { return message_; }

 private:
  int line_;
  int column_;
  std::string message_;
};

// Throws StrategyError at the first fault, and for a text without any rule (a strategy that
// orders nothing says so with "hold"). A family's lines ("vary", "where", "$N") are faults here:
// a family is read by ParseFamily (lab/family.h).
Strategy ParseStrategy(std::string_view text);

// A parameter of a family and its value in one member.
struct Binding {
  std::string Name;  // lowercase: "$N" and "$n" name the same parameter
  int Value = 0;
};

// One member of a family: the text read with each "$NAME" standing for its value, checked where
// it stands as the number written there would be; the family's own lines ("vary", "where") are
// passed over. `used`, when given, is set for each binding that stands somewhere in a rule.
Strategy ParseStrategy(std::string_view text, const std::vector<Binding>& bindings,
                       std::vector<bool>* used = nullptr);

// The strategy written back in the language; ParseStrategy of it gives the same strategy.
std::string FormatStrategy(const Strategy& strategy);

// 1..32 for a number or a name (case and runs of blanks do not matter); 0 when neither.
int FindEnterprise(std::string_view nameOrNumber);

}  // namespace veloran::lab
