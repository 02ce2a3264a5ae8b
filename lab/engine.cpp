#include "lab/engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/random.h"
#include "market/clear_round.h"
#include "market/start_round.h"
#include "market/wave_valuation.h"

namespace veloran::lab {

namespace {

// The orders of one round of a strategy in the language, entered one by one as a player would
// type them.
class RuleSheet {
 public:
  RuleSheet(OrderSheet& sheet, OnRefusal refusal) : sheet_(sheet), refusal_(refusal) {}

  void Play(const Item& item) {
    switch (item.Kind) {
      case ItemKind::Order:
        Order(item.Enterprise, item.Size);
        break;
      case ItemKind::MostSharesPerPoint:
        for (int s : ByPrice()) {
          if (sheet_.PointsLeft() < sheet_.Block(s)) continue;
          Add(s, sheet_.PointsLeft() / sheet_.Block(s) * sheet_.Block(s));
        }
        break;
      case ItemKind::Cheapest:
        Spread(item.Count, item.AcceptedOnly);
        break;
      case ItemKind::FollowAccepted:
        for (int s = 1; s <= EnterpriseCount; ++s) {
          const int last = sheet_.State().Refused[s] ? 0 : sheet_.LastOrder(s);
          if (last > 0) Order(s, Amount{AmountKind::Points, last});
        }
        break;
      case ItemKind::Hold:
        break;
    }
  }

 private:
  // Adds `points` (whole blocks, within the points left) to the enterprise's order.
  void Add(int s, int points) {
    if (points <= 0) return;
    if (sheet_.Enter(s, sheet_.Order(s) + points) != OrderRefusal::Accepted) {
      throw std::logic_error("the lab entered an order that the points dialog refuses");
    }
  }

  void Order(int s, const Amount& amount) {
    const int step = sheet_.Block(s);
    const int left = sheet_.PointsLeft();
    int points = 0;
    switch (amount.Kind) {
      case AmountKind::Points:
        points = amount.Value;
        break;
      case AmountKind::Blocks:
        points = amount.Value * step;
        break;
      case AmountKind::Percent:  // a share of what is left means whole blocks of it
        points = left * amount.Value / 100 / step * step;
        break;
      case AmountKind::All:
        points = left / step * step;
        break;
    }
    if (points <= 0) return;
    const int total = sheet_.Order(s) + points;
    if (total <= kMostPoints && sheet_.Enter(s, total) == OrderRefusal::Accepted) return;
    switch (refusal_) {
      case OnRefusal::RoundDown:
        Add(s, std::min(points, left) / step * step);
        break;
      case OnRefusal::Skip:
        break;
      case OnRefusal::AllLeft:
        Add(s, left / step * step);
        break;
    }
  }

  // Cheapest first; equal prices in index order.
  std::array<int, EnterpriseCount> ByPrice() const {
    std::array<int, EnterpriseCount> order{};
    for (int s = 1; s <= EnterpriseCount; ++s) order[static_cast<std::size_t>(s - 1)] = s;
    const GameState& g = sheet_.State();
    std::stable_sort(order.begin(), order.end(),
                     [&g](int a, int b) { return g.SharePrice[a] < g.SharePrice[b]; });
    return order;
  }

  // One block at a time to whichever chosen enterprise has been given the fewest points.
  void Spread(int count, bool acceptedOnly) {
    std::array<int, EnterpriseCount> chosen{};
    int n = 0;
    for (int s : ByPrice()) {
      if (n == count) break;
      if (acceptedOnly && sheet_.Round() > 1 && sheet_.State().Refused[s]) continue;
      chosen[static_cast<std::size_t>(n++)] = s;
    }
    std::array<int, EnterpriseCount> given{};
    int left = sheet_.PointsLeft();
    for (;;) {
      int pick = -1;
      for (int k = 0; k < n; ++k) {
        const auto kk = static_cast<std::size_t>(k);
        if (sheet_.Block(chosen[kk]) > left) continue;
        if (pick < 0 || given[kk] < given[static_cast<std::size_t>(pick)]) pick = k;
      }
      if (pick < 0) break;
      const auto pk = static_cast<std::size_t>(pick);
      given[pk] += sheet_.Block(chosen[pk]);
      left -= sheet_.Block(chosen[pk]);
    }
    for (int k = 0; k < n; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      Add(chosen[kk], given[kk]);
    }
  }

