/*
 * Climbs by random variation towards a strategy that scores high on random courses. A candidate is
 * a small plan of numbers that is varied, turned into a strategy, played on a run of courses and
 * reduced to a score. The climb moves to the best variant of a generation when that gains, and
 * sets off again near the best plan when it stalls. Distinct strategies are remembered by their
 * text, and the leaders among them go on to the later samples. One seeded generator makes the
 * random choices on the calling thread, so the order of its draws is part of the result.
 */
#include "lab/random_search.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <vector>

#include "lab/report_format.h"
#include "lab/sweep.h"

namespace veloran::lab {

namespace {

constexpr int kGeneration = 32;  // variants per generation, whatever the thread count
constexpr int kPatience = 12;    // generations without gain before a restart
constexpr int kMostBlocks = 10;  // first-round blocks: a block costs 100 points or more

// The policies a round may follow, by number; 0 orders nothing more.
std::vector<Item> PolicyItems(int policy) {
  Item item;
  if (policy == 0) return {};
  if (policy <= 2) {
    item.Kind = ItemKind::FollowAccepted;
    if (policy == 1) return {item};
    Item more;
    more.Kind = ItemKind::MostSharesPerPoint;
    return {item, more};
  }
  if (policy == 3) {
    item.Kind = ItemKind::MostSharesPerPoint;
    return {item};
  }
  // Policies 4 to 11 order the cheapest 1 to 8, and 12 to 19 repeat those counts with AcceptedOnly
  // set. Policy 14, for example, gives 1 + 10 % 8 = 3.
  item.Kind = ItemKind::Cheapest;
  item.Count = 1 + (policy - 4) % 8;
  item.AcceptedOnly = policy >= 12;
  return {item};
}
// Must match the numbering in PolicyItems: four single policies, 0 to 3, then two groups of eight
// counts. Vary relies on the same bounds, 4 and 12.
constexpr int kPolicies = 20;

// The point the search moves through. The counts in First stay above zero, because Drop erases an
// enterprise whose last block goes, so an entry can be turned straight into an order.
struct Plan {
  std::map<int, int> First;  // round 1: blocks by enterprise
  int FirstPolicy = 0;       // after round 1's orders
  int SecondPolicy = 0;      // round 2
  int LaterPolicy = 0;       // rounds 3 and later
  OnRefusal Refusal = OnRefusal::RoundDown;
};

Strategy ToStrategy(const Plan& plan) {
  Strategy s;
  s.Name = "best found on the random course";
  s.Refusal = plan.Refusal;
  Rule first{1, 1, {}};
  // The map yields the enterprises in ascending order, so equal plans give the same text however
  // their blocks were added.
  for (const auto& [enterprise, blocks] : plan.First) {
    Item order;
    order.Kind = ItemKind::Order;
    order.Enterprise = enterprise;
    order.Size = {AmountKind::Blocks, blocks};
    first.Items.push_back(order);
  }
  for (const Item& item : PolicyItems(plan.FirstPolicy)) first.Items.push_back(item);
  if (!first.Items.empty()) s.Rules.push_back(first);
  // A policy shared by round 2 and the later rounds becomes one rule. Otherwise a policy other
  // than 0 gets its own rule, and rounds with policy 0 get none.
  if (plan.SecondPolicy == plan.LaterPolicy && plan.SecondPolicy != 0) {
    s.Rules.push_back(Rule{2, kRoundLimit, PolicyItems(plan.SecondPolicy)});
  } else {
    if (plan.SecondPolicy != 0) s.Rules.push_back(Rule{2, 2, PolicyItems(plan.SecondPolicy)});
    if (plan.LaterPolicy != 0)
      s.Rules.push_back(Rule{3, kRoundLimit, PolicyItems(plan.LaterPolicy)});
  }
  // With no blocks and all policies 0 there would be no rule at all, so a single hold covers the
  // rounds.
  if (s.Rules.empty()) {
    Item hold;
    hold.Kind = ItemKind::Hold;
    s.Rules.push_back(Rule{1, kRoundLimit, {hold}});
  }
  return s;
}

// Higher is better: the objective, then the mean points to lead the search across a flat
// objective (a percentile or a share moves in steps).
struct Score {
  // The defaulted comparison goes through the fields in the order they are declared, so this one
  // must stay first: {50, 7300} beats {50, 7200}, but loses to {51, 6000}.
  double Objective = 0;
  double Mean = 0;
  friend auto operator<=>(const Score&, const Score&) = default;
};

class Varier {
 public:
  explicit Varier(std::uint64_t seed) : random_(seed) {}

