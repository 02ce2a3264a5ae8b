// Any text through the strategy lab's language: it is refused with a StrategyError naming a place
// in it (or the whole text), or it parses, writes back to a text that parses to the very same
// strategy, and plays a wave on the standard course and on one clock time, booking only orders
// the points dialog takes. Anything else (another exception, a crash, undefined behaviour) is a
// finding.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/random.h"
#include "lab/engine.h"
#include "lab/strategy.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "strategy fuzzer: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veloran;
  using namespace veloran::lab;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Strategy strategy;
  try {
    strategy = ParseStrategy(text);
  } catch (const StrategyError& e) {
    Check(e.Line() >= 0 && e.Column() >= 0 && !e.Message().empty(), "an error without a place");
    Check(e.Line() == 0 || e.Column() >= 1, "an error on a line without a column");
    return 0;
  }
  Check(!strategy.Rules.empty(), "a strategy without rules parsed");
  Check(ParseStrategy(FormatStrategy(strategy)) == strategy, "written back it reads otherwise");
  GameState g;
  for (const std::uint32_t seed : {StandardSeed, 504958469u}) {
    const WaveOutcome outcome = PlayWave(strategy, seed, g);  // throws for a refused booking
    Check(outcome.Record.Points >= 0 && outcome.Record.Rounds >= 1, "a wave without an end");
  }
  return 0;
}
