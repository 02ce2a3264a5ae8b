#include "lab/engine.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/random.h"
#include "lab/strategy.h"
#include "lab/sweep.h"

namespace veloran::lab {
namespace {

using Orders = std::map<int, int>;  // enterprise -> points, as the sheet closed

struct SheetRecorder : WaveObserver {
  std::vector<Orders> Rounds;
  std::vector<PerEnterprise<bool>> RefusedBefore;  // the outcome shown on each round's sheet
  PerEnterprise<bool> lastRefused{};
  void SheetClosed(const GameState& g) override {
    Orders orders;
    for (int s = 1; s <= EnterpriseCount; ++s) {
      if (!g.OrderPoints[s].IsZero()) orders[s] = TruncToInt(g.OrderPoints[s]);
    }
    Rounds.push_back(orders);
    RefusedBefore.push_back(lastRefused);
  }
  void RoundCleared(const GameState& g) override { lastRefused = g.Refused; }
};

SheetRecorder Play(const std::string& text, std::uint32_t seed = StandardSeed) {
  SheetRecorder recorder;
  GameState g;
  PlayWave(ParseStrategy(text), seed, g, &recorder);
  return recorder;
}

// Round 1 of the standard course: every enterprise at 23 shares for 300 points, 1000 points.
TEST(LabEngine, FirstRoundOrdersOfTheStandardCourse) {
  struct Case {
    const char* strategy;
    Orders expected;
  };
  const Case cases[] = {
      {"round 1: Banka 700", {{1, 600}}},
      {"on-refusal: skip\nround 1: Banka 700", {}},
      {"on-refusal: all-left\nround 1: Banka 700", {{1, 900}}},
      {"round 1: Banka 200", {}},
      {"round 1: 10 9999", {{10, 900}}},
      {"round 1: Banka 600, Pivovar 600", {{1, 600}, {11, 300}}},
      {"on-refusal: skip\nround 1: Banka 600, Pivovar 600", {{1, 600}}},
      {"on-refusal: all-left\nround 1: Banka 600, Pivovar 600", {{1, 600}, {11, 300}}},
      {"round 1: Banka 2 blocks, Banka 1 block", {{1, 900}}},
      // A second order for an enterprise is typed as the total, in place of the first entry.
      {"round 1: Banka 200, Banka 100", {{1, 300}}},
      {"round 1: Banka 700, Banka 200", {{1, 900}}},
      {"on-refusal: skip\nround 1: Banka 200, Banka 400", {{1, 600}}},
      {"round 1: Banka 600, Pivovar 300, Banka 300", {{1, 600}, {11, 300}}},
      {"round 1: Banka 300\nthen: most-shares-per-point\nround 1: Banka 100", {{1, 900}}},
      {"on-refusal: skip\nround 1: Banka 4 blocks", {}},
      {"round 1: Banka 50%", {{1, 300}}},
      {"round 1: Banka all, Pivovar all", {{1, 900}}},
      {"round 1: cheapest 3", {{1, 300}, {2, 300}, {3, 300}}},
      {"round 1: cheapest 2", {{1, 600}, {2, 300}}},
      {"round 1: most-shares-per-point", {{1, 900}}},
      {"round 1: Pivovar 300\nthen: most-shares-per-point", {{1, 600}, {11, 300}}},
      {"hold until round 2\nevery round: Banka 300", {}},
      {"round 1: Banka 300, hold", {}},
      {"round 2: Banka 300", {}},
  };
  for (const Case& c : cases) {
    const SheetRecorder r = Play(c.strategy);
    ASSERT_FALSE(r.Rounds.empty());
    EXPECT_EQ(r.Rounds[0], c.expected) << c.strategy;
  }
}

TEST(LabEngine, FollowAcceptedRepeatsOnlyWhatWasAccepted) {
  // On the standard course Banka is refused in round 1 and Automobilka accepted; in round 2
  // Automobilka's block is 2 shares for 300 points.
  const SheetRecorder r = Play("round 1: Automobilka 300, Banka 300\nround 2+: follow-accepted");
  ASSERT_GE(r.Rounds.size(), 3u);
  EXPECT_EQ(r.Rounds[1], (Orders{{4, 300}}));
  // Accepted again in round 2, so repeated; at round 3's block of 200 points, rounded down.
  EXPECT_EQ(r.Rounds[2], (Orders{{4, 200}}));
}

TEST(LabEngine, CheapestAcceptedLeavesOutLastRoundsRefusals) {
  int refusedPicks = 0;
  const CourseSet courses = RandomCourses(200, 7);
  for (std::uint64_t k = 0; k < courses.Count; ++k) {
    const std::uint32_t seed = CourseSeed(courses, k);
    const SheetRecorder plain = Play("round 2: cheapest 1", seed);
    const SheetRecorder filtered = Play("round 2: cheapest 1 accepted", seed);
    ASSERT_EQ(plain.Rounds[1].size(), 1u);
    ASSERT_EQ(filtered.Rounds[1].size(), 1u);
    EXPECT_FALSE(filtered.RefusedBefore[1][filtered.Rounds[1].begin()->first]) << seed;
    if (plain.RefusedBefore[1][plain.Rounds[1].begin()->first]) ++refusedPicks;
  }
  EXPECT_GT(refusedPicks, 0) << "the sample never tells the two policies apart";
}

TEST(LabEngine, TheOutcomeOfAWave) {
  GameState g;
  const WaveOutcome out =
      PlayWave(ParseStrategy("round 1: Banka 300, Automobilka 300\nround 2: Automobilka 300"),
               StandardSeed, g);
  // 23 + 2 shares of Automobilka at a last price of 300 points, valued at 75.32 Kcs a point.
  EXPECT_EQ(out.Record.Points, 7500);
  EXPECT_NEAR(out.Record.Crowns, 7500 * 75.3204, 1.0);
  EXPECT_EQ(out.Record.Rounds, 5);
  EXPECT_EQ(out.Record.End, 1);
  EXPECT_EQ(out.Tally[0].Placed, 2u);
  EXPECT_EQ(out.Tally[0].Accepted, 1u);
  EXPECT_EQ(out.Tally[1].Placed, 1u);
  EXPECT_EQ(out.Tally[1].Accepted, 1u);
  EXPECT_EQ(out.Tally[2].Placed, 0u);
  EXPECT_EQ(g.RemainingPoints, FromInt(400));
}

// Another source of orders, as a program outside the language would write one: it sees the
// sheet and enters points, and the sheet books them as the game does.
struct ThreeBanksThenFollow : OrderSource {
  std::vector<OrderRefusal> Verdicts;
  void PlaceOrders(OrderSheet& sheet) override {
    if (sheet.Round() == 1) {
      Verdicts.push_back(sheet.Enter(1, 250));   // not a whole number of blocks
      Verdicts.push_back(sheet.Enter(1, 2000));  // more than the points left
      Verdicts.push_back(sheet.Enter(1, 300));
      Verdicts.push_back(sheet.Enter(4, 600));
      Verdicts.push_back(sheet.Enter(4, 300));  // a second entry replaces the first
      return;
    }
    for (int s = 1; s <= EnterpriseCount; ++s) {
      if (sheet.LastOrder(s) == 0 || sheet.State().Refused[s]) continue;
      const int points =
          std::min(sheet.LastOrder(s), sheet.PointsLeft()) / sheet.Block(s) * sheet.Block(s);
      if (points > 0) sheet.Enter(s, points);
    }
  }
};

TEST(LabEngine, AnySourceOfOrdersBooksAsTheLanguageDoes) {
  ThreeBanksThenFollow source;
  SheetRecorder own;
  GameState g;
  const WaveOutcome outcome = PlayWave(source, StandardSeed, g, &own);
  EXPECT_EQ(source.Verdicts,
            (std::vector<OrderRefusal>{OrderRefusal::NotBlockMultiple,
                                       OrderRefusal::NotEnoughPoints, OrderRefusal::Accepted,
                                       OrderRefusal::Accepted, OrderRefusal::Accepted}));
  const SheetRecorder language =
      Play("round 1: Banka 300, Automobilka 300\nround 2+: follow-accepted");
  EXPECT_EQ(own.Rounds, language.Rounds);
  GameState h;
  EXPECT_EQ(
      outcome.Record.Points,
      PlayWave(ParseStrategy("round 1: Banka 300, Automobilka 300\nround 2+: follow-accepted"),
               StandardSeed, h)
          .Record.Points);
  EXPECT_TRUE(g == h);
}

}  // namespace
}  // namespace veloran::lab
