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

}  // namespace veloran
