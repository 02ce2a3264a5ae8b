// How the search works:
//
// 1. The wave without orders is played once. Its prices and acceptances give a linear model: a
//    block of enterprise s bought in round r is worth BlockShares x the last price of s at the
//    end, if the round accepts it. A bounded knapsack over the 1000 points (in units of 100,
//    each enterprise and round limited to the blocks that keep its demand below its shares
//    left) gives the best strategy of that model, exactly, and its value, LinearBound.
// 2. That strategy is played for real and improved by local search: each generation makes a
//    fixed number of variants of the best strategy so far (a block added, removed, moved to
//    another enterprise or round) with the search's own seeded generator, plays them all, in
//    parallel, and keeps the best (the first of equals). After a run of generations without
//    a gain it starts again from a few random changes of the best.
//
// The player's own orders move the course only a little (1000 points against a pool of tens of
// millions), so LinearBound estimates the best value well; it is not a proof, since an order
// can tip an enterprise into refusal or shift its later prices.
#include "lab/search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "core/random.h"
#include "lab/engine.h"
#include "lab/sweep.h"
#include "market/real6_in_double.h"

namespace veloran::lab {

namespace {

constexpr int kGeneration = 512;  // variants per generation, whatever the thread count
constexpr int kPatience = 40;     // generations without gain before a restart
constexpr int kUnits = 10;        // 1000 points in blocks of 100

struct Order {
  int Round = 1;
  int Enterprise = 1;
  int Blocks = 1;
  friend auto operator<=>(const Order&, const Order&) = default;
};
using Genome = std::vector<Order>;

void Normalise(Genome& g) {
  std::sort(g.begin(), g.end());
  Genome merged;
  for (const Order& o : g) {
    if (o.Blocks <= 0) continue;
    if (!merged.empty() && merged.back().Round == o.Round &&
        merged.back().Enterprise == o.Enterprise) {
      merged.back().Blocks += o.Blocks;
    } else {
      merged.push_back(o);
    }
  }
  g = std::move(merged);
}

Strategy ToStrategy(const Genome& genome) {
  Strategy s;
  s.Refusal = OnRefusal::Skip;
  for (const Order& o : genome) {
    if (s.Rules.empty() || s.Rules.back().First != o.Round)
      s.Rules.push_back(Rule{o.Round, o.Round, {}});
    Item item;
    item.Kind = ItemKind::Order;
    item.Enterprise = o.Enterprise;
    item.Size = {AmountKind::Blocks, o.Blocks};
    s.Rules.back().Items.push_back(item);
  }
  return s;
}

// What the wave without orders shows of each round, for the linear model.
struct Baseline : WaveObserver {
  struct RoundView {
    PerEnterprise<int> BlockPoints{};
    PerEnterprise<int> BlockShares{};
    PerEnterprise<int> SharesLeft{};
    PerEnterprise<int> Demand{};
    PerEnterprise<bool> Accepted{};
  };
  std::vector<RoundView> Rounds;
  void SheetClosed(const GameState& g) override {
    RoundView v;
    for (int s = 1; s <= EnterpriseCount; ++s) {
      v.BlockPoints[s] = TruncToInt(g.BlockPoints[s]);
      v.BlockShares[s] = TruncToInt(g.BlockShares[s]);
      v.SharesLeft[s] = TruncToInt(g.SharesLeft[s]);
    }
    Rounds.push_back(v);
  }
  void RoundCleared(const GameState& g) override {
    for (int s = 1; s <= EnterpriseCount; ++s) {
      Rounds.back().Demand[s] = TruncToInt(g.DemandShares[s]);
      Rounds.back().Accepted[s] = !g.Refused[s];
    }
  }
};

// The best strategy of the linear model, by a bounded knapsack over blocks of 100 points.
Genome LinearBest(std::int32_t& bound) {
  Baseline base;
  GameState g;
  PlayWave(Strategy{}, StandardSeed, g, &base);
  struct Choice {
    int Round;
    int Enterprise;
    int Units;
    double Value;
  };
  std::vector<Choice> choices;  // one entry per block that may be bought
  for (std::size_t r = 0; r < base.Rounds.size(); ++r) {
    const auto& v = base.Rounds[r];
    for (int s = 1; s <= EnterpriseCount; ++s) {
      if (!v.Accepted[s] || v.BlockPoints[s] > 100 * kUnits) continue;
      const double perBlock = v.BlockShares[s] * ToDouble(g.LastSalePrice[s]);
      for (int b = 1; b * v.BlockPoints[s] <= 100 * kUnits; ++b) {
        if (v.Demand[s] + b * v.BlockShares[s] >= v.SharesLeft[s]) break;
        choices.push_back({static_cast<int>(r) + 1, s, v.BlockPoints[s] / 100, perBlock});
      }
    }
  }
  // 0/1 knapsack over the single blocks; best[u] and the choices that give it.
  std::vector<double> best(kUnits + 1, 0.0);
  std::vector<std::vector<bool>> take(choices.size(), std::vector<bool>(kUnits + 1, false));
  for (std::size_t i = 0; i < choices.size(); ++i) {
    for (int u = kUnits; u >= choices[i].Units; --u) {
      const double with = best[static_cast<std::size_t>(u - choices[i].Units)] + choices[i].Value;
      if (with > best[static_cast<std::size_t>(u)]) {
        best[static_cast<std::size_t>(u)] = with;
        take[i][static_cast<std::size_t>(u)] = true;
      }
    }
  }
  Genome genome;
  int u = kUnits;
  for (std::size_t i = choices.size(); i-- > 0;) {
    if (take[i][static_cast<std::size_t>(u)]) {
      genome.push_back({choices[i].Round, choices[i].Enterprise, 1});
      u -= choices[i].Units;
    }
  }
  Normalise(genome);
  bound = static_cast<std::int32_t>(best[kUnits]);
  return genome;
}

class Searcher {
 public:
  Searcher(const SearchOptions& options, int rounds)
      : options_(options), rounds_(rounds), random_(options.Seed) {}

