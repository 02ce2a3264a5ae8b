/*
 * Checks that a sweep split into shards, written to files and merged gives the same figures as one
 * undivided sweep. The fixture plays each shard with PlayShard, reads the files back through
 * ShardReader and has the set checked before MergeShards joins it. The tests split by courses and
 * by family members, and cover Kcs ranges that fit as well as ranges that miss. A last test sends
 * a tally through WriteTally and ReadTally without any shard files.
 */
#include "lab/shard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "lab/family.h"
#include "lab/report.h"
#include "lab/stats.h"

namespace veloran::lab {
namespace {

std::vector<Strategy> Strategies() {
  return {ParseStrategy("round 1: Banka 300, Automobilka 300, Pivovar 300"),
          ParseStrategy("every round: cheapest 3 accepted"),
          ParseStrategy("round 1: Sklarny 50%\nround 2+: follow-accepted\nthen: "
                        "most-shares-per-point")};
}

// Puts the printed comparison and the JSON report into one string, so that comparing two sweeps by
// it covers the summaries, the pairs and the count of courses played. The threshold 2000 goes both
// to Summarise and to the run info, and the two must agree.
std::string Report(const SweepResult& sweep, const CourseSet& courses) {
  std::vector<Played> played;
  for (std::size_t i = 0; i < sweep.Tally.Strategies.size(); ++i) {
    played.push_back({"s" + std::to_string(i), "",
                      Summarise(sweep.Tally.Strategies[i], IsSample(courses, sweep.Played), 2000)});
  }
  const RunInfo run{courses, sweep.Played, sweep.Interrupted, 2000, {}};
  std::ostringstream out;
  PrintComparison(out, played, sweep.Tally.Pairs, run);
  JsonReport json(out, courses, false);
  json.Finish(played, sweep.Tally.Pairs, run);
  return out.str();
}

// Gives each test a temporary directory of its own for the shard files and removes it with them
// when the fixture is destroyed.
class LabShards : public testing::Test {
 protected:
  std::string File(const std::string& name) const { return (dir_ / name).string(); }

  // Plays every shard of the plan into its own file and reads them back, in the wrong order.
  std::vector<ShardReader> Shards(const std::vector<Strategy>& strategies, const CourseSet& courses,
                                  const SweepOptions& options, std::uint64_t shards,
                                  bool byMembers = false) {
    std::vector<ShardReader> readers;
    // Shards are numbered from 1, so counting down ends at 0 without the unsigned k wrapping. With
    // four shards the readers come out as 4, 3, 2, 1, and the merge may not rely on their order.
    for (std::uint64_t k = shards; k >= 1; --k) {
      const ShardPlan plan{k, shards, byMembers, File("part" + std::to_string(k))};
      ShardHeader header;
      header.Version = "test";
      header.Command = "compare";
      // An ASSERT would not compile here, as it returns without a value and this helper returns
      // the readers; a failed shard is reported and the loop goes on.
      EXPECT_TRUE(PlayShard(strategies, courses, options, plan, header));
      readers.emplace_back(plan.Path);
    }
    CheckShardSet(readers);
    return readers;
  }

