// One wave played by the lab's engine, written down round by round, with the orders given by the
// strategy language or by a Python function.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <string>
#include <utility>
#include <vector>

#include "core/enterprise_table.h"
#include "lab/engine.h"
#include "lab/strategy.h"
#include "market/wave_valuation.h"
#include "python/binding.h"

namespace veloran::python {

namespace {

template <typename T>
py::array_t<T> Column(const std::vector<T>& values) {
  return py::array_t<T>(static_cast<py::ssize_t>(values.size()), values.data());
}

py::array Flags(const std::vector<std::uint8_t>& values) {
  return Column(values).attr("astype")("bool");
}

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

// The player's orders of every round with their outcome: one row per enterprise ordered.
class RoundRows : public lab::WaveObserver {
 public:
  void SheetClosed(const GameState& g) override {
    roundStart_ = round_.size();
    for (int s = 1; s <= EnterpriseCount; ++s) {
      if (g.OrderPoints[s].IsZero()) continue;
      round_.push_back(g.RoundNumber);
      enterprise_.push_back(s);
      blockShares_.push_back(Whole(g.BlockShares[s]));
      blockPoints_.push_back(Whole(g.BlockPoints[s]));
      price_.push_back(lab::ToDouble(g.SharePrice[s]));
      // The first sheet shows no marks: there was no price change before it.
      trend_.push_back(g.RoundNumber == 1 ? std::string() : TrendText(g.TrendMark[s]));
      order_.push_back(Whole(g.OrderPoints[s]));
      shares_.push_back(Whole(g.OrderShares[s]));
      accepted_.push_back(0);
      remaining_.push_back(0);
    }
  }

  void RoundCleared(const GameState& g) override {
    for (std::size_t i = roundStart_; i < round_.size(); ++i) {
      accepted_[i] = g.Refused[static_cast<int>(enterprise_[i])] ? 0 : 1;
      remaining_[i] = Whole(g.RemainingPoints);
    }
  }

  py::dict Columns() const {
    std::vector<std::string> names;
    for (std::int64_t s : enterprise_) {
      names.emplace_back(Enterprises().EnterpriseName[static_cast<int>(s)]);
    }
    return py::dict(py::arg("round") = Column(round_), py::arg("enterprise") = Column(enterprise_),
                    py::arg("name") = names, py::arg("block_shares") = Column(blockShares_),
                    py::arg("block_points") = Column(blockPoints_),
                    py::arg("price") = Column(price_), py::arg("trend") = trend_,
                    py::arg("order") = Column(order_), py::arg("shares") = Column(shares_),
                    py::arg("accepted") = Flags(accepted_),
                    py::arg("remaining_points") = Column(remaining_));
  }

 private:
  std::size_t roundStart_ = 0;
  std::vector<std::int64_t> round_, enterprise_, blockShares_, blockPoints_, order_, shares_,
      remaining_;
  std::vector<double> price_;
  std::vector<std::string> trend_;
  std::vector<std::uint8_t> accepted_;
};

// A round's orders from a Python function of the open sheet; each enterprise's orders added up
// and booked as one entry, as a player types the total.
class PythonOrders : public lab::OrderSource {
 public:
  explicit PythonOrders(py::object choose) : choose_(std::move(choose)) {}

  void PlaceOrders(GameState& g) override {
    const py::object orders = choose_(Sheet(g));
    lastOrders_.Fill(0);
    if (orders.is_none()) return;
    const py::object pairs = py::hasattr(orders, "items") ? orders.attr("items")() : orders;
    if (!py::isinstance<py::iterable>(pairs)) {
      throw py::type_error("a strategy function returns {enterprise: points}, pairs or None, not " +
                           py::repr(orders).cast<std::string>());
    }
    std::vector<int> order;  // enterprises in the order first named
    PerEnterprise<int> total;
    for (const py::handle pair : pairs) {
      if (!py::isinstance<py::sequence>(pair) || py::isinstance<py::str>(pair) ||
          py::len(pair) != 2) {
        throw py::type_error("an order is a pair (enterprise, points), not " +
                             py::repr(pair).cast<std::string>());
      }
      const auto sequence = py::reinterpret_borrow<py::sequence>(pair);
      const int s = EnterpriseOf(sequence[0]);
      const int points = PointsOf(sequence[1]);
      if (points == 0) continue;
      if (total[s] == 0) order.push_back(s);
      total[s] += points;
      if (total[s] > 9999) {
        throw py::value_error(std::string(Enterprises().EnterpriseName[s]) +
                              ": an order is 0 to 9999 points, not " + std::to_string(total[s]));
      }
    }
    for (int s : order) {
      PlaceOrderOrRefuse(g, s, total[s]);
      lastOrders_[s] = total[s];
    }
  }

