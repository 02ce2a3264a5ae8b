// Plays many whole waves with random orders and prints one hash of every state they went
// through, so that two builds of the model can be shown to compute the same game:
//   veloran_wave_hash waves COUNT [THREADS]   waves 0..COUNT-1, each with its own seed
//   veloran_wave_hash clock [THREADS]         every seed the clock can give, 00:00:00.00 to
//                                             23:59:59.99 (8,640,000 waves)
// The output depends on nothing but the mode and COUNT: not on the thread count, nor on the
// order in which the threads finish.
#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <thread>
#include <vector>

#include "core/game_state.h"
#include "core/random.h"
#include "tests/support/random_waves.h"

namespace veloran {
namespace {

// No wave of the game comes near it; a wave that did would be a fault worth seeing.
constexpr int kRoundLimit = 255;

// The fields of each state are gathered into one buffer and hashed in one call: a call per
// field would cost more than the wave.
class StateHash {
 public:
  StateHash() : state_(XXH3_createState()) { XXH3_64bits_reset(state_); }
  ~StateHash() { XXH3_freeState(state_); }
  StateHash(const StateHash&) = delete;
  StateHash& operator=(const StateHash&) = delete;

  void Add(std::uint64_t v) { XXH3_64bits_update(state_, &v, sizeof v); }

  // Every field, one by one: the padding between them is no part of the state.
  void Add(const GameState& g, const Random& random) {
    fields_.clear();
    for (const auto* table :
         {&g.SharesLeft, &g.SharePrice, &g.BlockPoints, &g.BlockShares, &g.LastSalePrice,
          &g.OthersPoints, &g.Appeal, &g.DemandShares, &g.SharesSold, &g.PointsPaid,
          &g.PlayerShares, &g.PlayerPointsPaid, &g.OrderShares, &g.OrderPoints, &g.DemandRatio}) {
      for (int s = 1; s <= EnterpriseCount; ++s) fields_.push_back((*table)[s].Bits());
    }
    for (int s = 1; s <= EnterpriseCount; ++s) {
      for (const char c : g.TrendMark[s]) fields_.push_back(static_cast<std::uint64_t>(c));
      fields_.push_back(static_cast<std::uint64_t>(g.Refused[s]));
    }
    for (const Real6 x :
         {g.ParticipantCount, g.TotalPoints, g.TotalShares, g.PointValue, g.BasePrice, g.PointsLeft,
          g.RemainingPoints, g.RoundBudget, g.AppealSum, g.DemandSum, g.TotalSharesLeft}) {
      fields_.push_back(x.Bits());
    }
    fields_.push_back(g.RoundNumber);
    fields_.push_back(g.WaveEnd);
    fields_.push_back(g.EnteredPoints);
    fields_.push_back(random.RandomSeed);
    XXH3_64bits_update(state_, fields_.data(), fields_.size() * sizeof(std::uint64_t));
  }

  std::uint64_t Digest() const { return XXH3_64bits_digest(state_); }

 private:
  XXH3_state_t* state_;
  std::vector<std::uint64_t> fields_;
};

struct WaveResult {
  std::uint64_t Hash = 0;
  int Rounds = 0;
};

// One wave with random orders, hashed after the set-up and after every clearing.
WaveResult HashWave(std::uint32_t seed, std::uint32_t orderSeed) {
  StateHash hash;
  WaveResult result;
  result.Rounds =
      PlayRandomWave(seed, orderSeed, kRoundLimit,
                     [&](const GameState& g, const Random& random) { hash.Add(g, random); });
  result.Hash = hash.Digest();
  return result;
}

// Wave i of the seeded run: the standard seed first, then seeds spread over all 32 bits.
WaveResult SeededWave(std::uint32_t i) {
  return HashWave(StandardSeed + i * 2654435761u, i);
}

// Wave i of the clock run: the time of day i hundredths of a second after midnight.
WaveResult ClockWave(std::uint32_t i) {
  return HashWave(ClockSeed(i), i);
}

int Run(std::string_view mode, std::uint32_t count, unsigned threads) {
  WaveResult (*wave)(std::uint32_t) = mode == "clock" ? ClockWave : SeededWave;
  std::vector<WaveResult> results(count);
  std::atomic<std::uint32_t> next{0};
  constexpr std::uint32_t kChunk = 1024;
  const auto work = [&] {
    for (;;) {
      const std::uint32_t first = next.fetch_add(kChunk);
      if (first >= count) return;
      const std::uint32_t last = std::min(count, first + kChunk);
      for (std::uint32_t i = first; i < last; ++i) results[i] = wave(i);
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();

  StateHash all;
  std::uint64_t rounds = 0;
  int longest = 0;
  for (const WaveResult& r : results) {
    all.Add(r.Hash);
    rounds += static_cast<std::uint64_t>(r.Rounds);
    longest = std::max(longest, r.Rounds);
  }
  std::printf("%.*s: %" PRIu32 " waves, %" PRIu64 " rounds, longest %d, hash %016" PRIx64 "\n",
              static_cast<int>(mode.size()), mode.data(), count, rounds, longest, all.Digest());
  return longest < kRoundLimit ? 0 : 1;
}

bool ParseCount(const char* text, std::uint32_t& out) {
  const std::string_view s(text);
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), out);
  return error == std::errc() && end == s.data() + s.size() && out > 0;
}

}  // namespace
}  // namespace veloran

int main(int argc, char** argv) {
  using veloran::ParseCount;
  const std::string_view mode = argc > 1 ? argv[1] : "";
  std::uint32_t count = veloran::kClockTimes;
  std::uint32_t threads = std::max(1U, std::thread::hardware_concurrency());
  int next = 2;
  bool ok = mode == "clock" || (mode == "waves" && argc > 2 && ParseCount(argv[next++], count));
  if (ok && argc > next) ok = ParseCount(argv[next++], threads);
  if (!ok || argc > next) {
    std::fprintf(stderr, "usage: %s waves COUNT [THREADS] | clock [THREADS]\n", argv[0]);
    return 2;
  }
  return veloran::Run(mode, count, threads);
}