  std::int32_t Score(const Genome& genome, double* crowns = nullptr) const {
    GameState g;
    const WaveOutcome outcome = PlayWave(ToStrategy(genome), StandardSeed, g);
    if (crowns != nullptr) *crowns = outcome.Record.Crowns;
    return outcome.Record.Points;
  }

  Genome Vary(const Genome& from, int changes) {
    Genome g = from;
    for (int c = 0; c < changes; ++c) {
      const int kind = Pick(g.empty() ? 1 : 5);
      if (kind == 0 || g.empty()) {  // a block more, anywhere
        g.push_back({1 + Pick(rounds_), 1 + Pick(EnterpriseCount), 1});
        continue;
      }
      Order& o = g[static_cast<std::size_t>(Pick(static_cast<int>(g.size())))];
      switch (kind) {
        case 1:
          o.Blocks -= 1;
          break;
        case 2:  // a block moved elsewhere
          o.Blocks -= 1;
          g.push_back({1 + Pick(rounds_), 1 + Pick(EnterpriseCount), 1});
          break;
        case 3:
          o.Round = std::clamp(o.Round + (Pick(2) == 0 ? -1 : 1), 1, rounds_);
          break;
        default:
          o.Enterprise = 1 + Pick(EnterpriseCount);
          break;
      }
    }
    Normalise(g);
    return g;
  }

  std::vector<std::int32_t> ScoreAll(const std::vector<Genome>& genomes) const {
    std::vector<std::int32_t> scores(genomes.size());
    std::atomic<std::size_t> next{0};
    const unsigned threads = options_.Threads == 0 ? DefaultThreads() : options_.Threads;
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
      pool.emplace_back([&] {
        for (std::size_t i; (i = next.fetch_add(1)) < genomes.size();)
          scores[i] = Score(genomes[i]);
      });
    }
    for (std::thread& t : pool) t.join();
    return scores;
  }

 private:
  int Pick(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }

  const SearchOptions& options_;
  int rounds_;
  std::mt19937_64 random_;
};

}  // namespace

SearchResult SearchBest(const SearchOptions& options,
                        const std::function<void(const SearchResult&)>& progress) {
  SearchResult result;
  Genome best = LinearBest(result.LinearBound);
  GameState probe;
  const int rounds = PlayWave(Strategy{}, StandardSeed, probe).Record.Rounds;
  Searcher searcher(options, rounds);
  std::int32_t bestScore = searcher.Score(best);
  result.Start = bestScore;
  result.Evaluations = 1;
  Genome current = best;
  std::int32_t currentScore = bestScore;
  int stale = 0;
  const auto started = std::chrono::steady_clock::now();
  for (;;) {
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (options.Evaluations != 0 ? result.Evaluations >= options.Evaluations
                                 : elapsed >= options.Seconds) {
      break;
    }
    if (options.Stop != nullptr && options.Stop->load()) {
      result.Stopped = true;
      break;
    }
    std::vector<Genome> variants;
    variants.reserve(kGeneration);
    for (int i = 0; i < kGeneration; ++i) variants.push_back(searcher.Vary(current, 1 + i % 3));
    const std::vector<std::int32_t> scores = searcher.ScoreAll(variants);
    result.Evaluations += kGeneration;
    ++result.Generations;
    const auto top =
        static_cast<std::size_t>(std::max_element(scores.begin(), scores.end()) - scores.begin());
    if (scores[top] > currentScore) {
      current = variants[top];
      currentScore = scores[top];
      stale = 0;
    } else if (++stale >= kPatience) {
      current = searcher.Vary(best, 4);
      currentScore = searcher.Score(current);
      ++result.Evaluations;
      stale = 0;
    }
    if (currentScore > bestScore) {
      best = current;
      bestScore = currentScore;
    }
    if (progress) {
      result.Points = bestScore;
      progress(result);
    }
  }

  // The strategy as it is printed: the blocks booked, written as the points they cost.
  struct Bookings : WaveObserver {
    std::vector<Rule> Rules;
    void OrderBooked(const GameState& g, int s, std::uint16_t points) override {
      if (Rules.empty() || Rules.back().First != g.RoundNumber) {
        Rules.push_back(Rule{g.RoundNumber, g.RoundNumber, {}});
      }
      Item item;
      item.Kind = ItemKind::Order;
      item.Enterprise = s;
      item.Size = {AmountKind::Points, points};
      Rules.back().Items.push_back(item);
    }
  } bookings;
  GameState g;
  PlayWave(ToStrategy(best), StandardSeed, g, &bookings);
  result.Best.Name = "best found on the standard course";
  result.Best.Refusal = OnRefusal::Skip;
  result.Best.Rules = bookings.Rules;
  const WaveOutcome check = PlayWave(result.Best, StandardSeed, g);
  result.Points = check.Record.Points;
  result.Crowns = check.Record.Crowns;
  return result;
}

}  // namespace veloran::lab