 private:
  py::dict Sheet(const GameState& g) const {
    const bool first = g.RoundNumber == 1;
    std::vector<std::string> trend;
    for (int s = 1; s <= EnterpriseCount; ++s) {
      trend.push_back(first ? std::string() : TrendText(g.TrendMark[s]));
    }
    return py::dict(
        py::arg("round") = static_cast<int>(g.RoundNumber),
        py::arg("remaining_points") = Whole(g.RemainingPoints),
        py::arg("prices") =
            PerEnterpriseColumn<double>([&](int s) { return lab::ToDouble(g.SharePrice[s]); }),
        py::arg("block_points") =
            PerEnterpriseColumn<std::int64_t>([&](int s) { return Whole(g.BlockPoints[s]); }),
        py::arg("block_shares") =
            PerEnterpriseColumn<std::int64_t>([&](int s) { return Whole(g.BlockShares[s]); }),
        py::arg("trend") = trend, py::arg("refused") = PerEnterpriseColumn<bool>([&](int s) {
                                    return !first && g.Refused[s];
                                  }),
        py::arg("held") =
            PerEnterpriseColumn<std::int64_t>([&](int s) { return Whole(g.PlayerShares[s]); }),
        py::arg("last_orders") =
            PerEnterpriseColumn<std::int64_t>([&](int s) { return lastOrders_[s]; }));
  }

  py::object choose_;
  PerEnterprise<int> lastOrders_;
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

py::dict Valuation(const GameState& g) {
  const WaveValuation v = ValueWave(g);
  std::vector<std::int64_t> enterprise;
  std::vector<std::string> name;
  std::vector<double> shares, playerAverage, average, last, value;
  for (const HoldingRow& row : v.Rows) {
    enterprise.push_back(row.Enterprise);
    name.emplace_back(Enterprises().EnterpriseName[row.Enterprise]);
    shares.push_back(lab::ToDouble(row.Shares));
    playerAverage.push_back(lab::ToDouble(row.PlayerAveragePrice));
    average.push_back(lab::ToDouble(row.AveragePrice));
    last.push_back(lab::ToDouble(row.LastPrice));
    value.push_back(lab::ToDouble(row.Value));
  }
  const py::dict holdings(py::arg("enterprise") = Column(enterprise), py::arg("name") = name,
                          py::arg("shares") = Column(shares),
                          py::arg("player_average_price") = Column(playerAverage),
                          py::arg("average_price") = Column(average),
                          py::arg("last_price") = Column(last), py::arg("value") = Column(value));
  return py::dict(py::arg("points") = TruncToInt(v.PortfolioValue),
                  py::arg("crowns") = lab::ToDouble(v.CrownValue), py::arg("holdings") = holdings);
}

void BindWave(py::module_& m) {
  m.def(
      "play_wave",
      [](const lab::Strategy* strategy, const py::object& orders,
         const std::optional<std::string>& course, const std::optional<std::string>& clock,
         const std::optional<std::int64_t>& index) {
        const Course chosen = ChooseCourse(course, clock, index);
        const lab::Strategy none;
        std::optional<PythonOrders> source;
        if (!orders.is_none()) source.emplace(orders);
        GameState g;
        RoundRows rows;
        const lab::WaveOutcome outcome =
            lab::PlayWave(strategy != nullptr ? *strategy : none, chosen.Seed, g, &rows,
                          source ? &*source : nullptr);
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
