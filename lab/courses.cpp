/*
 * Turns a numbered set of courses into the random seeds that deal them. A CourseSet only describes
 * its courses; ClockIndex works out the clock time of course k when asked, and CourseClock and
 * CourseSeed build on it. For random sets a keyed Permutation of the day's hundredths does the
 * drawing, so the times are distinct without a stored list. PartOf splits a set into runs.
 */
#include "lab/courses.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace veloran::lab {

namespace {
__extension__ typedef unsigned __int128 U128;
}  // namespace

// Each step can be undone, so different inputs give different results; without the added constant,
// 0 would map to 0.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

Permutation::Permutation(std::uint64_t size, std::uint64_t key) : size_(size) {
  // For the 8640000 clock times, 8639999 takes 24 bits and each half 12; an odd number is rounded
  // up, as 7 bits to halves of 4.
  const int bits = size <= 2 ? 1 : std::bit_width(size - 1);
  halfBits_ = std::max(1, (bits + 1) / 2);
  std::uint64_t k = Mix(key);
  for (std::uint64_t& round : keys_) round = k = Mix(k);
}

std::uint64_t Permutation::operator()(std::uint64_t i) const {
  if (i >= size_) throw std::out_of_range("a permutation's index past its size");
  const std::uint64_t mask = (1ULL << halfBits_) - 1;
  std::uint64_t x = i;
  // The network permutes a range at least as large as size. Starting from i below size, the walk
  // must come back below size, at the latest at i itself, so it ends and no two numbers share a
  // result.
  do {
    std::uint64_t left = x >> halfBits_;
    std::uint64_t right = x & mask;
    for (const std::uint64_t key : keys_) {
      const std::uint64_t mixed = left ^ (Mix(right ^ key) & mask);
      left = right;
      right = mixed;
    }
    x = left << halfBits_ | right;
  } while (x >= size_);
  return x;
}

std::string CourseKindName(CourseKind kind) {
  switch (kind) {
    case CourseKind::Standard:
      return "standard";
    case CourseKind::Random:
      return "random";
    case CourseKind::EveryClock:
      return "every-clock";
    case CourseKind::OneClock:
      return "clock";
  }
  return {};
}

CourseSet StandardCourse() {
  return CourseSet{};
}

CourseSet RandomCourses(std::uint64_t waves, std::uint64_t seed) {
  if (waves < 1 || waves > kClockTimes) {
    throw std::out_of_range("a sample holds 1 to 8640000 courses");
  }
  CourseSet set;
  set.Kind = CourseKind::Random;
  set.Count = waves;
  set.SampleSeed = seed;
  return set;
}

CourseSet EveryClock(std::optional<std::uint64_t> limit) {
  CourseSet set;
  set.Kind = CourseKind::EveryClock;
  // A limit of 0 becomes 1 and one past the day becomes the whole day, where RandomCourses would
  // throw.
  set.Count = limit ? std::clamp<std::uint64_t>(*limit, 1, kClockTimes) : kClockTimes;
  return set;
}

CourseSet OneClock(const TimeOfDay& clock) {
  CourseSet set;
  set.Kind = CourseKind::OneClock;
  // 12:34:56.78 is 45296 whole seconds and becomes 4529678.
  set.Clock = static_cast<std::uint32_t>(
      ((clock.Hours * 60 + clock.Minutes) * 60 + clock.Seconds) * 100 + clock.Hundredths);
  return set;
}

CourseSet OneCourseOf(const CourseSet& courses, std::uint64_t k) {
  CourseSet set = OneClock(CourseClock(courses, k));
  if (courses.Kind == CourseKind::Random) {
    // Clock alone picks the course; the seed and number record which sample it came from.
    set.SampleSeed = courses.SampleSeed;
    set.SampleIndex = k;
  }
  return set;
}

std::uint32_t ClockIndex(const CourseSet& courses, std::uint64_t k) {
  switch (courses.Kind) {
    case CourseKind::Random:
      return static_cast<std::uint32_t>(Permutation(kClockTimes, courses.SampleSeed)(k));
    case CourseKind::OneClock:
      return courses.Clock;
    case CourseKind::Standard:
    case CourseKind::EveryClock:
      break;
  }
  return static_cast<std::uint32_t>(k);
}

TimeOfDay CourseClock(const CourseSet& courses, std::uint64_t k) {
  return ClockTimeAt(ClockIndex(courses, k));
}

std::uint32_t CourseSeed(const CourseSet& courses, std::uint64_t k) {
  // Tested first, as this course has no clock time and ClockIndex would just return k.
  if (courses.Kind == CourseKind::Standard) return StandardSeed;
  Random random;
  SeedFromClock(random, CourseClock(courses, k));
  return random.RandomSeed;
}

CourseRange AllOf(const CourseSet& courses) {
  return {0, courses.Count};
}

CourseRange PartOf(const CourseSet& courses, std::uint64_t part, std::uint64_t parts) {
  return PartOf(courses.Count, part, parts);
}

CourseRange PartOf(std::uint64_t count, std::uint64_t part, std::uint64_t parts) {
  if (parts == 0 || part >= parts) throw std::out_of_range("no such part of the courses");
  const auto at = [&](std::uint64_t p) {
    // The product can pass 64 bits, but the quotient stays within count. Ten things in 3 parts
    // give the bounds 0, 3, 6 and 10, each part ending where the next begins; with more parts than
    // things some are empty.
    return static_cast<std::uint64_t>(static_cast<U128>(count) * p / parts);
  };
  return {at(part), at(part + 1)};
}

}  // namespace veloran::lab
