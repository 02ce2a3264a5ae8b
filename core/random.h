// The one source of chance: a 32-bit linear congruential generator, seeded once per game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/real6.h"

namespace veloran {

inline constexpr std::uint32_t StandardSeed = 123456789;

struct Random {
  std::uint32_t RandomSeed = 0;
};

struct TimeOfDay {
  int Hours = 0;       // 0..23
  int Minutes = 0;     // 0..59
  int Seconds = 0;     // 0..59
  int Hundredths = 0;  // 0..99
};

// Advances the seed and returns it divided by 2^32, exactly: a value in [0, 1).
Real6 NextRandom(Random& random);

// The step of NextRandom without the Real6: advances the seed and returns it.
inline std::uint32_t AdvanceSeed(Random& random) {
  random.RandomSeed = random.RandomSeed * 134775813u + 1u;
  return random.RandomSeed;
}
void SeedFromClock(Random& random, const TimeOfDay& now);

// The times of day the clock can give, one a hundredth of a second, so as many courses.
inline constexpr std::uint32_t kClockTimes = 24 * 60 * 60 * 100;
// The time of day `hundredths` hundredths of a second after midnight (below kClockTimes).
TimeOfDay ClockTimeAt(std::uint32_t hundredths);
// "HH:MM:SS.CC", as the strategy lab names the clock time that deals a course and the game's
// --clock reads it back; parsing gives nothing for any other text or a time not on the clock.
std::string ClockText(const TimeOfDay& t);
std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text);

}  // namespace veloran
