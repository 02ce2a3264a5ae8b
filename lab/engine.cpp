#include "lab/engine.h"

#include <algorithm>
#include <cmath>

#include "core/random.h"
#include "market/clear_round.h"
#include "market/place_order.h"
#include "market/start_round.h"
#include "market/wave_valuation.h"

namespace veloran::lab {

namespace {

constexpr int kMostPoints = 9999;

int Whole(Real6 x) {
  return TruncToInt(x);
}

// The orders of one round's sheet, booked one by one as a player would type them.
class Sheet {
 public:
  Sheet(GameState& g, OnRefusal refusal, WaveObserver* observer,
        const PerEnterprise<std::uint16_t>& lastAccepted)
      : g_(g), refusal_(refusal), observer_(observer), lastAccepted_(lastAccepted) {}

  void Play(const Item& item) {
    switch (item.Kind) {
      case ItemKind::Order:
        Order(item.Enterprise, item.Size);
        break;
      case ItemKind::MostSharesPerPoint:
        for (int s : ByPrice()) {
          if (Left() < Step(s)) continue;
          Add(s, Left() / Step(s) * Step(s));
        }
        break;
      case ItemKind::Cheapest:
        Spread(item.Count, item.AcceptedOnly);
        break;
      case ItemKind::FollowAccepted:
        for (int s = 1; s <= EnterpriseCount; ++s) {
          if (lastAccepted_[s] > 0) Order(s, Amount{AmountKind::Points, lastAccepted_[s]});
        }
        break;
      case ItemKind::Hold:
        break;
    }
  }

 private:
  int Left() const { return Whole(g_.RemainingPoints); }
  int Step(int s) const { return Whole(g_.BlockPoints[s]); }

  // Adds `points` (whole blocks, within the points left) to the enterprise's order.
  void Add(int s, int points) {
    if (points <= 0) return;
    const int total = Whole(g_.OrderPoints[s]) + points;
    const auto booked = static_cast<std::uint16_t>(total);
    const OrderRefusal verdict = PlaceOrder(g_, s, booked);
    if (verdict != OrderRefusal::Accepted) {
      throw std::logic_error("the lab booked an order that the points dialog refuses");
    }
    if (observer_ != nullptr) observer_->OrderBooked(g_, s, booked);
  }

  void Order(int s, const Amount& amount) {
    const int step = Step(s);
    const int left = Left();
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
    const int current = Whole(g_.OrderPoints[s]);
    const bool fits = current + points <= kMostPoints &&
                      CheckOrderPoints(static_cast<std::uint16_t>(current + points),
                                       g_.RemainingPoints + g_.OrderPoints[s],
                                       g_.BlockPoints[s]) == OrderRefusal::Accepted;
    if (fits) {
      Add(s, points);
      return;
    }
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
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return g_.SharePrice[a] < g_.SharePrice[b]; });
    return order;
  }

  // One block at a time to whichever chosen enterprise has been given the fewest points.
  void Spread(int count, bool acceptedOnly) {
    std::array<int, EnterpriseCount> chosen{};
    int n = 0;
    for (int s : ByPrice()) {
      if (n == count) break;
      if (acceptedOnly && g_.RoundNumber > 1 && g_.Refused[s]) continue;
      chosen[static_cast<std::size_t>(n++)] = s;
    }
    std::array<int, EnterpriseCount> given{};
    int left = Left();
    for (;;) {
      int pick = -1;
      for (int k = 0; k < n; ++k) {
        const auto kk = static_cast<std::size_t>(k);
        if (Step(chosen[kk]) > left) continue;
        if (pick < 0 || given[kk] < given[static_cast<std::size_t>(pick)]) pick = k;
      }
      if (pick < 0) break;
      const auto pk = static_cast<std::size_t>(pick);
      given[pk] += Step(chosen[pk]);
      left -= Step(chosen[pk]);
    }
    for (int k = 0; k < n; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      Add(chosen[kk], given[kk]);
    }
  }

  GameState& g_;
  OnRefusal refusal_;
  WaveObserver* observer_;
  const PerEnterprise<std::uint16_t>& lastAccepted_;
};

bool Applies(const Rule& rule, int round) {
  return rule.First <= round && round <= rule.Last;
}

}  // namespace

double ToDouble(Real6 x) {
  if (x.IsZero()) return 0.0;
  const auto significand = static_cast<double>((1ULL << Real6::kFractionBits) | x.Fraction());
  const double magnitude =
      std::ldexp(significand, x.Exponent() - Real6::kBias - Real6::kFractionBits);
  return x.IsNegative() ? -magnitude : magnitude;
}

WaveOutcome PlayWave(const Strategy& strategy, std::uint32_t seed, GameState& g,
                     WaveObserver* observer, OrderSource* orders) {
  WaveOutcome outcome;
  Random random{seed};
  NewGame(g, random);
  PerEnterprise<std::uint16_t> lastAccepted;  // the player's accepted orders of last round
  int rounds = 0;
  do {
    if (rounds == kRoundLimit) break;
    StartRound(g);
    ++rounds;
    const int round = g.RoundNumber;
    const bool hold = std::any_of(strategy.Rules.begin(), strategy.Rules.end(), [&](const Rule& r) {
      return Applies(r, round) && std::any_of(r.Items.begin(), r.Items.end(), [](const Item& i) {
               return i.Kind == ItemKind::Hold;
             });
    });
    if (!hold) {
      Sheet sheet(g, strategy.Refusal, observer, lastAccepted);
      for (const Rule& rule : strategy.Rules) {
        if (!Applies(rule, round)) continue;
        for (const Item& item : rule.Items) sheet.Play(item);
      }
    }
    if (orders != nullptr) orders->PlaceOrders(g);
    if (observer != nullptr) observer->SheetClosed(g);
    ClearRound(g, random);
    if (observer != nullptr) observer->RoundCleared(g);
    RoundTally& tally =
        outcome.Tally[static_cast<std::size_t>(std::min(round, kTrackedRounds) - 1)];
    for (int s = 1; s <= EnterpriseCount; ++s) {
      const bool ordered = !g.OrderPoints[s].IsZero();
      const bool accepted = ordered && !g.Refused[s];
      tally.Placed += ordered ? 1 : 0;
      tally.Accepted += accepted ? 1 : 0;
      lastAccepted[s] = accepted ? static_cast<std::uint16_t>(Whole(g.OrderPoints[s])) : 0;
    }
  } while (g.WaveEnd == WaveGoesOn);

  const WaveValuation value = ValueWave(g);
  outcome.Record.Points = Whole(value.PortfolioValue);
  outcome.Record.Crowns = ToDouble(value.CrownValue);
  outcome.Record.Rounds = static_cast<std::uint8_t>(rounds);
  outcome.Record.End = g.WaveEnd;
  return outcome;
}

}  // namespace veloran::lab
