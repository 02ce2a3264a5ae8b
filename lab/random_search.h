// A search for a strong strategy on the random course. Only the language's policies can follow
// a course they do not know, so the candidates are strategies in the language: first-round
// orders, a policy for round 2 and one for the rounds after, and what a refused order becomes.
// Each is scored on one sample of courses; the best few are played on a second sample, which
// picks the winner; and the winner's figure is told on a third, held-out sample (or on every
// clock time), beside its figure on the first, so that the optimism of the search shows. The
// three samples are disjoint runs of one seed's order of the day.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "lab/courses.h"
#include "lab/objective.h"
#include "lab/stats.h"
#include "lab/strategy.h"

namespace veloran::lab {

struct RandomSearchOptions {
  Objective Goal;
  double Seconds = 10;            // stop the search after this long (checked between generations)
  std::uint64_t Evaluations = 0;  // or after this many waves of the search, when not 0
  std::uint64_t Seed = 1;         // the search's random choices and its samples
  unsigned Threads = 0;
  const std::atomic<bool>* Stop = nullptr;  // ends the search with the best so far
  std::uint64_t SearchCourses = 2000;
  std::uint64_t SelectCourses = 20000;
  std::uint64_t HeldOutCourses = 100000;
  bool HeldOutEveryClock = false;  // tell the winner's figure on every clock time instead
  std::size_t Finalists = 8;
};

struct RandomSearchResult {
  Strategy Best;
  Figure OnSearch;                // the winner's figure on the search sample
  Figure OnSelection;             // and on the selection sample
  Figure OnHeldOut;               // and on the held-out one (or every clock time)
  std::string SearchFigure;       // the best search figure so far, as text, for progress
  std::uint64_t Evaluations = 0;  // waves of the search
  std::uint64_t Generations = 0;
  std::size_t FinalistsPlayed = 0;
  bool Selected = false;  // the selection sample was played
  bool HeldOut = false;   // the held-out sample was played
  bool Stopped = false;   // by Stop; the later samples are then left out
};

// Reproducible: the same options give the same result for any thread count; a search stopped by
// the clock is repeated exactly with Evaluations set to the count it reports.
RandomSearchResult SearchRandomCourse(
    const RandomSearchOptions& options,
    const std::function<void(const RandomSearchResult&)>& progress = {});

// The comment lines that go above the winner: its figures on the three samples and how it was
// found.
std::string DescribeRandomSearch(const RandomSearchResult& result,
                                 const RandomSearchOptions& options);

}  // namespace veloran::lab
