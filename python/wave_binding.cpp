// One wave played by the lab's engine, written down round by round, with the orders given by the
// strategy language or by a Python function.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <string>
#include <utility>
#include <vector>

#include "core/enterprise_table.h"
#include "lab/engine.h"
#include "lab/sheet_printer.h"
#include "lab/strategy.h"
#include "market/real6_in_double.h"
#include "market/wave_valuation.h"
#include "python/binding.h"

namespace veloran::python {

namespace {

// Given no base object, array_t copies the values, so the vector may be a local that dies right
// after the call. An empty vector gives an array of length 0.
template <typename T>
py::array_t<T> Column(const std::vector<T>& values) {
  return py::array_t<T>(static_cast<py::ssize_t>(values.size()), values.data());
}

// The flags are collected as bytes because std::vector<bool> packs its bits and has no data() to
// copy from. The astype call then makes a NumPy bool array of them.
py::array Flags(const std::vector<std::uint8_t>& values) {
  return Column(values).attr("astype")("bool");
}

// Calls value(s) with the 1-based enterprise number and stores the result at s - 1. The array
// starts uninitialised and its accessor checks no bounds, so the loop has to cover exactly
// EnterpriseCount places.
template <typename T, typename F>
py::array_t<T> PerEnterpriseColumn(F value) {
  py::array_t<T> column(EnterpriseCount);
  auto out = column.template mutable_unchecked<1>();
  for (int s = 1; s <= EnterpriseCount; ++s) out(s - 1) = value(s);
  return column;
}

std::int64_t Whole(Real6 x) {
  return TruncToInt(x);
}

// The player's orders of every round with their outcome, one row per enterprise ordered, as the
// lab records them, with the price and the trend mark the round's sheet showed beside each.
class SheetRounds : public lab::RoundRecorder {
 public:
  // Adds one price and one mark for each nonzero order, in enterprise order. Columns() sets these
  // beside Records by position, so the entries must match the base class's records in number and
  // order; a change to the test for zero would shift the rows.
  void SheetClosed(const GameState& g) override {
    for (int s = 1; s <= EnterpriseCount; ++s) {
      if (g.OrderPoints[s].IsZero()) continue;
      price_.push_back(ToDouble(g.SharePrice[s]));
      // The first sheet shows no marks: there was no price change before it.
      trend_.push_back(g.RoundNumber == 1 ? std::string() : lab::TrendText(g.TrendMark[s]));
    }
  }

  // Turns the records into columns of equal length. A wave without orders still gives each column,
  // with no rows. Names and marks go out as Python lists, the others as NumPy arrays.
  py::dict Columns() const {
    const std::size_t n = Records.size();
    std::vector<std::int64_t> round(n), enterprise(n), blockShares(n), blockPoints(n), order(n),
        shares(n), remaining(n);
    std::vector<std::uint8_t> accepted(n);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < n; ++i) {
      const lab::RoundRecord& r = Records[i];
      round[i] = r.Round;
      enterprise[i] = r.Enterprise;
      names.emplace_back(Enterprises().EnterpriseName[r.Enterprise]);
      blockShares[i] = r.BlockShares;
      blockPoints[i] = r.BlockPoints;
      order[i] = r.OrderPoints;
      shares[i] = r.OrderShares;
      accepted[i] = r.Accepted ? 1 : 0;
      remaining[i] = r.PointsLeft;
    }
    return py::dict(py::arg("round") = Column(round), py::arg("enterprise") = Column(enterprise),
                    py::arg("name") = names, py::arg("block_shares") = Column(blockShares),
                    py::arg("block_points") = Column(blockPoints),
                    py::arg("price") = Column(price_), py::arg("trend") = trend_,
                    py::arg("order") = Column(order), py::arg("shares") = Column(shares),
                    py::arg("accepted") = Flags(accepted),
                    py::arg("remaining_points") = Column(remaining));
  }

