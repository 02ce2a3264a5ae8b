// Plays a wave the way the game plays it: the game's round loop on the model, with the order
// sheet filled in by a source of orders instead of a player. Every order goes through
// PlaceOrder, as the sheet books it, so no source can do what a player cannot.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/game_state.h"
#include "lab/strategy.h"
#include "market/place_order.h"

namespace veloran::lab {

// Rounds counted one by one in the tallies; later rounds add to the last.
inline constexpr int kTrackedRounds = 16;
// A wave that has not ended after this many rounds is stopped and counted as not ended.
inline constexpr int kRoundLimit = 255;
// The points field of the dialog holds four digits.
inline constexpr int kMostPoints = 9999;

struct RoundTally {
  std::uint32_t Placed = 0;    // enterprises the player ordered in the round
  std::uint32_t Accepted = 0;  // of them, those whose orders were accepted
};

struct WaveRecord {
  std::int32_t Points = 0;  // the portfolio value, whole points
  double Crowns = 0;        // the same at the book value of a point
  std::uint8_t Rounds = 0;
  std::uint8_t End = WaveGoesOn;  // WaveEnd; WaveGoesOn when it did not end
};

struct WaveOutcome {
  WaveRecord Record;
  std::array<RoundTally, kTrackedRounds> Tally{};
};

// Sees a wave as it is played: each order the sheet books, the orders as the round's sheet
// closes, and the round's result.
class WaveObserver {
 public:
  virtual ~WaveObserver() = default;
  virtual void OrderBooked(const GameState& /*g*/, int /*enterprise*/, std::uint16_t /*points*/) {}
  virtual void SheetClosed(const GameState& /*g*/) {}
  virtual void RoundCleared(const GameState& /*g*/) {}
};

// One enterprise the player ordered in one round, as the round's result shows it.
struct RoundRecord {
  std::uint8_t Round = 0;
  std::uint8_t Enterprise = 0;    // 1..32
  std::uint32_t BlockShares = 0;  // the price: so many shares
  std::uint16_t BlockPoints = 0;  // for so many points
  std::uint16_t OrderPoints = 0;  // the order
  std::uint32_t OrderShares = 0;  // the shares it asks for
  bool Accepted = false;
  std::uint16_t PointsLeft = 0;  // the player's points after the clearing
  friend bool operator==(const RoundRecord&, const RoundRecord&) = default;
};

// Collects the wave's RoundRecords.
class RoundRecorder : public WaveObserver {
 public:
  void RoundCleared(const GameState& g) override;
  std::vector<RoundRecord> Records;
};

// One round's order sheet as a source of orders sees it: the state the sheet shows, what the
// player ordered last round, and the one way to order, an entry in an enterprise's points
// dialog.
class OrderSheet {
 public:
  OrderSheet(GameState& g, const PerEnterprise<std::uint16_t>& lastOrders,
             std::uint32_t orderedLastRound, WaveObserver* observer)
      : g_(g), last_(lastOrders), orderedLast_(orderedLastRound), observer_(observer) {}

  const GameState& State() const { return g_; }
  int Round() const { return g_.RoundNumber; }
  // The player's points left, whole.
  int PointsLeft() const { return TruncToInt(g_.RemainingPoints); }
  // The points of enterprise s's block: an order is a whole number of them.
  int Block(int s) const { return TruncToInt(g_.BlockPoints[s]); }
  // The points ordered for s so far in this round.
  int Order(int s) const { return TruncToInt(g_.OrderPoints[s]); }
  // The points the player ordered for s last round (0 before round 2); State().Refused[s]
  // says whether they were accepted.
  int LastOrder(int s) const { return last_[s]; }
  // The enterprises with an order last round, enterprise s as bit s - 1.
  std::uint32_t OrderedLastRound() const { return orderedLast_; }

  // Types `points` into enterprise s's dialog: when the dialog accepts them they are booked in
  // place of s's order of the round, as a player changing the order does; otherwise the order
  // stays as it was. Says which.
  OrderRefusal Enter(int s, int points);

 private:
  GameState& g_;
  const PerEnterprise<std::uint16_t>& last_;
  std::uint32_t orderedLast_;
  WaveObserver* observer_;
};

// Fills in each round's sheet.
class OrderSource {
 public:
  virtual ~OrderSource() = default;
  // Called once a round, after the prices are turned into blocks and before the clearing.
  virtual void PlaceOrders(OrderSheet& sheet) = 0;
};

// Plays one wave from the seed (set as the course choice sets it) to its end; `g` is left as the
// wave left it.
WaveOutcome PlayWave(OrderSource& source, std::uint32_t seed, GameState& g,
                     WaveObserver* observer = nullptr);
// The same with the orders of a strategy in the language.
WaveOutcome PlayWave(const Strategy& strategy, std::uint32_t seed, GameState& g,
                     WaveObserver* observer = nullptr);

}  // namespace veloran::lab
