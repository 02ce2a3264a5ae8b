// A record of the orders a player places, kept as a strategy file of the strategy lab: the lab
// plays it back on the same course to the same result, and tells how it would have fared on
// every other. The file is written again as each round's sheet closes, so it holds the game so
// far even when the game is left in the middle; a new game in the same run starts it afresh.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/game_records.h"

namespace veloran {

// The orders of one round: enterprise and points, in enterprise order.
struct RoundOrders {
  int Round = 0;
  std::vector<std::pair<int, int>> Orders;
};

// The strategy file of a game: the course in comments, then one line per round with orders.
std::string OrderRecordText(const std::optional<TimeOfDay>& clock,
                            const std::vector<RoundOrders>& rounds);

class OrderRecord : public OrderWatcher {
 public:
  explicit OrderRecord(std::string path) : path_(std::move(path)) {}
  // Writes the empty record: whether the file can be written, before the game starts.
  bool Open();
  void CourseDealt(const std::optional<TimeOfDay>& clock) override;
  void SheetClosed(const GameState& state) override;
  // Why the last write failed; empty when none did.
  const std::string& Error() const { return error_; }

 private:
  void Write();

  std::string path_;
  std::optional<TimeOfDay> clock_;
  std::vector<RoundOrders> rounds_;
  std::string error_;
};

}  // namespace veloran
