// Any text through the strategy lab's language, as a strategy and as a family of them: it is
// refused with a StrategyError naming a place in it (or the whole text), or it parses, writes
// back to a text that parses to the very same strategy, and plays a wave on the standard course
// and on one clock time, booking only orders the points dialog takes; so does each member of a
// family (a few drawn at random from a large one). Anything else (another exception, a crash,
// undefined behaviour) is a finding.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/random.h"
#include "lab/engine.h"
#include "lab/family.h"
#include "lab/strategy.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "strategy fuzzer: %s\n", what);
    std::abort();
  }
}

void Refused(const veloran::lab::StrategyError& e) {
  Check(e.Line() >= 0 && e.Column() >= 0 && !e.Message().empty(), "an error without a place");
  Check(e.Line() == 0 || e.Column() >= 1, "an error on a line without a column");
}

void Play(const veloran::lab::Strategy& strategy) {
  using namespace veloran;
  using namespace veloran::lab;
  Check(!strategy.Rules.empty(), "a strategy without rules parsed");
  Check(ParseStrategy(FormatStrategy(strategy)) == strategy, "written back it reads otherwise");
  GameState g;
  for (const std::uint32_t seed : {StandardSeed, 504958469u}) {
    const WaveOutcome outcome = PlayWave(strategy, seed, g);  // throws for a refused booking
    Check(outcome.Record.Points >= 0 && outcome.Record.Rounds >= 1, "a wave without an end");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veloran::lab;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    Play(ParseStrategy(text));
  } catch (const StrategyError& e) {
    Refused(e);
  }
  try {
    const Family family = ParseFamily(text);
    const std::vector<Member> members =
        family.Combinations() <= 16 ? family.Members() : family.Sample(4, size);
    Check(!members.empty(), "a family without members parsed");
    for (const Member& m : members) {
      Check(family.Keeps(m.Values) && family.ValuesAt(m.Index) == m.Values,
            "a member the family does not hold");
      Play(m.Rules);
    }
  } catch (const StrategyError& e) {
    Refused(e);
  } catch (const FamilyError&) {
    // A where line that keeps too few members to sample.
  }
  return 0;
}
