// One wave without orders on the model and on the double yardstick (bench/double_wave.h): what
// the wave benchmarks time side by side, natively (wave_bench.cpp) and in the web page's
// WebAssembly (wave_speed.cpp). Each returns the rounds it played.
#pragma once

#include <cstdint>

namespace veloran {

// Out of line, so that callgrind counts each call on its own (bench/wave_instructions.py).
int ModelWave(std::uint32_t seed);
int DoubleWave(std::uint32_t seed);

// Many different seeds, spread over all 32 bits, as a sweep plays them: no two rounds alike, so
// neither side's branches can be learnt.
inline constexpr int kManySeeds = 1024;
constexpr std::uint32_t ManySeed(int i) {
  return 123456789u + static_cast<std::uint32_t>(i) * 2654435761u;
}

}  // namespace veloran
