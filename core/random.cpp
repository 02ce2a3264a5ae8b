#include "core/random.h"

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

}  // namespace veloran
