// A family's members played on the same courses, ranked by an objective, with the members the
// courses cannot tell from the first marked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lab/family.h"
#include "lab/objective.h"
#include "lab/stats.h"

namespace veloran::lab {

struct RankedMember {
  Member Of;
  Summary Figures;       // without the distribution
  Figure Score;          // the objective's figure
  std::size_t Rank = 0;  // 1 for the first
  // Not told from the first: its 95 % interval overlaps the first's, or, over figures that are
  // exact, it has the very same figure. The first itself is not marked.
  bool Tied = false;
};

// What was played of the family.
struct FamilyRun {
  std::string Name;  // the family's, "$NAME" where a value stands
  std::vector<Parameter> Parameters;
  std::uint64_t Combinations = 1;
  bool Conditions = false;
  std::optional<std::uint64_t> Sample;  // the members asked for, when drawn at random
  std::uint64_t SampleSeed = 0;
  Objective Goal;
  std::size_t Top = 20;  // rows of the ranking printed (every member in JSON and CSV)
};

// The members in the order given, each with the figures of its tally (`sample` when its
// courses are a random sample of the day), ranked by the objective, the highest first, members
// of equal figures in the order given.
std::vector<RankedMember> RankMembers(std::vector<Member> members,
                                      std::vector<StrategyTally> tallies, bool sample,
                                      const Objective& goal);

// The members in the order of their ranks.
std::vector<const RankedMember*> ByRank(const std::vector<RankedMember>& members);

// "1..8", "100..900 step 100" or "1, 2, 5": a parameter's values as a vary line could say them.
std::string ValuesText(const std::vector<int>& values);

}  // namespace veloran::lab
