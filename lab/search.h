// A search for a strong strategy on the standard course, where only the player's orders change
// the course: fixed orders per round, scored by playing the wave.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "lab/strategy.h"

namespace veloran::lab {

struct SearchOptions {
  double Seconds = 10;                      // stop after this long (checked between generations)
  std::uint64_t Evaluations = 0;            // or after this many waves, when not 0
  std::uint64_t Seed = 1;                   // the search's own random choices
  unsigned Threads = 0;                     // 0: one per core
  const std::atomic<bool>* Stop = nullptr;  // setting it ends the search with the best so far
};

struct SearchResult {
  Strategy Best;
  std::int32_t Points = 0;
  double Crowns = 0;
  std::int32_t Start = 0;         // the value of the starting strategy
  std::int32_t LinearBound = 0;   // the best of the linear model (see search.cpp)
  std::uint64_t Evaluations = 0;  // waves played
  std::uint64_t Generations = 0;
  bool Stopped = false;  // by Stop
};

// Reproducible: the same options give the same result for any thread count; a run stopped by
// the clock is repeated exactly with Evaluations set to the count it reports.
SearchResult SearchBest(const SearchOptions& options,
                        const std::function<void(const SearchResult&)>& progress = {});

}  // namespace veloran::lab