  OrderSheet& sheet_;
  OnRefusal refusal_;
};

bool Applies(const Rule& rule, int round) {
  return rule.First <= round && round <= rule.Last;
}

// A strategy in the language as a source of orders: every rule whose rounds match, in the order
// written, unless one of them holds.
class StrategyOrders : public OrderSource {
 public:
  explicit StrategyOrders(const Strategy& strategy) : strategy_(strategy) {}

  void PlaceOrders(OrderSheet& sheet) override {
    const int round = sheet.Round();
    const bool hold =
        std::any_of(strategy_.Rules.begin(), strategy_.Rules.end(), [&](const Rule& r) {
          return Applies(r, round) &&
                 std::any_of(r.Items.begin(), r.Items.end(),
                             [](const Item& i) { return i.Kind == ItemKind::Hold; });
        });
    if (hold) return;
    RuleSheet rules(sheet, strategy_.Refusal);
    for (const Rule& rule : strategy_.Rules) {
      if (!Applies(rule, round)) continue;
      for (const Item& item : rule.Items) rules.Play(item);
    }
  }

 private:
  const Strategy& strategy_;
};

}  // namespace

OrderRefusal OrderSheet::Enter(int s, int points) {
  if (points < 0 || points > kMostPoints) return OrderRefusal::NotEnoughPoints;
  const auto typed = static_cast<std::uint16_t>(points);
  const OrderRefusal verdict = PlaceOrder(g_, s, typed);
  if (verdict == OrderRefusal::Accepted && observer_ != nullptr) {
    observer_->OrderBooked(g_, s, typed);
  }
  return verdict;
}

double ToDouble(Real6 x) {
  if (x.IsZero()) return 0.0;
  const auto significand = static_cast<double>((1ULL << Real6::kFractionBits) | x.Fraction());
  const double magnitude =
      std::ldexp(significand, x.Exponent() - Real6::kBias - Real6::kFractionBits);
  return x.IsNegative() ? -magnitude : magnitude;
}

WaveOutcome PlayWave(OrderSource& source, std::uint32_t seed, GameState& g,
                     WaveObserver* observer) {
  WaveOutcome outcome;
  Random random{seed};
  NewGame(g, random);
  PerEnterprise<std::uint16_t> lastOrders;  // the player's orders of last round
  int rounds = 0;
  do {
    if (rounds == kRoundLimit) break;
    StartRound(g);
    ++rounds;
    OrderSheet sheet(g, lastOrders, observer);
    source.PlaceOrders(sheet);
    if (observer != nullptr) observer->SheetClosed(g);
    ClearRound(g, random);
    if (observer != nullptr) observer->RoundCleared(g);
    RoundTally& tally =
        outcome.Tally[static_cast<std::size_t>(std::min<int>(g.RoundNumber, kTrackedRounds) - 1)];
    for (int s = 1; s <= EnterpriseCount; ++s) {
      const bool ordered = !g.OrderPoints[s].IsZero();
      tally.Placed += ordered ? 1 : 0;
      tally.Accepted += ordered && !g.Refused[s] ? 1 : 0;
      lastOrders[s] = static_cast<std::uint16_t>(TruncToInt(g.OrderPoints[s]));
    }
  } while (g.WaveEnd == WaveGoesOn);

  const WaveValuation value = ValueWave(g);
  outcome.Record.Points = TruncToInt(value.PortfolioValue);
  outcome.Record.Crowns = ToDouble(value.CrownValue);
  outcome.Record.Rounds = static_cast<std::uint8_t>(rounds);
  outcome.Record.End = g.WaveEnd;
  return outcome;
}

WaveOutcome PlayWave(const Strategy& strategy, std::uint32_t seed, GameState& g,
                     WaveObserver* observer) {
  StrategyOrders orders(strategy);
  return PlayWave(orders, seed, g, observer);
}

}  // namespace veloran::lab