 private:
  // The process id and the test's name keep test processes running side by side out of each
  // other's files. The name can be asked for here because the fixture is built while its test is
  // the current one.
  std::filesystem::path dir_ = [] {
    const auto d = std::filesystem::temp_directory_path() /
                   ("veloran_shards_" + std::to_string(::getpid()) + "_" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(d);
    return d;
  }();

 public:
  ~LabShards() override { std::filesystem::remove_all(dir_); }
};

// Shards keep the Kcs in the ranges the whole set's pilot chose; where a percentile falls
// outside them (here, in the second case, ranges that hold no wave's Kcs) the merge plays the
// strategy again, as the whole sweep does, and gives the very figures of one sweep of every
// course.
TEST_F(LabShards, MergedTheyAreTheWholeEvenWhereTheRangesMissed) {
  const CourseSet courses = EveryClock(30000);
  const std::string whole = Report(RunSweep(Strategies(), courses), courses);
  for (const bool missed : {false, true}) {
    SweepOptions options;
    // Far below the 30000 courses, so the shards keep ranges of Kcs instead of every value.
    options.KeepEveryKcs = 1000;
    options.PilotCourses = 6000;
    if (missed) {
      // One list for each of the three strategies, with one range for each percentile; the 3 has
      // to follow the number of strategies above.
      options.KcsRanges.emplace(3, std::vector<KcsRange>(kPercentiles.size(), {1, 2, 0}));
    }
    std::vector<std::size_t> replayed;
    const SweepResult merged =
        MergeShards(Strategies(), courses, options, Shards(Strategies(), courses, options, 4),
                    [&](std::size_t s) { replayed.push_back(s); });
    EXPECT_EQ(Report(merged, courses), whole) << missed;
    const std::vector<std::size_t> all = {0, 1, 2};
    // Ranges that fit need no replay at all; ranges that miss cost one replay for each strategy,
    // in the strategies' order.
    EXPECT_EQ(replayed, missed ? all : std::vector<std::size_t>());
  }
}

// A family's members split between shards, or the courses: either way the members' tallies of
// the whole.
TEST_F(LabShards, AFamilySplitByMembersOrCoursesMergesIntoTheWhole) {
  // Five values of N times two of R make ten members, which three shards cannot share equally.
  const std::vector<Member> members =
      ParseFamily("vary N in 1..5\nvary R in 1..2\nround $R+: cheapest $N\n").Members();
  std::vector<Strategy> strategies;
  for (const Member& m : members) strategies.push_back(m.Rules);
  const CourseSet courses = RandomCourses(3000, 4);
  SweepOptions options;
  options.Members = true;
  const SweepResult whole = RunSweep(strategies, courses, options);
  EXPECT_TRUE(whole.Tally.Pairs.empty());
  for (const bool byMembers : {false, true}) {
    const SweepResult merged = MergeShards(strategies, courses, options,
                                           Shards(strategies, courses, options, 3, byMembers));
    // Played counts courses, not waves, so it is the full count even when each shard plays only
    // some of the members.
    EXPECT_EQ(merged.Played, courses.Count);
    for (std::size_t s = 0; s < strategies.size(); ++s) {
      const Summary a = Summarise(whole.Tally.Strategies[s], true, 5000);
      const Summary b = Summarise(merged.Tally.Strategies[s], true, 5000);
      // The comparisons are exact, doubles included: splitting the work may not change even the
      // rounding of a mean or a deviation.
      EXPECT_EQ(a.Values, b.Values) << s;
      EXPECT_EQ(a.MeanCrowns.Value, b.MeanCrowns.Value) << s;
      EXPECT_EQ(a.SdCrowns, b.SdCrowns) << s;
      EXPECT_EQ(a.Best.Course, b.Best.Course) << s;
      EXPECT_EQ(a.Worst.Course, b.Worst.Course) << s;
      EXPECT_EQ(a.Orders[1].Accepted, b.Orders[1].Accepted) << s;
      EXPECT_EQ(a.Rounds, b.Rounds) << s;
    }
  }
}

// Every number of a tally comes back as it was written, the Kcs to the last bit.
TEST(LabShardTally, ReadsBackWhatItWrites) {
  SweepOptions options;
  // With 2000 courses against a limit of 500, the tally holds chosen ranges and counts below them,
  // so those parts of the format are written and read too.
  options.KeepEveryKcs = 500;
  options.PilotCourses = 400;
  const CourseSet courses = RandomCourses(2000, 3);
  const SweepResult sweep = RunSweep(Strategies(), courses, options);
  std::stringstream text;
  WriteTally(text, sweep.Tally);
  const SweepTally back = ReadTally(text);
  // The loop indexes three strategies in the tally read back, so a shorter one has to end the test
  // here.
  ASSERT_EQ(back.Strategies.size(), 3u);
  EXPECT_EQ(back.Pairs, sweep.Tally.Pairs);
  for (std::size_t s = 0; s < 3; ++s) {
    const StrategyTally& a = sweep.Tally.Strategies[s];
    const StrategyTally& b = back.Strategies[s];
    EXPECT_TRUE(a.KcsSum == b.KcsSum && a.KcsSquares == b.KcsSquares &&
                a.PointsSquares == b.PointsSquares);
    EXPECT_EQ(a.Values.Sorted(), b.Values.Sorted());
    EXPECT_EQ(a.Kcs.Ranges, b.Kcs.Ranges);
    EXPECT_EQ(a.Kcs.Kept, b.Kcs.Kept);
    EXPECT_EQ(a.Kcs.Below, b.Kcs.Below);
    EXPECT_EQ(a.Best.Crowns, b.Best.Crowns);
    EXPECT_EQ(a.Rounds, b.Rounds);
  }
}

}  // namespace
}  // namespace veloran::lab
