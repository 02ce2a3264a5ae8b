// What the parts of the Python module share: the courses, booking an order from Python, and the
// errors Python sees.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/game_state.h"
#include "market/place_order.h"

namespace veloran::python {

namespace py = pybind11;

// One course of the game: the standard course or the random course as at one clock time.
struct Course {
  std::uint32_t Seed = StandardSeed;
  std::optional<std::string> Clock;  // "HH:MM:SS.CC"; none for the standard course
};

// course="standard", clock="HH:MM:SS.CC" or index=K (K hundredths of a second after midnight,
// as --course every-clock counts them); at most one of them, the standard course when none.
Course ChooseCourse(const std::optional<std::string>& course,
                    const std::optional<std::string>& clock,
                    const std::optional<std::int64_t>& index);

// An order the points dialog would refuse.
class OrderRefused : public std::runtime_error {
 public:
  OrderRefused(int enterprise, int points, OrderRefusal reason, const std::string& message)
      : std::runtime_error(message), enterprise_(enterprise), points_(points), reason_(reason) {}
  int Enterprise() const { return enterprise_; }
  int Points() const { return points_; }
  OrderRefusal Reason() const { return reason_; }

 private:
  int enterprise_;
  int points_;
  OrderRefusal reason_;
};

// 1..32 from a number or a name as the strategy language reads them; anything else is an error.
int EnterpriseOf(py::handle enterprise);
// A whole number of points the points field can hold (0 to 9999).
int PointsOf(py::handle points);

// What to raise when the points dialog refuses `points` for enterprise s (`verdict`), the state
// being as the refusal left it, that is as it was.
OrderRefused Refusal(const GameState& g, int s, int points, OrderRefusal verdict);

// The wave result of the state as it stands: points, crowns and the table's rows as columns.
py::dict Valuation(const GameState& g);

void BindStrategy(py::module_& m);
void BindWave(py::module_& m);
void BindGame(py::module_& m);
void BindSweep(py::module_& m);
void BindFamily(py::module_& m);

}  // namespace veloran::python