  // Applies the changes one after another to a copy. Some leave the plan as it was, such as a
  // block more when there are ten already, so a variant can equal its source.
  Plan Vary(const Plan& from, int changes) {
    Plan p = from;
    for (int c = 0; c < changes; ++c) {
      int blocks = 0;
      // Counted afresh for each change, since the one before may have added or dropped a block.
      for (const auto& [s, b] : p.First) blocks += b;
      switch (Pick(8)) {
        case 0:  // a block more
          if (blocks < kMostBlocks) ++p.First[1 + Pick(EnterpriseCount)];
          break;
        case 1:  // a block less
          if (!p.First.empty()) Drop(p, Any(p));
          break;
        case 2:  // a block moved
          // A move keeps the total, so it needs no check against kMostBlocks. The block may land
          // where it came from.
          if (!p.First.empty()) {
            Drop(p, Any(p));
            ++p.First[1 + Pick(EnterpriseCount)];
          }
          break;
        case 3:
          p.FirstPolicy = Pick(kPolicies);
          break;
        case 4:
          p.SecondPolicy = Pick(kPolicies);
          break;
        case 5:
          p.LaterPolicy = Pick(kPolicies);
          break;
        case 6:
          // Draws the values 0 to 2; a choice numbered higher in the enum would not be tried.
          p.Refusal = static_cast<OnRefusal>(Pick(3));
          break;
        default: {  // one more or one fewer of the cheapest
          int& policy = Pick(2) == 0 ? p.SecondPolicy : p.LaterPolicy;
          if (policy >= 4) {
            // The step stays within its group of eight: 12 can become 13 but not 11, which would
            // silently clear AcceptedOnly. At either end the clamp turns a step outwards into no
            // change.
            const int base = policy >= 12 ? 12 : 4;
            policy = base + std::clamp(policy - base + (Pick(2) == 0 ? -1 : 1), 0, 7);
          }
          break;
        }
      }
    }
    return p;
  }

