// The one source of chance: a 32-bit linear congruential generator, seeded once per game.
#pragma once

#include <cstdint>
#include <optional>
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
void SeedFromClock(Random& random, const TimeOfDay& now);
// "HH:MM:SS.CC", as the strategy lab names the clock time that deals a course; nothing for
// any other text or a time that is not on the clock.
std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text);

}  // namespace veloran