 private:
  // Both vectors run parallel to Records and grow over the whole wave without being cleared, so a
  // recorder serves one wave; play_wave makes a new one for each call.
  std::vector<double> price_;
  std::vector<std::string> trend_;
};

// A round's orders from a Python function of the open sheet; each enterprise's orders added up
// and entered as one, as a player types the total.
class PythonOrders : public lab::OrderSource {
 public:
  explicit PythonOrders(py::object choose) : choose_(std::move(choose)) {}

  // Works in two passes. The first reads and checks the whole answer and adds up the totals, so a
  // malformed pair raises before anything is entered. The second enters the totals one by one. An
  // exception from either pass, or from the Python function itself, leaves through the engine and
  // ends the wave.
  void PlaceOrders(lab::OrderSheet& sheet) override {
    const py::object orders = choose_(Sheet(sheet));
    if (orders.is_none()) return;
    // A dict is read through items(), and so is anything else that has that method, such as a
    // pandas Series. Other answers are taken as the pairs themselves.
    const py::object pairs = py::hasattr(orders, "items") ? orders.attr("items")() : orders;
    if (!py::isinstance<py::iterable>(pairs)) {
      throw py::type_error("a strategy function returns {enterprise: points}, pairs or None, not " +
                           py::repr(orders).cast<std::string>());
    }
    std::vector<int> order;  // enterprises in the order first named
    PerEnterprise<int> total;
    for (const py::handle pair : pairs) {
      // Strings are ruled out by name because a text of two characters is also a sequence of
      // length 2.
      if (!py::isinstance<py::sequence>(pair) || py::isinstance<py::str>(pair) ||
          py::len(pair) != 2) {
        throw py::type_error("an order is a pair (enterprise, points), not " +
                             py::repr(pair).cast<std::string>());
      }
      const auto sequence = py::reinterpret_borrow<py::sequence>(pair);
      const int s = EnterpriseOf(sequence[0]);
      const int points = PointsOf(sequence[1]);
      // Zero points are dropped only after both halves of the pair are checked, so an unknown
      // enterprise raises even with 0 points.
      if (points == 0) continue;
      // A total of 0 means the enterprise is new, which holds because zero orders were skipped and
      // points cannot be negative. The pairs (5, 300), (2, 100), (5, 200) give the order 5, 2 with
      // totals 500 and 100.
      if (total[s] == 0) order.push_back(s);
      total[s] += points;
      // Testing after each addition, and not once at the end, also keeps the int from overflowing
      // on a long list of pairs.
      if (total[s] > lab::kMostPoints) {
        throw py::value_error(std::string(Enterprises().EnterpriseName[s]) +
                              ": an order is 0 to 9999 points, not " + std::to_string(total[s]));
      }
    }
    for (int s : order) {
      // The sequence matters when points run short: with 500 left, totals of 300 and then 400 fail
      // on the second enterprise, whichever was named second.
      const OrderRefusal verdict = sheet.Enter(s, total[s]);
      // The refusal is built from the sheet as it stands now, with the totals entered before this
      // one already taken off the points left.
      if (verdict != OrderRefusal::Accepted) throw Refusal(sheet.State(), s, total[s], verdict);
    }
  }

 private:
  // Builds a new dict of copies for each round, so a function that changes its arrays does not
  // change the game. Row s - 1 belongs to enterprise s.
  static py::dict Sheet(const lab::OrderSheet& sheet) {
    const GameState& g = sheet.State();
    const bool first = sheet.Round() == 1;
    std::vector<std::string> trend;
    for (int s = 1; s <= EnterpriseCount; ++s) {
      trend.push_back(first ? std::string() : lab::TrendText(g.TrendMark[s]));
    }
    return py::dict(
        py::arg("round") = sheet.Round(), py::arg("remaining_points") = sheet.PointsLeft(),
        py::arg("prices") =
            PerEnterpriseColumn<double>([&](int s) { return ToDouble(g.SharePrice[s]); }),
        py::arg("block_points") =
            PerEnterpriseColumn<std::int64_t>([&](int s) { return sheet.Block(s); }),
        py::arg("block_shares") =
            PerEnterpriseColumn<std::int64_t>([&](int s) { return Whole(g.BlockShares[s]); }),
        py::arg("trend") = trend, py::arg("refused") = PerEnterpriseColumn<bool>([&](int s) {
                                    // Before the first sheet no order has been judged, so round 1
                                    // reports no refusals, whatever the state holds.
                                    return !first && g.Refused[s];
                                  }),
        py::arg("held") =
            PerEnterpriseColumn<std::int64_t>([&](int s) { return Whole(g.PlayerShares[s]); }),
        py::arg("last_orders") =
            PerEnterpriseColumn<std::int64_t>([&](int s) { return sheet.LastOrder(s); }));
  }

