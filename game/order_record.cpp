/*
 * Keeps the orders of the current game in memory and writes them out as a strategy file.
 * CourseDealt starts a fresh record, SheetClosed adds a round, and both rewrite the whole file
 * through Write, which has OrderRecordText build the contents. A failed write stops nothing: it
 * only leaves its reason in error_.
 */
#include "game/order_record.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "core/enterprise_table.h"

namespace veloran {

std::string OrderRecordText(const std::optional<TimeOfDay>& clock,
                            const std::vector<RoundOrders>& rounds) {
  const std::string course = clock ? "the random course dealt at " + ClockText(*clock)
                                   : std::string("the standard course");
  std::string text = "# The orders of a game of veloran on " + course + ".\n";
  text += "# Play it again: veloran-lab run FILE" +
          (clock ? " --clock " + ClockText(*clock) : std::string()) +
          "; on every course: veloran-lab run FILE --course every-clock\n";
  text += "name: the game on " + course + "\n";
  bool any = false;
  for (const RoundOrders& r : rounds) {
    if (r.Orders.empty()) continue;
    any = true;
    text += "round " + std::to_string(r.Round) + ":";
    // Orders {3, 100} and {7, 50} in round 2 give "round 2: ", the name of enterprise 3, " 100, ",
    // the name of enterprise 7 and " 50".
    for (std::size_t i = 0; i < r.Orders.size(); ++i) {
      text += std::string(i == 0 ? " " : ", ") +
              std::string(Enterprises().EnterpriseName[r.Orders[i].first]) + " " +
              std::to_string(r.Orders[i].second);
    }
    text += "\n";
  }
  if (!any) text += "every round: hold\n";  // a game without orders says so
  return text;
}

// No course is dealt yet, so this first file names the standard course and holds every round until
// CourseDealt replaces it.
bool OrderRecord::Open() {
  Write();
  return error_.empty();
}

void OrderRecord::CourseDealt(const std::optional<TimeOfDay>& clock) {
  clock_ = clock;
  rounds_.clear();
  Write();
}

// Takes the enterprises with points other than zero, any fraction cut off. A round without orders
// is stored too, but OrderRecordText leaves it out.
void OrderRecord::SheetClosed(const GameState& state) {
  RoundOrders round{state.RoundNumber, {}};
  for (int s = 1; s <= EnterpriseCount; ++s) {
    if (!state.OrderPoints[s].IsZero())
      round.Orders.emplace_back(s, TruncToInt(state.OrderPoints[s]));
  }
  rounds_.push_back(round);
  Write();
}

void OrderRecord::Write() {
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  if (out) out << OrderRecordText(clock_, rounds_);
  // Flushing here brings out an error in writing the buffered text while the stream can still be
  // tested; in the destructor it would go unnoticed.
  if (out) out.flush();
  error_ = out ? std::string() : "cannot write " + path_ + ": " + std::strerror(errno);
}

}  // namespace veloran
