// The market itself, step by step as the game flow takes it, for teaching and trying: one wave's
// state and its random source, changed only by the game's own four operations.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/random.h"
#include "market/clear_round.h"
#include "market/real6_in_double.h"
#include "market/start_round.h"
#include "market/wave_valuation.h"
#include "python/binding.h"

namespace veloran::python {

namespace {

// Ties a Python property to a per-enterprise table of the state through a pointer to member, so
// that Refresh and BindGame can loop over the tables instead of naming each.
struct Table {
  const char* Name;
  PerEnterprise<Real6> GameState::*Field;
  const char* Doc;
};

// A row's position is also its index in mirror_, and the array's size is taken from the list. A
// row added here therefore gets its storage, its refresh and its Python property without further
// code.
constexpr std::array kTables{
    Table{"shares_left", &GameState::SharesLeft, "SharesLeft: shares not yet sold."},
    Table{"share_price", &GameState::SharePrice,
          "SharePrice: points per share; the block's price from start_round on."},
    Table{"block_points", &GameState::BlockPoints, "BlockPoints: the points of the price block."},
    Table{"block_shares", &GameState::BlockShares, "BlockShares: the shares of the price block."},
    Table{"last_sale_price", &GameState::LastSalePrice,
          "LastSalePrice: the price of the last round whose orders were accepted."},
    Table{"others_points", &GameState::OthersPoints,
          "OthersPoints: the other participants' points of the round, whole blocks."},
    Table{"appeal", &GameState::Appeal, "Appeal: the round's demand weight."},
    Table{"demand_shares", &GameState::DemandShares,
          "DemandShares: shares demanded in the round, the player's included."},
    Table{"shares_sold", &GameState::SharesSold, "SharesSold: shares sold so far, to everybody."},
    Table{"points_paid", &GameState::PointsPaid, "PointsPaid: points paid so far, by everybody."},
    Table{"player_shares", &GameState::PlayerShares,
          "PlayerShares: the shares the player has obtained."},
    Table{"player_points_paid", &GameState::PlayerPointsPaid,
          "PlayerPointsPaid: the points the player has paid."},
    Table{"order_shares", &GameState::OrderShares, "OrderShares: the player's order, in shares."},
    Table{"order_points", &GameState::OrderPoints, "OrderPoints: the player's order, in points."},
    Table{"demand_ratio", &GameState::DemandRatio,
          "DemandRatio: the enterprise's part of round 1's demand."},
};

// The same for single numbers. These have no mirror: the property converts the state's value
// whenever it is read, so a number taken earlier does not follow the game as the arrays do.
struct Scalar {
  const char* Name;
  Real6 GameState::*Field;
  const char* Doc;
};

constexpr std::array kScalars{
    Scalar{"participant_count", &GameState::ParticipantCount,
           "ParticipantCount: registered participants, 40000 to 95999."},
    Scalar{"total_points", &GameState::TotalPoints, "TotalPoints: every participant's points."},
    Scalar{"total_shares", &GameState::TotalShares, "TotalShares: all shares offered."},
    Scalar{"point_value", &GameState::PointValue, "PointValue: the book value of a point, Kcs."},
    Scalar{"base_price", &GameState::BasePrice, "BasePrice: points per share at the start."},
    Scalar{"points_left", &GameState::PointsLeft,
           "PointsLeft: the points nobody has spent yet, the player's included."},
    Scalar{"remaining_points", &GameState::RemainingPoints,
           "RemainingPoints: the player's unspent points (the Zbyva window)."},
    Scalar{"round_budget", &GameState::RoundBudget,
           "RoundBudget: what the others spend in the round."},
    Scalar{"appeal_sum", &GameState::AppealSum, "AppealSum: the sum of the round's appeal."},
    Scalar{"demand_sum", &GameState::DemandSum, "DemandSum: the sum of the round's demand."},
    Scalar{"total_shares_left", &GameState::TotalSharesLeft,
           "TotalSharesLeft: the shares left after the round's clearing."},
};

// Codes 24 and 25 are the arrows of code page 437, which are control characters in Unicode. The
// cast through unsigned char keeps a char above 127 from being sign-extended: byte 0xB0 becomes
// 176, not a huge code point.
char32_t Glyph(char c) {
  if (c == 24) return U'\u2191';
  if (c == 25) return U'\u2193';
  return static_cast<char32_t>(static_cast<unsigned char>(c));
}

// An array that pybind11 lays over existing memory is writable unless told otherwise, and a write
// from Python would land directly in the Game object.
void MakeReadOnly(py::array& array) {
  array.attr("setflags")(py::arg("write") = false);
}

// Guards the order of the market's operations with phase_ and keeps the arrays Python reads in
// step with state_. Each operation checks the phase, lets the market code change the state, and
// ends in Refresh.
class Game {
 public:
  void NewGame(const std::optional<std::string>& course, const std::optional<std::string>& clock,
               const std::optional<std::int64_t>& index) {
    // Comes before anything is changed, so a course that ChooseCourse rejects with an exception
    // leaves the current wave as it was. No phase is required: a new wave may replace one in the
    // middle of a round.
    const Course chosen = ChooseCourse(course, clock, index);
    // The seed has to be in place before the wave is set up, because the setup already draws from
    // random_.
    random_.RandomSeed = chosen.Seed;
    veloran::NewGame(state_, random_);
    clock_ = chosen.Clock;
    phase_ = Phase::BetweenRounds;
    Refresh();
  }

