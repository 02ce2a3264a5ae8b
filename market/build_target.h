// How the market's fast path is built for the machine, the one place that knows about targets.
//
// kMarketLanes: how many enterprises (or prices) the fast path takes at a time, in the
// compiler's vector types. Four on x86-64, where that is one instruction with AVX2 and two
// without; one elsewhere (the web page's WebAssembly has no vector unit).
//
// VELORAN_MARKET_VERSIONS: on x86-64 Linux, a function carrying it is built twice, for the
// x86-64 baseline and for AVX2 machines (x86-64-v3), and the better one is picked once, when
// the program is loaded. Clang only calls such a function through a declaration that carries
// the attribute, so it goes on an internal function behind a plain one. VELORAN_BASELINE_ONLY
// builds the baseline alone, what every other x86-64 machine runs.
#pragma once

namespace veloran {

#if defined(__x86_64__)
inline constexpr int kMarketLanes = 4;
#else
inline constexpr int kMarketLanes = 4;
#endif

}  // namespace veloran

#if defined(__x86_64__) && defined(__linux__) && !defined(VELORAN_BASELINE_ONLY)
#define VELORAN_MARKET_VERSIONS __attribute__((target_clones("default", "arch=x86-64-v3")))
#else
#define VELORAN_MARKET_VERSIONS
#endif

// Code on four lanes of double is always inlined, so the way a 32-byte vector would be passed
// to a call is never used: the compiler's note on it for machines without AVX (-Wpsabi) does
// not apply. It can come as late as the end of a file, so it is turned off for every file that
// includes this one.
#if defined(__clang__)
#if __has_warning("-Wpsabi")
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
