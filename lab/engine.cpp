#include "lab/engine.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "core/random.h"
#include "market/clear_round.h"
#include "market/real6_in_double.h"
#include "market/start_round.h"
#include "market/wave_valuation.h"

namespace veloran::lab {

namespace {

// Every block is a whole number of hundreds of points, at least one.
constexpr int kSmallestBlock = 100;

// The orders of one round of a strategy in the language, entered one by one as a player would
// type them. An order for an enterprise already ordered in the round is typed as the total of
// what was written for it, in place of the first entry, as the sheet takes a second entry.
class RuleSheet {
 public:
  RuleSheet(OrderSheet& sheet, OnRefusal refusal) : sheet_(sheet), refusal_(refusal) {}

  void Play(const Item& item) {
    switch (item.Kind) {
      case ItemKind::Order:
        Order(item.Enterprise, item.Size);
        break;
      case ItemKind::MostSharesPerPoint:
        for (int i = 0; i < EnterpriseCount && sheet_.PointsLeft() >= kSmallestBlock; ++i) {
          const int s = Cheapest(i);
          if (sheet_.PointsLeft() < sheet_.Block(s)) continue;
          Add(s, sheet_.PointsLeft() / sheet_.Block(s) * sheet_.Block(s));
        }
        break;
      case ItemKind::Cheapest:
        Spread(item.Count, item.AcceptedOnly);
        break;
      case ItemKind::FollowAccepted:
        for (std::uint32_t m = sheet_.OrderedLastRound(); m != 0; m &= m - 1) {
          const int s = std::countr_zero(m) + 1;
          if (!sheet_.State().Refused[s]) Order(s, Amount{AmountKind::Points, sheet_.LastOrder(s)});
        }
        break;
      case ItemKind::Hold:
        break;
    }
  }

 private:
  // Enters points the dialog takes: whole blocks within the points left.
  void EnterTaken(int s, int points) {
    if (sheet_.Enter(s, points) != OrderRefusal::Accepted) {
      throw std::logic_error("the lab entered an order that the points dialog refuses");
    }
  }

  // Adds `points` (whole blocks, within the points left) to the enterprise's order.
  void Add(int s, int points) {
    if (points <= 0) return;
    written_[s] += points;
    EnterTaken(s, sheet_.Order(s) + points);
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
    written_[s] += points;
    const int written = written_[s];
    if (written <= kMostPoints && sheet_.Enter(s, written) == OrderRefusal::Accepted) return;
    const int available = left + sheet_.Order(s);
    int booked = sheet_.Order(s);
    switch (refusal_) {
      case OnRefusal::RoundDown:
        booked = std::min(written, available) / step * step;
        break;
      case OnRefusal::Skip:
        break;
      case OnRefusal::AllLeft:
        booked = available / step * step;
        break;
    }
    if (booked > sheet_.Order(s)) EnterTaken(s, booked);
  }

  // The i-th cheapest enterprise (from 0); equal prices in index order. The order is found only
  // as far as it is asked for, as the policies mostly need its first few: each key is a price's
  // bits above its index, and the bits of a positive Real6 (every price is positive) rise with
  // its value.
  int Cheapest(int i) {
    if (ranked_ == 0) {
      const auto& prices = sheet_.State().SharePrice.Values();
      for (std::size_t k = 0; k < prices.size(); ++k) {
        const std::uint64_t bits =
            (std::uint64_t{prices[k].Exponent()} << Real6::kFractionBits) | prices[k].Fraction();
        keys_[k] = bits << 5 | k;
      }
    }
    for (; ranked_ <= i; ++ranked_) {
      const auto first = keys_.begin() + ranked_;
      std::iter_swap(first, std::min_element(first, keys_.end()));
    }
    return static_cast<int>(keys_[static_cast<std::size_t>(i)] & 31) + 1;
  }

  // One block at a time to whichever chosen enterprise has been given the fewest points.
  void Spread(int count, bool acceptedOnly) {
    std::array<int, EnterpriseCount> chosen{};
    int n = 0;
    for (int i = 0; i < EnterpriseCount && n < count; ++i) {
      const int s = Cheapest(i);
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
  PerEnterprise<int> written_;  // the points written for each enterprise so far this round
  std::array<std::uint64_t, EnterpriseCount> keys_;  // set when first asked for
  int ranked_ = 0;                                   // keys_ holds the cheapest so many in order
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

void RoundRecorder::RoundCleared(const GameState& g) {
  for (int s = 1; s <= EnterpriseCount; ++s) {
    if (g.OrderPoints[s].IsZero()) continue;
    Records.push_back(RoundRecord{g.RoundNumber, static_cast<std::uint8_t>(s),
                                  static_cast<std::uint32_t>(TruncToInt(g.BlockShares[s])),
                                  static_cast<std::uint16_t>(TruncToInt(g.BlockPoints[s])),
                                  static_cast<std::uint16_t>(TruncToInt(g.OrderPoints[s])),
                                  static_cast<std::uint32_t>(TruncToInt(g.OrderShares[s])),
                                  !g.Refused[s],
                                  static_cast<std::uint16_t>(TruncToInt(g.RemainingPoints))});
  }
}

WaveOutcome PlayWave(OrderSource& source, std::uint32_t seed, GameState& g,
                     WaveObserver* observer) {
  WaveOutcome outcome;
  Random random{seed};
  NewGame(g, random);
  PerEnterprise<std::uint16_t> lastOrders;  // the player's orders of last round
  std::uint32_t orderedLast = 0;            // and who had one, a bit an enterprise
  int rounds = 0;
  do {
    if (rounds == kRoundLimit) break;
    StartRound(g);
    ++rounds;
    OrderSheet sheet(g, lastOrders, orderedLast, observer);
    source.PlaceOrders(sheet);
    if (observer != nullptr) observer->SheetClosed(g);
    ClearRound(g, random);
    if (observer != nullptr) observer->RoundCleared(g);
    RoundTally& tally =
        outcome.Tally[static_cast<std::size_t>(std::min<int>(g.RoundNumber, kTrackedRounds) - 1)];
    // Over the tables themselves: every enterprise, in a loop the compiler can keep tight.
    const auto& orders = g.OrderPoints.Values();
    const auto& refused = g.Refused.Values();
    auto& last = lastOrders.Values();
    orderedLast = 0;
    for (std::size_t i = 0; i < orders.size(); ++i) {
      last[i] = 0;
      if (orders[i].IsZero()) continue;
      ++tally.Placed;
      tally.Accepted += refused[i] ? 0 : 1;
      last[i] = static_cast<std::uint16_t>(TruncToInt(orders[i]));
      orderedLast |= 1u << i;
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
