#include "core/random.h"

#include <cstdio>

namespace veloran {

Real6 NextRandom(Random& random) {
  // 32 bits fit the significand, so the quotient is exact and needs no division: the seed
  // shifted up to the hidden bit, and 2^-32 in the exponent (a seed of 2^31 or more gives
  // exponent byte 128, a value in [1/2, 1)).
  const std::uint64_t seed = AdvanceSeed(random);
  if (seed == 0) return Real6{};
  const int lz = __builtin_clzll(seed);
  return Real6::FromParts(false, static_cast<std::uint8_t>(Real6::kBias + 31 - lz),
                          (seed << lz) >> (63 - Real6::kFractionBits));
}

void SeedFromClock(Random& random, const TimeOfDay& now) {
  const auto part = [](int v) { return static_cast<std::uint32_t>(v); };
  random.RandomSeed = (part(now.Seconds) * 256u + part(now.Hundredths)) * 65536u +
                      part(now.Hours) * 256u + part(now.Minutes);
}

TimeOfDay ClockTimeAt(std::uint32_t hundredths) {
  const auto part = [](std::uint32_t v) { return static_cast<int>(v); };
  return TimeOfDay{part(hundredths / 360000), part(hundredths / 6000 % 60),
                   part(hundredths / 100 % 60), part(hundredths % 100)};
}

std::string ClockText(const TimeOfDay& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", t.Hours, t.Minutes, t.Seconds,
                t.Hundredths);
  return text;
}

std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text) {
  if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') return std::nullopt;
  const auto field = [&](std::size_t at, int limit, int& value) {
    const char high = text[at];
    const char low = text[at + 1];
    if (high < '0' || high > '9' || low < '0' || low > '9') return false;
    value = (high - '0') * 10 + (low - '0');
    return value < limit;
  };
  TimeOfDay t;
  if (!field(0, 24, t.Hours) || !field(3, 60, t.Minutes) || !field(6, 60, t.Seconds) ||
      !field(9, 100, t.Hundredths)) {
    return std::nullopt;
  }
  return t;
}

}  // namespace veloran