  // Allowed only between rounds. Each of the other three phases gets its own message, naming the
  // operation that leads on from there.
  void StartRound() {
    if (phase_ == Phase::NoGame) throw std::runtime_error("no wave yet: new_game starts one");
    if (phase_ == Phase::Sheet) throw std::runtime_error("the round is open: clear_round ends it");
    if (phase_ == Phase::Over) {
      throw std::runtime_error(std::string("the wave is over (") +
                               (state_.WaveEnd == WavePointsExhausted ? "points" : "shares") +
                               " exhausted): new_game starts another");
    }
    veloran::StartRound(state_);
    phase_ = Phase::Sheet;
    Refresh();
  }

  void PlaceOrder(const py::object& enterprise, const py::object& points) {
    // Checked ahead of the arguments, so outside a round the caller hears about the order of calls
    // even if the enterprise or the points are wrong as well.
    RequireSheet("place_order");
    const int s = EnterpriseOf(enterprise);
    const int n = PointsOf(points);
    // The cast loses nothing: PointsOf lets through 0 to 9999, well within 16 bits.
    const OrderRefusal verdict = veloran::PlaceOrder(state_, s, static_cast<std::uint16_t>(n));
    // Leaving without Refresh is right here, since a refused order leaves the state unchanged and
    // the mirror still agrees with it.
    if (verdict != OrderRefusal::Accepted) throw Refusal(state_, s, n, verdict);
    Refresh();
  }

  void ClearRound() {
    RequireSheet("clear_round");
    veloran::ClearRound(state_, random_);
    // Clearing closes the sheet in either case; WaveEnd decides whether start_round may follow or
    // only new_game.
    phase_ = state_.WaveEnd == WaveGoesOn ? Phase::BetweenRounds : Phase::Over;
    Refresh();
  }

  const GameState& State() const { return state_; }
  const std::optional<std::string>& Clock() const { return clock_; }
  std::uint32_t Seed() const { return random_.RandomSeed; }
  bool Over() const { return phase_ == Phase::Over; }
  bool SheetOpen() const { return phase_ == Phase::Sheet; }

  // Views of the mirror, which every operation brings up to date: an array taken once follows
  // the game. Read-only: the state changes only through the four operations.
  py::array TableView(py::handle self, std::size_t k) const {
    // With self as its base the array uses the mirror's memory and keeps the Python object alive
    // as long as the array lives. Without a base pybind11 would copy the values, and the array
    // would stop following the game.
    py::array view = py::array_t<double>(EnterpriseCount, mirror_[k].data(), self);
    MakeReadOnly(view);
    return view;
  }
  py::array RefusedView(py::handle self) const {
    // NumPy's bool takes one byte. This view lies over the state's own flags, not over a mirror,
    // so the C++ elements must have that same size.
    static_assert(sizeof(bool) == 1);
    py::array view = py::array_t<bool>(EnterpriseCount, state_.Refused.Values().data(), self);
    MakeReadOnly(view);
    return view;
  }
  py::array TrendView(py::handle self) const {
    // U5 means five 4-byte characters in little-endian order, 20 bytes an entry. The stride comes
    // from trend_ itself, so the length of a mark and the 5 in the type must change together.
    py::array view(py::dtype("<U5"), {EnterpriseCount}, {sizeof(trend_[0])}, trend_.data(), self);
    MakeReadOnly(view);
    return view;
  }

 private:
  // The path is NoGame, BetweenRounds, Sheet, then back to BetweenRounds or on to Over; new_game
  // leads to BetweenRounds from any of them.
  enum class Phase { NoGame, BetweenRounds, Sheet, Over };

  void RequireSheet(const char* operation) const {
    if (phase_ != Phase::Sheet) {
      throw std::runtime_error(std::string(operation) +
                               " comes between start_round and clear_round");
    }
  }

  // Overwrites the buffers in place, which is what lets arrays already handed out show the new
  // state. An operation that changes the state without calling this would leave them showing old
  // values.
  void Refresh() {
    for (std::size_t k = 0; k < kTables.size(); ++k) {
      const PerEnterprise<Real6>& table = state_.*kTables[k].Field;
      for (int s = 1; s <= EnterpriseCount; ++s) {
        // The tables count enterprises from 1 and the arrays from 0: enterprise 32 goes to index
        // 31.
        mirror_[k][static_cast<std::size_t>(s - 1)] = ToDouble(table[s]);
      }
    }
    for (int s = 1; s <= EnterpriseCount; ++s) {
      const TrendMarkText& mark = state_.TrendMark[s];
      for (std::size_t c = 0; c < mark.size(); ++c) {
        // Marks are kept as 32-bit characters because NumPy's Unicode arrays store them so; the
        // state's own 8-bit text could not be viewed directly.
        trend_[static_cast<std::size_t>(s - 1)][c] = Glyph(mark[c]);
      }
    }
  }