  py::object choose_;
};

const char* EndText(std::uint8_t end) {
  switch (end) {
    case WavePointsExhausted:
      return "points exhausted";
    case WaveSharesExhausted:
      return "shares exhausted";
    default:
      return "not ended";
  }
}

}  // namespace

// Lists the holdings as columns, one row for each row of the wave's valuation. The points are cut
// to a whole number, while the crowns and the figures of the rows stay doubles.
py::dict Valuation(const GameState& g) {
  const WaveValuation v = ValueWave(g);
  std::vector<std::int64_t> enterprise;
  std::vector<std::string> name;
  std::vector<double> shares, playerAverage, average, last, value;
  for (const HoldingRow& row : v.Rows) {
    enterprise.push_back(row.Enterprise);
    name.emplace_back(Enterprises().EnterpriseName[row.Enterprise]);
    shares.push_back(ToDouble(row.Shares));
    playerAverage.push_back(ToDouble(row.PlayerAveragePrice));
    average.push_back(ToDouble(row.AveragePrice));
    last.push_back(ToDouble(row.LastPrice));
    value.push_back(ToDouble(row.Value));
  }
  const py::dict holdings(py::arg("enterprise") = Column(enterprise), py::arg("name") = name,
                          py::arg("shares") = Column(shares),
                          py::arg("player_average_price") = Column(playerAverage),
                          py::arg("average_price") = Column(average),
                          py::arg("last_price") = Column(last), py::arg("value") = Column(value));
  return py::dict(py::arg("points") = TruncToInt(v.PortfolioValue),
                  py::arg("crowns") = ToDouble(v.CrownValue), py::arg("holdings") = holdings);
}

void BindWave(py::module_& m) {
  m.def(
      "play_wave",
      [](const lab::Strategy* strategy, const py::object& orders,
         const std::optional<std::string>& course, const std::optional<std::string>& clock,
         const std::optional<std::int64_t>& index) {
        // Comes first so that a wrong course argument raises before anything is played.
        const Course chosen = ChooseCourse(course, clock, index);
        GameState g;
        SheetRounds rows;
        lab::WaveOutcome outcome;
        if (strategy != nullptr) {
          // A strategy takes precedence, and orders is then ignored. Python's None arrives here as
          // a null pointer.
          outcome = lab::PlayWave(*strategy, chosen.Seed, g, &rows);
        } else {
          // The source calls back into Python during the wave, so the interpreter lock has to stay
          // held throughout PlayWave.
          PythonOrders source(orders);
          outcome = lab::PlayWave(source, chosen.Seed, g, &rows);
        }
        // Both branches leave the finished wave in g and its orders in rows, so the result is put
        // together in the same way for either kind of player.
        return py::dict(py::arg("points") = outcome.Record.Points,
                        py::arg("crowns") = outcome.Record.Crowns,
                        py::arg("round_count") = static_cast<int>(outcome.Record.Rounds),
                        py::arg("end") = EndText(outcome.Record.End), py::arg("seed") = chosen.Seed,
                        py::arg("clock") = chosen.Clock, py::arg("rounds") = rows.Columns(),
                        py::arg("holdings") = Valuation(g)["holdings"]);
      },
      py::arg("strategy").none(true), py::arg("orders").none(true), py::kw_only(),
      py::arg("course") = py::none(), py::arg("clock") = py::none(), py::arg("index") = py::none(),
      "One wave of a strategy (or of orders(sheet), a Python function), as columns.");
}

}  // namespace veloran::python
