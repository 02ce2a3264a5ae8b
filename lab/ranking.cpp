/*
 * Summarises the tally of each member, scores it by the objective and records its rank and whether
 * it ties with the first, while the members stay in the order given. ByRank turns the recorded
 * ranks back into a list, and ValuesText shortens evenly spaced values to a range.
 */
#include "lab/ranking.h"

#include <algorithm>

namespace veloran::lab {

std::vector<RankedMember> RankMembers(std::vector<Member> members,
                                      std::vector<StrategyTally> tallies, bool sample,
                                      const Objective& goal) {
  std::vector<RankedMember> out;
  out.reserve(members.size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    RankedMember m;
    m.Of = std::move(members[i]);
    m.Figures = Summarise(std::move(tallies[i]), sample, ObjectiveThreshold(goal));
    // The score does not need the distribution, so a large family does not keep one per member.
    m.Figures.Values.clear();
    m.Score = ObjectiveFigure(m.Figures, goal);
    out.push_back(std::move(m));
  }
  std::vector<std::size_t> order(out.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts positions and not members; being stable, it leaves equal scores in the order given.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return out[a].Score.Value > out[b].Score.Value;
  });
  for (std::size_t r = 0; r < order.size(); ++r) {
    RankedMember& m = out[order[r]];
    m.Rank = r + 1;
    if (r == 0) continue;
    const Figure& first = out[order[0]].Score;
    // If the first has the range 7010-7550, a member with 6900-7020 is tied, since 7020 reaches
    // 7010.
    m.Tied = m.Score.Range && first.Range ? m.Score.Range->High >= first.Range->Low
                                          : m.Score.Value == first.Value;
  }
  return out;
}

std::vector<const RankedMember*> ByRank(const std::vector<RankedMember>& members) {
  std::vector<const RankedMember*> order(members.size());
  // Relies on the ranks being 1 to the size without gaps. The pointers refer into the caller's
  // vector, which must outlive them.
  for (const RankedMember& m : members) order[m.Rank - 1] = &m;
  return order;
}

std::string ValuesText(const std::vector<int>& values) {
  const auto list = [&] {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
      out += (i == 0 ? "" : ", ") + std::to_string(values[i]);
    }
    return out;
  };
  if (values.size() < 3) return list();
  const int step = values[1] - values[0];
  for (std::size_t i = 1; i < values.size(); ++i) {
    // 100, 200, 300 becomes "100..300 step 100"; one uneven, zero or falling step lists all the
    // values.
    if (values[i] - values[i - 1] != step || step <= 0) return list();
  }
  return std::to_string(values.front()) + ".." + std::to_string(values.back()) +
         (step == 1 ? "" : " step " + std::to_string(step));
}

}  // namespace veloran::lab
