/*
 * Adds wave outcomes into per-strategy and pairwise tallies that can be merged without rounding. A
 * sweep's Add hands each outcome to its strategy's Add, which updates the extremes, the
 * whole-number sums, the count per points value and the Kcs ranges; Merge follows the same path
 * with another tally's totals. Points values wait in an unsorted list until Settle folds them into
 * the sorted one, unless a table counts them directly. Kcs ranges have to be set before values are
 * added and be equal in tallies that are merged.
 */
#include "lab/tally.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace veloran::lab {

namespace {

// Also the place where a wave's Kcs are split into a high and a low part for squaring.
constexpr int kKcsScaleBits = 40;

// x in units of 2^-40, which must be whole.
Count128 KcsUnits(double x) {
  if (x == 0) return 0;
  int exponent = 0;
  const double fraction = std::frexp(x, &exponent);  // x = fraction x 2^exponent, 1/2 <= f < 1
  // All 53 bits of the double as a whole number. For x = 0.5 the fraction is 0.5 and the exponent
  // 0, so this is 2^52, the shift is -13, and the result is 2^39, half of 2^40.
  const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int shift = exponent - 53 + kKcsScaleBits;
  // A 53-bit significand shifted left by 74 still fits in 128 bits. On a right shift the bits
  // dropped must all be zero, or the sum would no longer be exact.
  if (x < 0 || shift < -53 || shift > 74 ||
      (shift < 0 && (significand & ((1ULL << -shift) - 1)) != 0)) {
    throw std::logic_error("a wave's Kcs are not a multiple of 2^-40");
  }
  return shift < 0 ? Count128{significand >> -shift} : Count128{significand} << shift;
}

}  // namespace

// Zeros are counted once, outside the ranges, so Below leaves them out. A value above a range's
// High leaves no trace in that range.
void KcsTally::Add(double kcs) {
  if (kcs == 0) {
    ++Zeros;
    return;
  }
  for (std::size_t r = 0; r < Ranges.size(); ++r) {
    if (kcs < Ranges[r].Low) {
      ++Below[r];
    } else if (kcs <= Ranges[r].High) {
      Kept[r].push_back(kcs);
    }
  }
}

void KcsTally::Merge(const KcsTally& other) {
  // Below and Kept mean something only relative to their ranges, so counts taken for other ranges
  // cannot be added.
  if (other.Ranges != Ranges) throw std::logic_error("Kcs tallies of different ranges merged");
  Zeros += other.Zeros;
  for (std::size_t r = 0; r < Ranges.size(); ++r) {
    Below[r] += other.Below[r];
    Kept[r].insert(Kept[r].end(), other.Kept[r].begin(), other.Kept[r].end());
  }
}

// Call it before the first Add: it empties the counts and values of the ranges but leaves Zeros as
// it is.
void KcsTally::KeepIn(std::vector<KcsRange> ranges, std::uint64_t courses) {
  Ranges = std::move(ranges);
  Below.assign(Ranges.size(), 0);
  Kept.assign(Ranges.size(), {});
  // A little more than the share, for the spread between the pilot and the whole.
  for (std::size_t r = 0; r < Ranges.size() && courses != 0; ++r) {
    // A share of 0.5 of 1000 courses reserves 525 + 1024 = 1549 places.
    Kept[r].reserve(
        static_cast<std::size_t>(Ranges[r].Share * 1.05 * static_cast<double>(courses)) + 1024);
  }
}

std::optional<double> KcsTally::Ranked(std::uint64_t rank) {
  if (rank >= 1 && rank <= Zeros) return 0.0;
  // From here the rank is among the values above 0. With 10 zeros, 5 values below the range and 4
  // kept, rank 17 becomes 7 and selects the second smallest kept value.
  rank -= Zeros;
  for (std::size_t r = 0; r < Ranges.size(); ++r) {
    // Every value of the range is kept: the rank lies in it when the values below it and in it
    // reach the rank. Selecting it costs a pass over the range's values, not a sort.
    if (rank <= Below[r] || rank - Below[r] > Kept[r].size()) continue;
    std::vector<double>& values = Kept[r];
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(rank - Below[r] - 1);
    std::nth_element(values.begin(), at, values.end());
    return *at;
  }
  // The rank falls outside what the ranges kept, so no value is given rather than a near one.
  return std::nullopt;
}

std::size_t KcsTally::KeptCount() const {
  std::size_t n = 0;
  for (const std::vector<double>& values : Kept) n += values.size();
  return n;
}

