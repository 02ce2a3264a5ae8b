// How the market's fast path is built for the machine: the one place that knows about targets.
//
// The fast path takes several enterprises (or prices) at a time in the compiler's vector types,
// as many as one vector register holds: four with AVX2, two on every other x86-64 machine, and
// one elsewhere (the web page's WebAssembly among them, built without a vector unit). On x86-64
// Linux both x86-64 versions are built and the one for the machine is picked the first time it
// is needed; VELORAN_BASELINE_ONLY builds the two-lane one alone, which is what the x86-64
// machines without AVX2 run.
#pragma once

#include <type_traits>

namespace veloran {

#if defined(__x86_64__) && defined(__linux__) && !defined(VELORAN_BASELINE_ONLY)
#define VELORAN_MARKET_VERSIONS 1
#else
#define VELORAN_MARKET_VERSIONS 0
#endif

namespace build_target_detail {

template <int kLanes>
using Lanes = std::integral_constant<int, kLanes>;

#if VELORAN_MARKET_VERSIONS
// Each builds work's code, always inlined, for its own machine.
template <typename Work>
__attribute__((target("arch=x86-64-v3"))) auto OnAvx2(Work& work) {
  return work(Lanes<4>());
}
template <typename Work>
auto OnBaseline(Work& work) {
  return work(Lanes<2>());
}

inline bool HasAvx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
                           __builtin_cpu_supports("bmi2");
  return avx2;
}
#endif

}  // namespace build_target_detail

// work(lanes) with this machine's lane count as a std::integral_constant. work must be always
// inlined (__attribute__((always_inline)) on the lambda), and so must all it calls that is to
// be built for the machine.
template <typename Work>
auto WithMachineLanes(Work work) {
  using namespace build_target_detail;
#if VELORAN_MARKET_VERSIONS
  if (HasAvx2()) return OnAvx2(work);
  return OnBaseline(work);
#elif defined(__x86_64__)
  return work(Lanes<2>());
#else
  return work(Lanes<1>());
#endif
}

}  // namespace veloran
