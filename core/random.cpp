#include "core/random.h"

namespace veloran {

Real6 NextRandom(Random& random) {
  random.RandomSeed = random.RandomSeed * 134775813u + 1u;
  // 32 bits fit the significand, so the quotient is exact.
  return Real6::FromRatio(random.RandomSeed, 1ULL << 32);
}

void SeedFromClock(Random& random, const TimeOfDay& now) {
  const auto part = [](int v) { return static_cast<std::uint32_t>(v); };
  random.RandomSeed =
      (part(now.Seconds) * 256u + part(now.Hundredths)) * 65536u + part(now.Hours) * 256u +
      part(now.Minutes);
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