void PointCounts::UseTable() {
  if (!table_.empty()) return;
  table_.assign(kTablePoints, 0);
  // The new table is still all zeros, so this is just the list. It is cleared before its values
  // are added again, or those too large for the table would count twice.
  const std::vector<Entry> before = Sorted();
  settled_.clear();
  for (const auto& [value, waves] : before) Add(value, waves);
}

void PointCounts::Add(std::int32_t value, std::uint64_t waves) {
  // Without a table the size is 0 and every value goes to the list. With one, 524287 is the last
  // value counted in it.
  if (value >= 0 && value < static_cast<std::int32_t>(table_.size())) {
    table_[static_cast<std::size_t>(value)] += waves;
    return;
  }
  // The table counts in 64 bits, but a list entry has only 32.
  if (waves > std::numeric_limits<std::uint32_t>::max()) {
    throw std::logic_error("more waves of one value than a tally can hold");
  }
  pending_.push_back({value, static_cast<std::uint32_t>(waves)});
  // Sorted in when a quarter as many are waiting as are settled: each value is moved a few
  // times, and the list's memory is little more than its values'.
  if (pending_.size() >= std::max<std::size_t>(4096, settled_.size() / 4)) Settle();
}

// Though const, this rewrites the mutable lists: the counts stay the same, only their arrangement
// changes. Two threads must therefore not call it on one object at once.
void PointCounts::Settle() const {
  if (pending_.empty()) return;
  std::sort(pending_.begin(), pending_.end());
  const std::size_t old = settled_.size();
  const std::size_t wanted = old + pending_.size();
  // A quarter to spare, so that not every settling reallocates: 8192 wanted entries get room for
  // 10240.
  if (settled_.capacity() < wanted) settled_.reserve(wanted + wanted / 4);
  settled_.insert(settled_.end(), pending_.begin(), pending_.end());
  pending_.clear();
  // Both stretches are sorted, so merging them brings equal values next to each other, which the
  // pass below relies on.
  std::inplace_merge(settled_.begin(), settled_.begin() + static_cast<std::ptrdiff_t>(old),
                     settled_.end());
  // Each value once, its counts added.
  std::size_t out = 0;
  // Works in place, since out never passes i: 3 (2 waves), 3 (1), 7 (4) becomes 3 (3), 7 (4).
  for (std::size_t i = 1; i < settled_.size(); ++i) {
    if (settled_[i].Value != settled_[out].Value) {
      settled_[++out] = settled_[i];
    } else if (__builtin_add_overflow(settled_[out].Waves, settled_[i].Waves,
                                      &settled_[out].Waves)) {
      throw std::logic_error("more waves of one value than a tally can hold");
    }
  }
  settled_.resize(settled_.empty() ? 0 : out + 1);
}

// Everything goes through Add, so either side may have a table or not, and this side decides where
// a value is counted.
void PointCounts::Merge(const PointCounts& other) {
  for (std::size_t v = 0; v < other.table_.size(); ++v) {
    if (other.table_[v] != 0) Add(static_cast<std::int32_t>(v), other.table_[v]);
  }
  for (const Listed& e : other.settled_) Add(e.Value, e.Waves);
  for (const Listed& e : other.pending_) Add(e.Value, e.Waves);
}

std::vector<PointCounts::Entry> PointCounts::Sorted() const {
  Settle();
  std::vector<Entry> all;
  // Only values below 0 come before the table's, and above it after.
  auto rest = settled_.begin();
  // Without a table the list may hold values from 0 up as well; the last loop then takes them all.
  for (; rest != settled_.end() && rest->Value < 0; ++rest)
    all.emplace_back(rest->Value, rest->Waves);
  for (std::size_t v = 0; v < table_.size(); ++v) {
    if (table_[v] != 0) all.emplace_back(static_cast<std::int32_t>(v), table_[v]);
  }
  for (; rest != settled_.end(); ++rest) all.emplace_back(rest->Value, rest->Waves);
  return all;
}

std::map<std::int32_t, std::uint64_t> PointCounts::ByValue() const {
  std::map<std::int32_t, std::uint64_t> all;
  // The entries come in ascending order, so the hint at the end spares a search for each.
  for (const Entry& e : Sorted()) all.emplace_hint(all.end(), e);
  return all;
}

