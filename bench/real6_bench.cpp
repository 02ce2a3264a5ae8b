// Real6 arithmetic and text against the same work in double.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <random>
#include <type_traits>

#include "core/real6.h"
#include "core/real6_text.h"

namespace veloran {
namespace {

// A power of two, so wrapping the index with % kCount can be a mask rather than a division inside
// the timed loops.
constexpr std::size_t kCount = 1024;

// Operands of game-sized magnitudes (about 1e-3 to 1e6), none zero.
template <typename T>
std::array<T, kCount> Operands(std::uint64_t seed) {
  // The draws depend on the seed alone, not on T, so double and Real6 get the same sequence of
  // ratios and both sides work on matching operands.
  std::mt19937_64 gen(seed);
  std::array<T, kCount> out{};
  for (T& x : out) {
    const auto num = static_cast<std::int64_t>(gen() % 1000000000) + 1;
    // A power of two from 1 to 2^39. As num has at most 30 bits, the double quotient is exact, as
    // in 3 / 8 = 0.375.
    const auto den = std::uint64_t{1} << (gen() % 40);
    if constexpr (std::is_same_v<T, Real6>) {
      x = Real6::FromRatio(num, den);
    } else {
      x = static_cast<double>(num) / static_cast<double>(den);
    }
  }
  return out;
}

template <typename T, typename Op>
void RunBinary(benchmark::State& state, Op op) {
  // Different seeds, so that a[i] and b[i] are unrelated values; equal seeds would make each
  // division x / x and each subtraction zero. The arrays are filled before the timed loop.
  const auto a = Operands<T>(1);
  const auto b = Operands<T>(2);
  std::size_t i = 0;
  for (auto _ : state) {
    T r = op(a[i], b[i]);
    benchmark::DoNotOptimize(r);
    i = (i + 1) % kCount;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DoubleAdd(benchmark::State& s) {
  RunBinary<double>(s, [](double x, double y) { return x + y; });
}
void BM_DoubleMul(benchmark::State& s) {
  RunBinary<double>(s, [](double x, double y) { return x * y; });
}
void BM_DoubleDiv(benchmark::State& s) {
  RunBinary<double>(s, [](double x, double y) { return x / y; });
}
void BM_Real6Add(benchmark::State& s) {
  RunBinary<Real6>(s, [](Real6 x, Real6 y) { return x + y; });
}
void BM_Real6Sub(benchmark::State& s) {
  RunBinary<Real6>(s, [](Real6 x, Real6 y) { return x - y; });
}
void BM_Real6Mul(benchmark::State& s) {
  RunBinary<Real6>(s, [](Real6 x, Real6 y) { return x * y; });
}
void BM_Real6Div(benchmark::State& s) {
  RunBinary<Real6>(s, [](Real6 x, Real6 y) { return x / y; });
}
BENCHMARK(BM_DoubleAdd);
BENCHMARK(BM_Real6Add);
BENCHMARK(BM_Real6Sub);
BENCHMARK(BM_DoubleMul);
BENCHMARK(BM_Real6Mul);
BENCHMARK(BM_DoubleDiv);
BENCHMARK(BM_Real6Div);

// A chain of dependent multiplications: latency rather than throughput.
template <typename T>
void RunChain(benchmark::State& state) {
  const auto a = Operands<T>(3);
  std::size_t i = 0;
  T acc = a[0];
  for (auto _ : state) {
    // Each step's divisor is the next step's factor, so the product telescopes: after k steps acc
    // is about a[0] * a[0] / a[k], and after 1024 about a[0] again. Multiplying alone would soon
    // run off to overflow or zero.
    acc = acc * a[i] / a[(i + 1) % kCount];
    benchmark::DoNotOptimize(acc);
    i = (i + 1) % kCount;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RunChain<double>)->Name("BM_DoubleMulDivChain");
BENCHMARK(RunChain<Real6>)->Name("BM_Real6MulDivChain");

void BM_FormatReal(benchmark::State& state) {
  const auto a = Operands<Real6>(4);
  std::size_t i = 0;
  for (auto _ : state) {
    // Width 12 and two decimals match the %12.2f of BM_DoubleSnprintf, which draws its operands
    // from the same seed.
    benchmark::DoNotOptimize(FormatReal(a[i], 12, 2));
    i = (i + 1) % kCount;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatReal);

void BM_DoubleSnprintf(benchmark::State& state) {
  const auto a = Operands<double>(4);
  std::size_t i = 0;
  char buffer[64];
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%12.2f", a[i]));
    i = (i + 1) % kCount;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DoubleSnprintf);

void BM_ParseReal(benchmark::State& state) {
  // The six texts take turns, so the rate is an average over plain, negative and exponent forms.
  const char* texts[] = {"1.5", "1234.25", "0.004", "98765.4321", "-7", "1e5"};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ParseReal(texts[i]));
    i = (i + 1) % std::size(texts);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseReal);

}  // namespace
}  // namespace veloran
