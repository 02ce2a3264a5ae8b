// Many courses played in parallel. Each course has its own seed and each wave its own state, and
// what the courses add up to is counted exactly (lab/tally.h), so the results do not depend on
// the number of threads or on which thread played which course. Nothing grows with the courses
// played but the few Kcs values the percentiles need.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lab/courses.h"
#include "lab/engine.h"
#include "lab/strategy.h"
#include "lab/tally.h"

namespace veloran::lab {

// Output of every course, written while the sweep runs, in course order, never held whole: the
// thread that plays a course turns it into text, and the thread that runs the sweep writes the
// texts in order.
class CourseWriter {
 public:
  virtual ~CourseWriter() = default;
  // Whether Format wants each strategy's RoundRecords too.
  virtual bool WantsRounds() const { return false; }
  // Appends the text of course k: one outcome for each strategy, and the rounds when asked for
  // (else empty). Called on any thread, for several courses at once.
  virtual void Format(std::string& text, std::uint64_t k, const std::vector<WaveOutcome>& outcomes,
                      const std::vector<std::vector<RoundRecord>>& rounds) const = 0;
  virtual void Write(const std::string& text) = 0;
};

// Called now and then from the calling thread with the waves (a course for a strategy) played so
// far.
using ProgressFn = std::function<void(std::uint64_t played, std::uint64_t total)>;

// Sees every course of a sweep as it is played, on the thread that played it (several courses at
// once): the course's place in the part, from 0, and the outcomes on it of strategies first,
// first + 1, ... (every strategy at once, unless a family's members are shared out in blocks).
using CourseSink = std::function<void(std::uint64_t place, std::size_t first,
                                      const std::vector<WaveOutcome>& outcomes)>;

// A sweep of more courses than this keeps only the Kcs values around its percentiles, in ranges
// chosen from a pilot of so many of its courses (see sweep.cpp).
inline constexpr std::uint64_t kKeepEveryKcs = 1 << 20;
inline constexpr std::uint64_t kPilotCourses = 1 << 16;

struct SweepOptions {
  unsigned Threads = 0;                     // 0: one per core
  std::optional<CourseRange> Courses;       // a part of the set; all of it when not given
  std::span<const std::uint64_t> Picked;    // or courses of the set picked one by one, in order
  const std::atomic<bool>* Stop = nullptr;  // setting it ends the sweep early
  ProgressFn Progress;
  std::vector<CourseWriter*> Writers;
  CourseSink Sink;
  std::uint64_t KeepEveryKcs = kKeepEveryKcs;
  std::uint64_t PilotCourses = kPilotCourses;
  // The Kcs ranges of each strategy, the same for every part of a set played in parts so that
  // the parts' tallies merge (PilotKcsRanges of the whole set gives them); a sweep given them
  // leaves a percentile outside them to whoever merges the parts.
  std::optional<std::vector<std::vector<KcsRange>>> KcsRanges;
  // The strategies are the many members of a family: a sweep keeps nothing that grows with the
  // square of their number or with the courses, so no pairs and no Kcs percentiles, and the
  // threads may share out the strategies of a course as well as the courses.
  bool Members = false;
};

struct SweepResult {
  SweepTally Tally;
  // Courses played by every strategy: the first so many of the part (of a stopped sweep of a
  // family's members, the waves played over the members).
  std::uint64_t Played = 0;
  bool Interrupted = false;
  std::chrono::steady_clock::time_point WorkersEnded;  // when the last course was played
};

// Plays every strategy on every course of the part with `threads` threads. What was played
// before a stop is kept.
SweepResult RunSweep(const std::vector<Strategy>& strategies, const CourseSet& courses,
                     const SweepOptions& options = {});

// Whether the tally (of the whole set) shows every order statistic that its Kcs percentiles and
// their intervals need.
bool KcsPercentilesShown(StrategyTally& tally);

// Plays again, keeping every Kcs value, each strategy whose tally (of the whole set) does not
// show every order statistic its Kcs percentiles and their intervals need, as a sweep of it
// alone does; true unless stopped.
bool PlayAgainForKcsPercentiles(const std::vector<Strategy>& strategies, const CourseSet& courses,
                                SweepTally& tally, const SweepOptions& options = {});

// The Kcs ranges that a sweep of the part (or the whole set) of more than KeepEveryKcs courses
// keeps, from a pilot of PilotCourses of them; nothing when stopped.
std::optional<std::vector<std::vector<KcsRange>>> PilotKcsRanges(
    const std::vector<Strategy>& strategies, const CourseSet& courses,
    const SweepOptions& options = {});

unsigned DefaultThreads();

}  // namespace veloran::lab