  GameState state_;
  Random random_;
  Phase phase_ = Phase::NoGame;
  std::optional<std::string> clock_;
  // Views point into this array and into trend_, so both must stay fixed-size members: storage
  // that could reallocate would leave the arrays in Python pointing at freed memory. Both start
  // zeroed, so before new_game the tables read 0 and the marks are empty strings.
  std::array<std::array<double, EnterpriseCount>, kTables.size()> mirror_{};
  std::array<std::array<char32_t, std::tuple_size_v<TrendMarkText>>, EnterpriseCount> trend_{};
};

}  // namespace

void BindGame(py::module_& m) {
  py::class_<Game> game(m, "Game", R"(One wave of the market, step by step as the game plays it.

    game = veloran.Game()
    game.new_game(clock="22:20:32.01")    # or course="standard" (the default), index=K
    while not game.over:
        game.start_round()                # prices into blocks, the round's orders set to 0
        game.place_order("Banka", 300)    # as on the order sheet; OrderRefused if the dialog
                                          # would refuse it; 0 withdraws the order
        game.clear_round()                # the others' demand, acceptance, new prices

The state is read as NumPy arrays of the 32 enterprises (index 0 is enterprise 1) and as
numbers. The arrays are read-only views that follow the game: one taken before clear_round
shows the state after it. The model counts in its own 40-bit reals; the float64 arrays hold
their exact values. Nothing is written from Python: every table is either tied to others by
the model's invariants (shares left + sold = offered, points left = all points - paid,
remaining + paid by the player = 1000) or the record of what was booked and cleared.)");
  game.def(py::init<>())
      .def("new_game", &Game::NewGame, py::kw_only(), py::arg("course") = py::none(),
           py::arg("clock") = py::none(), py::arg("index") = py::none(),
           "Seeds the course (course='standard', clock='HH:MM:SS.CC' or index=K, K hundredths "
           "of a second after midnight) and sets up a new wave; draws one random number.")
      .def("start_round", &Game::StartRound,
           "Counts the round, turns every price into its block and sets the orders to 0.")
      .def("place_order", &Game::PlaceOrder, py::arg("enterprise"), py::arg("points"),
           "Sets the enterprise's order (1-32 or its name) to `points`, as the order sheet "
           "does; raises OrderRefused, leaving the order as it was, where the points dialog "
           "would refuse them.")
      .def("clear_round", &Game::ClearRound,
           "The market of the round: demand, acceptance, shares and points, prices, trend "
           "marks, the end of the wave.")
      .def("_valuation", [](const Game& g) { return Valuation(g.State()); })
      .def_property_readonly("over", &Game::Over, "True once the wave has ended.")
      .def_property_readonly("sheet_open", &Game::SheetOpen,
                             "True between start_round and clear_round.")
      .def_property_readonly("clock", &Game::Clock,
                             "The clock time of the course, None for the standard course.")
      .def_property_readonly("seed", &Game::Seed, "RandomSeed: the random source as it stands.")
      .def_property_readonly(
          "round_number", [](const Game& g) { return static_cast<int>(g.State().RoundNumber); },
          "RoundNumber: the current round, 1 for the first, 0 before it.")
      .def_property_readonly(
          "wave_end", [](const Game& g) { return static_cast<int>(g.State().WaveEnd); },
          "WaveEnd: 0 the wave goes on, 1 points exhausted, 2 shares exhausted.")
      .def_property_readonly(
          "refused",
          [](const py::object& self) { return self.cast<const Game&>().RefusedView(self); },
          "Refused: the round's orders for the enterprise were refused (a view).")
      .def_property_readonly(
          "trend", [](const py::object& self) { return self.cast<const Game&>().TrendView(self); },
          "TrendMark: the mark of the last price change, arrows as Unicode (a view).");
  // The lambda takes the Python object instead of a Game reference because the view needs that
  // object as its base. It captures k by value, as it is called long after the loop has ended.
  for (std::size_t k = 0; k < kTables.size(); ++k) {
    game.def_property_readonly(
        kTables[k].Name,
        [k](const py::object& self) { return self.cast<const Game&>().TableView(self, k); },
        kTables[k].Doc);
  }
  for (const Scalar& scalar : kScalars) {
    // Copied out so that the lambda holds just the member pointer and does not depend on the
    // loop's reference.
    const auto field = scalar.Field;
    game.def_property_readonly(
        scalar.Name, [field](const Game& g) { return ToDouble(g.State().*field); }, scalar.Doc);
  }
}

}  // namespace veloran::python