void StrategyTally::Add(std::uint64_t course, const WaveOutcome& outcome) {
  const WaveRecord& r = outcome.Record;
  if (r.Points < 0) throw std::logic_error("a wave ended below 0 points");
  // A tie goes to the lower course, so the result does not depend on the order of playing. Waves
  // is still the count before this wave, and 0 means there is no extreme to compare with.
  if (Waves == 0 || r.Points > Best.Points || (r.Points == Best.Points && course < Best.Course)) {
    Best = {r.Points, r.Crowns, course};
  }
  if (Waves == 0 || r.Points < Worst.Points ||
      (r.Points == Worst.Points && course < Worst.Course)) {
    Worst = {r.Points, r.Crowns, course};
  }
  ++Waves;
  const auto points = static_cast<std::uint64_t>(r.Points);
  PointsSum += points;
  PointsSquares += Count128{points} * points;
  const Count128 kcs = KcsUnits(r.Crowns);
  const auto high = static_cast<std::uint64_t>(kcs >> kKcsScaleBits);
  const auto low = static_cast<std::uint64_t>(kcs & ((Count128{1} << kKcsScaleBits) - 1));
  KcsSum += kcs;
  // Squaring the parts keeps the products small enough for 128 bits. Kcs of 3.5 give high = 3 and
  // low = 2^39, so the parts grow by 9, 3 x 2^40 and 2^78, which stand for 9 + 3 + 0.25 = 12.25.
  KcsSquares[0] += Count128{high} * high;
  KcsSquares[1] += 2 * Count128{high} * low;
  KcsSquares[2] += Count128{low} * low;
  Values.Add(r.Points);
  Kcs.Add(r.Crowns);
  for (std::size_t i = 0; i < Orders.size(); ++i) {
    Orders[i].Placed += outcome.Tally[i].Placed;
    Orders[i].Accepted += outcome.Tally[i].Accepted;
  }
  ++Rounds[r.Rounds];
  // An end code above WaveSharesExhausted is counted with it, which keeps the index bounded.
  ++Ends[std::min<std::size_t>(r.End, WaveSharesExhausted)];
}

void StrategyTally::Merge(const StrategyTally& other) {
  // An empty tally's extremes are placeholders of 0 points, and its Worst would otherwise win.
  if (other.Waves == 0) return;
  const auto before = [](const Extreme& a, const Extreme& b, bool higher) {
    if (a.Points != b.Points) return higher ? a.Points > b.Points : a.Points < b.Points;
    return a.Course < b.Course;
  };
  // The extremes come before Waves is added to, because they test whether this tally was empty.
  if (Waves == 0 || before(other.Best, Best, true)) Best = other.Best;
  if (Waves == 0 || before(other.Worst, Worst, false)) Worst = other.Worst;
  Waves += other.Waves;
  PointsSum += other.PointsSum;
  PointsSquares += other.PointsSquares;
  KcsSum += other.KcsSum;
  for (std::size_t i = 0; i < KcsSquares.size(); ++i) KcsSquares[i] += other.KcsSquares[i];
  Values.Merge(other.Values);
  Kcs.Merge(other.Kcs);
  for (std::size_t i = 0; i < Orders.size(); ++i) {
    Orders[i].Placed += other.Orders[i].Placed;
    Orders[i].Accepted += other.Orders[i].Accepted;
  }
  for (std::size_t i = 0; i < Rounds.size(); ++i) Rounds[i] += other.Rounds[i];
  for (std::size_t i = 0; i < Ends.size(); ++i) Ends[i] += other.Ends[i];
}

// Without pairs the table has no rows, so the loops over Pairs.size() in Add and Merge do nothing.
SweepTally::SweepTally(std::size_t strategies, bool pairs)
    : Strategies(strategies),
      Pairs(pairs ? strategies : 0, std::vector<PairScore>(pairs ? strategies : 0)) {}

void SweepTally::Add(std::uint64_t course, const std::vector<WaveOutcome>& outcomes) {
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    Strategies[i].Add(course, outcomes[i]);
    // Each pair is scored from both sides: 120 points against 90 is a win in [i][j] and a loss in
    // [j][i]. With pairs kept, outcomes must hold one entry for every strategy.
    for (std::size_t j = 0; j < Pairs.size(); ++j) {
      if (i == j) continue;
      const std::int32_t a = outcomes[i].Record.Points;
      const std::int32_t b = outcomes[j].Record.Points;
      PairScore& score = Pairs[i][j];
      ++(a > b ? score.Wins : a < b ? score.Losses : score.Ties);
    }
  }
}

// Both tallies must list the same strategies in the same order, and both keep pairs or neither;
// the sizes are not compared.
void SweepTally::Merge(const SweepTally& other) {
  for (std::size_t i = 0; i < Strategies.size(); ++i) {
    Strategies[i].Merge(other.Strategies[i]);
    for (std::size_t j = 0; j < Pairs.size(); ++j) {
      Pairs[i][j].Wins += other.Pairs[i][j].Wins;
      Pairs[i][j].Ties += other.Pairs[i][j].Ties;
      Pairs[i][j].Losses += other.Pairs[i][j].Losses;
    }
  }
}

}  // namespace veloran::lab
