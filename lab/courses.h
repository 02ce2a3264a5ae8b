// The courses a strategy is played on. The random course is seeded from the clock, one seed a
// hundredth of a second, so the day holds every random course there is; a set of courses is
// a numbered list of clock times (or the standard course alone), course 0 first.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/random.h"

namespace veloran::lab {

enum class CourseKind : std::uint8_t {
  Standard,    // the standard course alone
  Random,      // Count distinct clock times, a seeded sample of the day
  EveryClock,  // the first Count clock times of the day from 00:00:00.00
  OneClock,    // the one clock time Clock
};

// "standard", "random", "every-clock" or "clock".
std::string CourseKindName(CourseKind kind);

struct CourseSet {
  CourseKind Kind = CourseKind::Standard;
  std::uint64_t Count = 1;       // courses in the set
  std::uint64_t SampleSeed = 0;  // Random, and OneClock taken from a sample: the sample drawn
  std::uint32_t Clock = 0;       // OneClock: hundredths of a second after midnight
  std::optional<std::uint64_t> SampleIndex;  // OneClock taken from a sample: its number there
};

CourseSet StandardCourse();
// `waves` (1 to kClockTimes) distinct clock times: the first `waves` of the seed's own order of
// the day, so a larger sample of the same seed holds the smaller one, and each seed's order is
// independent of every other's.
CourseSet RandomCourses(std::uint64_t waves, std::uint64_t seed);
// The first `limit` clock times of the day from 00:00:00.00, all of them without a limit.
CourseSet EveryClock(std::optional<std::uint64_t> limit = std::nullopt);
CourseSet OneClock(const TimeOfDay& clock);
// Course k of `courses` (not the standard course) as a set of its own.
CourseSet OneCourseOf(const CourseSet& courses, std::uint64_t k);

// The clock time that deals course k, in hundredths of a second after midnight (not for the
// standard course).
std::uint32_t ClockIndex(const CourseSet& courses, std::uint64_t k);
TimeOfDay CourseClock(const CourseSet& courses, std::uint64_t k);
std::uint32_t CourseSeed(const CourseSet& courses, std::uint64_t k);

// Courses First..End-1 of a set.
struct CourseRange {
  std::uint64_t First = 0;
  std::uint64_t End = 0;
  friend bool operator==(const CourseRange&, const CourseRange&) = default;
};
CourseRange AllOf(const CourseSet& courses);
// Part `part` (0..parts-1) of `parts` equal runs of consecutive courses, the rule by which a
// set is split between machines: the parts are disjoint and together the whole set.
CourseRange PartOf(const CourseSet& courses, std::uint64_t part, std::uint64_t parts);
// The same rule for `count` things of any kind (a family's members).
CourseRange PartOf(std::uint64_t count, std::uint64_t part, std::uint64_t parts);

// A permutation of 0..size-1 picked by a key, worked out for one number at a time: a balanced
// Feistel network over the fewest even number of bits that hold size-1, applied again until
// the result lies below size.
class Permutation {
 public:
  Permutation(std::uint64_t size, std::uint64_t key);
  std::uint64_t operator()(std::uint64_t i) const;

 private:
  static constexpr int kRounds = 8;
  std::uint64_t size_;
  int halfBits_ = 1;
  std::array<std::uint64_t, kRounds> keys_{};
};

// SplitMix64's finaliser: a well-mixed 64-bit value for each input.
std::uint64_t Mix(std::uint64_t x);

}  // namespace veloran::lab