 private:
  // Gives 0 to n - 1, and n must be above zero. The standard fixes the output of mt19937_64 but
  // not that of its distributions, so the plain remainder repeats with any library.
  int Pick(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
  // Picks evenly among the enterprises that have blocks, whatever their counts. First must not be
  // empty, or Pick would divide by zero.
  int Any(const Plan& p) {
    auto it = p.First.begin();
    std::advance(it, Pick(static_cast<int>(p.First.size())));
    return it->first;
  }
  // The enterprise must have a block: for a missing one the subscript would insert 0 and leave -1
  // behind.
  static void Drop(Plan& p, int enterprise) {
    if (--p.First[enterprise] == 0) p.First.erase(enterprise);
  }

  std::mt19937_64 random_;
};

// The figures of each strategy on a run of the seed's order of the day, or on every clock
// time; nothing when stopped.
std::optional<std::vector<Summary>> Play(const std::vector<Strategy>& strategies,
                                         const RandomSearchOptions& options, CourseRange range,
                                         bool everyClock = false) {
  SweepOptions sweep;
  sweep.Threads = options.Threads;
  sweep.Stop = options.Stop;
  // Each call with the same seed gets the same order of the day, so ranges that do not overlap
  // pick different places in it.
  const CourseSet courses = everyClock ? EveryClock() : RandomCourses(kClockTimes, options.Seed);
  if (!everyClock) sweep.Courses = range;
  SweepResult result = RunSweep(strategies, courses, sweep);
  // A sweep cut short is dropped whole, so callers compare figures of completed sweeps.
  if (result.Interrupted) return std::nullopt;
  const std::optional<std::int32_t> above = ObjectiveThreshold(options.Goal);
  std::vector<Summary> figures;
  for (StrategyTally& t : result.Tally.Strategies) {
    // Figures over every clock time are exact and not an estimate, so they are not summarised as a
    // sample.
    figures.push_back(Summarise(std::move(t), !everyClock, above));
  }
  return figures;
}

Score ScoreOf(const Summary& s, const Objective& goal) {
  return {ObjectiveFigure(s, goal).Value, s.MeanPoints.Value};
}

}  // namespace

RandomSearchResult SearchRandomCourse(
    const RandomSearchOptions& options,
    const std::function<void(const RandomSearchResult&)>& progress) {
  RandomSearchResult result;
  // A range ends where the next begins. With the default sizes the three are 0 to 2000, 2000 to
  // 22000 and 22000 to 122000, the end not included.
  const CourseRange searchRange{0, options.SearchCourses};
  const CourseRange selectRange{searchRange.End, searchRange.End + options.SelectCourses};
  const CourseRange heldOutRange{selectRange.End, selectRange.End + options.HeldOutCourses};

  Varier varier(options.Seed);
  Plan start;  // three blocks, then follow what was accepted and put the rest where it buys most
  start.First = {{1, 1}, {4, 1}, {11, 1}};
  start.SecondPolicy = start.LaterPolicy = 2;

  // The finalists: the best distinct strategies seen, by their search score, the first found
  // ahead of an equal later one.
  struct Candidate {
    Score Value;
    std::uint64_t Found = 0;
    Plan Genes;
    Summary Figures;
  };
  std::map<std::string, Candidate> seen;
  std::uint64_t found = 0;
  const auto consider = [&](const Plan& plan, Summary figures) {
    const std::string text = FormatStrategy(ToStrategy(plan));
    // The same strategy on the same courses would bring the same figures, so the first entry
    // stands and keeps its place in the order of finding.
    if (seen.count(text) != 0) return;
    // Braced initialisers are evaluated from left to right, so the score is read before the
    // figures are moved away. The order of Candidate's fields matters here.
    seen.emplace(text,
                 Candidate{ScoreOf(figures, options.Goal), found++, plan, std::move(figures)});
  };
  // The pointers stay valid while more candidates are added, because a std::map does not move its
  // elements. Found differs between candidates, which settles equal scores and makes the order
  // unique.
  const auto ranked = [&] {
    std::vector<const Candidate*> list;
    for (const auto& [text, c] : seen) list.push_back(&c);
    std::sort(list.begin(), list.end(), [](const Candidate* a, const Candidate* b) {
      return a->Value != b->Value ? a->Value > b->Value : a->Found < b->Found;
    });
    return list;
  };

  std::optional<std::vector<Summary>> first = Play({ToStrategy(start)}, options, searchRange);
  if (!first) {
    result.Stopped = true;
    result.Best = ToStrategy(start);
    return result;
  }
  result.Evaluations = options.SearchCourses;
  Score currentScore = ScoreOf((*first)[0], options.Goal);
  consider(start, std::move((*first)[0]));
  Plan current = start;
  Plan best = start;
  Score bestScore = currentScore;
  int stale = 0;
  // The clock starts after the first strategy was played, so that time does not count towards
  // Seconds.
  const auto started = std::chrono::steady_clock::now();
  for (;;) {
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // A wave limit is met by whole generations. With 2000 search courses a generation is 64000
    // waves, so a limit of 100000 goes from 2000 to 66000 and stops at 130000; a limit of 130000
    // stops at the same point.
    if (options.Evaluations != 0 ? result.Evaluations >= options.Evaluations
                                 : elapsed >= options.Seconds) {
      break;
    }
    // After a run of generations without a gain, the search goes on from a few random changes
    // of the best, whatever they score.
    const bool restart = stale >= kPatience;
    std::vector<Plan> variants;
    std::vector<Strategy> strategies;
    for (int i = 0; i < kGeneration; ++i) {
      // On a restart, variant 0 alone comes from the best plan, with four changes. The others
      // still vary the current plan, by one, two or three changes in turn.
      variants.push_back(restart && i == 0 ? varier.Vary(best, 4)
                                           : varier.Vary(current, 1 + i % 3));
      strategies.push_back(ToStrategy(variants.back()));
    }
    std::optional<std::vector<Summary>> figures = Play(strategies, options, searchRange);
    if (!figures) {
      result.Stopped = true;
      break;
    }
    result.Evaluations += kGeneration * options.SearchCourses;
    ++result.Generations;
    std::vector<Score> scores;
    for (const Summary& f : *figures) scores.push_back(ScoreOf(f, options.Goal));
    for (std::size_t i = 0; i < variants.size(); ++i) consider(variants[i], (*figures)[i]);
    // Variant 0 is taken even if it scores lower. This has to come before the comparison below,
    // which then measures a gain against the new, perhaps lower, score.
    if (restart) {
      current = variants[0];
      currentScore = scores[0];
      stale = 0;
    }
    const auto top =
        static_cast<std::size_t>(std::max_element(scores.begin(), scores.end()) - scores.begin());
    // An equal score is not a gain, so wandering on a level stretch still counts towards a
    // restart.
    if (scores[top] > currentScore) {
      current = variants[top];
      currentScore = scores[top];
      stale = 0;
    } else {
      ++stale;
    }
    // The current score can fall after a restart, so the best plan is kept apart and changes when
    // it is beaten.
    if (currentScore > bestScore) {
      best = current;
      bestScore = currentScore;
    }
    if (progress) {
      result.SearchFigure =
          ObjectiveText(ObjectiveFigure(ranked().front()->Figures, options.Goal), options.Goal);
      progress(result);
    }
  }

  std::vector<const Candidate*> finalists = ranked();
  // The start plan was considered before the loop, so there is a leader. It remains the winner if
  // the selection sample is not played to its end.
  const Candidate* winner = finalists.front();
  if (finalists.size() > options.Finalists) finalists.resize(options.Finalists);
  result.FinalistsPlayed = finalists.size();
  if (!result.Stopped) {
    std::vector<Strategy> strategies;
    for (const Candidate* c : finalists) strategies.push_back(ToStrategy(c->Genes));
    const std::optional<std::vector<Summary>> figures = Play(strategies, options, selectRange);
    if (figures) {
      std::size_t top = 0;
      for (std::size_t i = 1; i < finalists.size(); ++i) {
        // The comparison is strict, so of finalists equal on this sample the one ranked higher by
        // the search wins.
        if (ScoreOf((*figures)[i], options.Goal) > ScoreOf((*figures)[top], options.Goal)) top = i;
      }
      winner = finalists[top];
      result.OnSelection = ObjectiveFigure((*figures)[top], options.Goal);
      result.Selected = true;
    } else {
      result.Stopped = true;
    }
  }
  result.Best = ToStrategy(winner->Genes);
  result.OnSearch = ObjectiveFigure(winner->Figures, options.Goal);
  if (result.Selected) {
    const std::optional<std::vector<Summary>> figures =
        Play({result.Best}, options, heldOutRange, options.HeldOutEveryClock);
    if (figures) {
      result.OnHeldOut = ObjectiveFigure((*figures)[0], options.Goal);
      result.HeldOut = true;
    } else {
      result.Stopped = true;
    }
  }
  return result;
}

std::string DescribeRandomSearch(const RandomSearchResult& result,
                                 const RandomSearchOptions& options) {
  const Objective& goal = options.Goal;
  const auto courses = [&](std::uint64_t first, std::uint64_t count) {
    // The last course named is included: with the default sizes the selection sample reads
    // 2000-21999.
    return std::to_string(count) + " courses (" + std::to_string(first) + "-" +
           std::to_string(first + count - 1) + " of the random courses of seed " +
           std::to_string(options.Seed) + ")";
  };
  std::string text =
      "# the strongest strategy found on the random course for " + ObjectiveName(goal) + "\n";
  text += "# search sample, " + courses(0, options.SearchCourses) + ": " +
          ObjectiveText(result.OnSearch, goal) + "\n";
  if (result.Selected) {
    text += "# selection sample, " + courses(options.SearchCourses, options.SelectCourses) +
            ", the best of " + std::to_string(result.FinalistsPlayed) +
            " finalists there: " + ObjectiveText(result.OnSelection, goal) + "\n";
  }
  if (result.HeldOut) {
    text +=
        options.HeldOutEveryClock
            ? "# every clock time of the day, exact: " + ObjectiveText(result.OnHeldOut, goal) +
                  "\n"
            : "# held-out sample, " +
                  courses(options.SearchCourses + options.SelectCourses, options.HeldOutCourses) +
                  ": " + ObjectiveText(result.OnHeldOut, goal) + "\n";
  }
  if (result.Stopped) {
    text += std::string("# stopped by Ctrl+C: the best so far") +
            (result.Selected ? "" : " on the search sample, not checked on the others") + "\n";
  }
  text += "# searched: " + std::to_string(result.Evaluations) + " waves in " +
          std::to_string(result.Generations) + " generations, seed " +
          std::to_string(options.Seed) + " (--evaluations " + std::to_string(result.Evaluations) +
          " repeats it)\n";
  return text;
}

}  // namespace veloran::lab
