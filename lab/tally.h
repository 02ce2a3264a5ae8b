// What the waves played add up to, in exact counts and whole-number sums only, so that tallies
// of any parts of the courses, played by any threads or machines, add up to the very tally of
// the whole: Merge is exact, and the order of merging does not matter.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "lab/engine.h"

namespace veloran::lab {

__extension__ typedef unsigned __int128 Count128;

inline constexpr std::array<int, 7> kPercentiles = {1, 5, 25, 50, 75, 95, 99};

// Which Kcs values a tally keeps. The Kcs of a wave are not whole numbers and nearly every wave
// ending above 0 has its own, so a count per value would be as large as the courses; the order
// statistics wanted (the percentiles and their intervals) lie in a few ranges of values known
// beforehand (see sweep.cpp), and only the values above 0 in those ranges are kept, with a
// count below each and a count of the zeros.
struct KcsRange {
  double Low = -std::numeric_limits<double>::infinity();  // inclusive
  double High = std::numeric_limits<double>::infinity();  // inclusive
  double Share = 1;  // about how many of the values fall in it, to make room for them
  friend bool operator==(const KcsRange&, const KcsRange&) = default;
};

struct KcsTally {
  std::vector<KcsRange> Ranges{KcsRange{}};  // every tally merged together has the same
  std::uint64_t Zeros = 0;
  std::vector<std::uint64_t> Below{0};        // per range: values above 0 below its Low
  std::vector<std::vector<double>> Kept{{}};  // per range: every value in it, in no order

  void Add(double kcs);
  void Merge(const KcsTally& other);
  // For a sweep whose tally is to keep the values in these ranges, with room for so many
  // courses' values.
  void KeepIn(std::vector<KcsRange> ranges, std::uint64_t courses = 0);
  // The rank-th smallest of all values (from 1), when the ranges show it; reorders Kept.
  std::optional<double> Ranked(std::uint64_t rank);
  std::size_t KeptCount() const;
};

// Waves by their value in points. A tally that many others are merged into (a whole sweep's)
// counts the values below kTablePoints, nearly all of them, in a table, which merging adds
// into at once; other values, and every value of a small tally or of a family's member, whose
// many tallies could not each hold a table, are kept as a sorted list of the values seen with
// their counts, in 8 bytes a value.
class PointCounts {
 public:
  static constexpr std::int32_t kTablePoints = 1 << 19;
  using Entry = std::pair<std::int32_t, std::uint64_t>;

  // From now on count the values below kTablePoints in a table.
  void UseTable();
  void Add(std::int32_t value, std::uint64_t waves = 1);
  void Merge(const PointCounts& other);
  // Every value with its count, in ascending order.
  std::vector<Entry> Sorted() const;
  std::map<std::int32_t, std::uint64_t> ByValue() const;

 private:
  // A value of the list and its waves: no tally holds more than the 8640000 courses of the day.
  struct Listed {
    std::int32_t Value;
    std::uint32_t Waves;
    friend bool operator<(const Listed& a, const Listed& b) { return a.Value < b.Value; }
  };
  // Sorts what was added since into the list.
  void Settle() const;

  std::vector<std::uint64_t> table_;
  mutable std::vector<Listed> settled_;  // ascending, each value once
  mutable std::vector<Listed> pending_;  // added since, in no order
};

struct Extreme {
  std::int32_t Points = 0;
  double Crowns = 0;
  std::uint64_t Course = 0;  // the first course, in course order, with this value
};

struct RoundCounts {
  std::uint64_t Placed = 0;
  std::uint64_t Accepted = 0;
};

// One strategy over the courses played.
struct StrategyTally {
  std::uint64_t Waves = 0;
  std::uint64_t PointsSum = 0;
  Count128 PointsSquares = 0;
  // Kcs in units of 2^-40, exact for every value a wave can end with (zero, or a Real6 of at
  // least 1/2), and their squares in three parts: (high x 2^40 + low)^2 is
  // high^2 x 2^80 + 2 x high x low x 2^40 + low^2.
  Count128 KcsSum = 0;
  std::array<Count128, 3> KcsSquares{};
  PointCounts Values;
  KcsTally Kcs;
  Extreme Best;
  Extreme Worst;
  std::array<RoundCounts, kTrackedRounds> Orders{};
  std::array<std::uint64_t, kRoundLimit + 1> Rounds{};  // waves by their number of rounds
  std::array<std::uint64_t, 3> Ends{};  // did not end, points exhausted, shares exhausted

  void Add(std::uint64_t course, const WaveOutcome& outcome);
  void Merge(const StrategyTally& other);
};

struct PairScore {
  std::uint64_t Wins = 0;  // courses on which the first ends above the second
  std::uint64_t Ties = 0;
  std::uint64_t Losses = 0;
  friend bool operator==(const PairScore&, const PairScore&) = default;
};

// Several strategies played on the same courses, and, unless left out (for the many members of
// a family), each against each course by course.
struct SweepTally {
  std::vector<StrategyTally> Strategies;
  std::vector<std::vector<PairScore>> Pairs;  // [i][j]: i against j; empty when left out

  explicit SweepTally(std::size_t strategies = 0, bool pairs = true);
  // One course: the outcome of every strategy on it.
  void Add(std::uint64_t course, const std::vector<WaveOutcome>& outcomes);
  void Merge(const SweepTally& other);
};

}  // namespace veloran::lab
