// Many courses played in parallel. Each course has its own seed and each wave its own state, so
// the results do not depend on the number of threads or on which thread played which course.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/random.h"
#include "lab/engine.h"
#include "lab/strategy.h"

namespace veloran::lab {

enum class CourseKind : std::uint8_t { Standard, Random, EveryClock };

struct CourseSet {
  CourseKind Kind = CourseKind::Standard;
  std::uint64_t Count = 1;       // courses played
  std::uint64_t SampleSeed = 1;  // Random: the sample drawn
};

CourseSet StandardCourse();
// `waves` clock times drawn uniformly (with replacement) from the day, reproducibly from `seed`.
CourseSet RandomCourses(std::uint64_t waves, std::uint64_t seed);
// The first `limit` clock times of the day from 00:00:00.00, all of them without a limit.
CourseSet EveryClock(std::optional<std::uint64_t> limit = std::nullopt);

// The clock time that deals course k (not for the standard course).
TimeOfDay CourseClock(const CourseSet& courses, std::uint64_t k);
std::uint32_t CourseSeed(const CourseSet& courses, std::uint64_t k);

struct StrategyRun {
  std::vector<WaveRecord> Records;  // by course; Rounds is 0 for a course not played
  std::array<RoundTally, kTrackedRounds> Tally{};
};

struct SweepResult {
  std::vector<StrategyRun> Runs;  // one per strategy, in the order given
  std::uint64_t Played = 0;       // courses played by every strategy
  bool Interrupted = false;
};

// Called now and then from the calling thread with the courses played so far.
using ProgressFn = std::function<void(std::uint64_t played, std::uint64_t total)>;

// Plays every strategy on every course with `threads` threads (0: one per core). Setting `stop`
// ends the sweep early; what was played by then is kept.
SweepResult RunSweep(const std::vector<Strategy>& strategies, const CourseSet& courses,
                     unsigned threads, const ProgressFn& progress = {},
                     const std::atomic<bool>* stop = nullptr);

unsigned DefaultThreads();

}  // namespace veloran::lab
