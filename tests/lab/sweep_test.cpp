/*
 * Checks the sweep that plays strategies over many courses, together with the summaries, rankings
 * and course sets around it. RunSweep hands each course's outcomes to the writers and adds them to
 * a tally, which Summarise turns into figures and the reports print. The tests hold those figures
 * against sums done by hand, against other thread counts and against sweeps split and merged. The
 * last ones check the course sets themselves: how a course number becomes a clock time and a seed,
 * and that samples never repeat a clock time.
 */
#include "lab/sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numeric>
#include <set>
#include <sstream>

#include "lab/family.h"
#include "lab/ranking.h"
#include "lab/report.h"
#include "lab/stats.h"

namespace veloran::lab {
namespace {

// Kept as text because the reports show the source beside the figures. Several tests below count
// on there being exactly three.
const char* const kStrategies[] = {
    "round 1: Banka 300, Automobilka 300, Pivovar 300",
    "every round: cheapest 3 accepted",
    "round 1: Sklarny 50%\nround 2+: follow-accepted\nthen: most-shares-per-point",
};

std::vector<Strategy> Strategies() {
  std::vector<Strategy> out;
  for (const char* text : kStrategies) out.push_back(ParseStrategy(text));
  return out;
}

// Every course's outcomes as the sweep hands them to a writer, to hold its figures against.
struct Collector : CourseWriter {
  void Format(std::string&, std::uint64_t k, const std::vector<WaveOutcome>& outcomes,
              const std::vector<std::vector<RoundRecord>>&) const override {
    // Format can be called from several of the sweep's threads, and inserting into a map from two
    // at once would corrupt it.
    const std::lock_guard lock(mutex);
    for (std::size_t s = 0; s < outcomes.size(); ++s) Seen[{k, s}] = outcomes[s].Record;
  }
  // Format leaves its text empty and stores the records itself, so there is nothing to write.
  void Write(const std::string&) override {}
  mutable std::mutex mutex;
  mutable std::map<std::pair<std::uint64_t, std::size_t>, WaveRecord> Seen;
};

struct Reports {
  std::string Text;
  std::string Json;
  std::string Csv;
};

// Runs one sweep with both writers attached and returns the three reports as strings, so that a
// caller can compare whole outputs.
Reports Sweep(const CourseSet& courses, unsigned threads, bool rounds) {
  const std::vector<Strategy> strategies = Strategies();
  std::ostringstream json;
  std::ostringstream csv;
  JsonReport jsonReport(json, courses, rounds);
  CsvReport csvReport(csv, courses, {"s0", "s1", "s2"}, rounds);
  SweepOptions options;
  options.Threads = threads;
  // The sweep gets plain pointers, so both reports and the streams beneath them have to live until
  // it is done.
  options.Writers = {&jsonReport, &csvReport};
  SweepResult sweep = RunSweep(strategies, courses, options);
  EXPECT_EQ(sweep.Played, courses.Count);
  EXPECT_FALSE(sweep.Interrupted);
  const RunInfo run{courses, sweep.Played, false, 3000, {"veloran-lab", "test"}};
  std::vector<Played> played;
  for (std::size_t i = 0; i < strategies.size(); ++i) {
    played.push_back({"s" + std::to_string(i), kStrategies[i],
                      Summarise(sweep.Tally.Strategies[i], IsSample(courses, sweep.Played), 3000)});
  }
  // The JSON gets the summaries only now, after the sweep, so its text must not be taken before
  // this call. The CSV consists of rows written during the sweep and needs no such step.
  jsonReport.Finish(played, sweep.Tally.Pairs, run);
  std::ostringstream text;
  PrintComparison(text, played, sweep.Tally.Pairs, run);
  return {text.str(), json.str(), csv.str()};
}

// Comparing the texts in full catches both rows out of order and a last digit that depends on
// which thread added first.
TEST(LabSweep, TheThreadCountChangesNothing) {
  // The list of sets lives until the loop ends, so the reference to its elements stays valid.
  for (const CourseSet& courses : {RandomCourses(1500, 5), EveryClock(1000)}) {
    for (const bool rounds : {false, true}) {
      const Reports one = Sweep(courses, 1, rounds);
      const Reports many = Sweep(courses, 5, rounds);
      EXPECT_EQ(one.Text, many.Text);
      EXPECT_EQ(one.Json, many.Json);
      EXPECT_EQ(one.Csv, many.Csv);
    }
  }
}

TEST(LabSweep, TheCsvAndTheRoundsAreInCourseOrder) {
  const Reports plain = Sweep(EveryClock(700), 4, false);
  std::istringstream rows(plain.Csv);
  std::string row;
  std::getline(rows, row);
  // Searching backwards from position 0 can match only at the start, so a result of 0 means that
  // the header begins with this text.
  EXPECT_EQ(row.rfind("course,clock,seed,s0 points,s0 kcs,s0 rounds,s0 end,s1 points", 0), 0u);
  // Without rounds there is one row for each course, so row k has to start with k.
  for (std::uint64_t k = 0; std::getline(rows, row); ++k) {
    ASSERT_EQ(row.substr(0, row.find(',')), std::to_string(k));
  }
  // With rounds there is one row for each order, so a course number repeats and may only stay or
  // grow.
  const Reports rounds = Sweep(EveryClock(700), 4, true);
  std::istringstream orders(rounds.Csv);
  std::getline(orders, row);
  EXPECT_EQ(row,
            "course,clock,seed,strategy,round,enterprise,block_shares,block_points,order_points,"
            "order_shares,accepted,points_left");
  std::uint64_t last = 0;
  int count = 0;
  while (std::getline(orders, row)) {
    const std::uint64_t k = std::stoull(row.substr(0, row.find(',')));
    ASSERT_GE(k, last);
    last = k;
    ++count;
  }
  EXPECT_GT(count, 700 * 3);  // three orders of round 1 of s0 on every course at least
  // The first wave in the JSON has to be course 0 as well, whichever thread finished first.
  EXPECT_NE(rounds.Json.find("\"waves\": [\n    {\"clock\":\"00:00:00.00\",\"course\":0,"),
            std::string::npos);
  EXPECT_NE(rounds.Json.find("\"block_points\""), std::string::npos);
}

TEST(LabSweep, StoppingKeepsWhatWasPlayed) {
  std::atomic<bool> stop{false};
  Collector seen;
  SweepOptions options;
  options.Threads = 2;
  options.Stop = &stop;
  // Raises the flag at the first report of any course played, from inside the sweep itself. The
  // million courses leave plenty to cut off after that.
  options.Progress = [&](std::uint64_t played, std::uint64_t) { stop = played > 0; };
  options.Writers = {&seen};
  const CourseSet courses = EveryClock(1000000);
  const SweepResult sweep = RunSweep({ParseStrategy("round 1: Banka 300")}, courses, options);
  EXPECT_TRUE(sweep.Interrupted);
  EXPECT_LT(sweep.Played, courses.Count);
  // Has to hold before the map is read from its end: with no course played there would be no last
  // key, and Played - 1 would wrap.
  ASSERT_GT(sweep.Played, 0u);
  EXPECT_EQ(sweep.Tally.Strategies[0].Waves, sweep.Played);
  ASSERT_EQ(seen.Seen.size(), sweep.Played);  // the first so many courses, each once
  // With one strategy the map has one entry for each course. If it has 5 entries and the highest
  // course is 4, they must be courses 0 to 4 with no gap.
  EXPECT_EQ(seen.Seen.rbegin()->first.first, sweep.Played - 1);
}

// The figures of a sweep, held against every course's outcome sorted and added up by hand.
TEST(LabStats, FiguresOfASweepAreThoseOfEveryCourse) {
  const CourseSet courses = RandomCourses(6000, 3);
  SweepOptions options;
  Collector seen;
  options.Writers = {&seen};
  SweepResult sweep = RunSweep(Strategies(), courses, options);
  for (std::size_t s = 0; s < 3; ++s) {
    std::vector<std::int32_t> points;
    std::vector<double> kcs;
    for (std::uint64_t k = 0; k < courses.Count; ++k) {
      // Lookup with at throws if the sweep left out a course, so a gap fails the test instead of
      // counting as zero.
      points.push_back(seen.Seen.at({k, s}).Points);
      kcs.push_back(seen.Seen.at({k, s}).Crowns);
    }
    const Summary f = Summarise(sweep.Tally.Strategies[s], true, 3000);
    EXPECT_TRUE(f.Sample);
    // A small tolerance is allowed because adding doubles one after another rounds on its own; the
    // percentiles and extremes below are picked values and must match exactly.
    EXPECT_NEAR(
        f.MeanPoints.Value,
        std::accumulate(points.begin(), points.end(), 0.0) / static_cast<double>(points.size()),
        1e-9);
    const double kcsMean =
        std::accumulate(kcs.begin(), kcs.end(), 0.0) / static_cast<double>(kcs.size());
    EXPECT_NEAR(f.MeanCrowns.Value, kcsMean, 1e-6);
    // The deviation divides by the number of courses, not by one less: for 1 and 3 the squares add
    // up to 2, and the result is 1 rather than 1.41.
    double squares = 0;
    for (double x : kcs) squares += (x - kcsMean) * (x - kcsMean);
    EXPECT_NEAR(f.SdCrowns, std::sqrt(squares / static_cast<double>(kcs.size())), 1e-3);
    std::vector<std::int32_t> sortedPoints = points;
    std::sort(sortedPoints.begin(), sortedPoints.end());
    std::vector<double> sortedKcs = kcs;
    std::sort(sortedKcs.begin(), sortedKcs.end());
    for (std::size_t i = 0; i < kPercentiles.size(); ++i) {
      // Ranks count from 1, so rank r is element r - 1 of the sorted values. Low and High are
      // ranks as well: the ends of the range are values that were really played.
      const PercentileRanks r = RanksOfPercentile(points.size(), kPercentiles[i]);
      EXPECT_EQ(f.PointsPercentile[i].Value, sortedPoints[r.Rank - 1]);
      EXPECT_EQ(f.PointsPercentile[i].Range->Low, sortedPoints[r.Low - 1]);
      EXPECT_EQ(f.PointsPercentile[i].Range->High, sortedPoints[r.High - 1]);
      EXPECT_EQ(f.CrownsPercentile[i].Value, sortedKcs[r.Rank - 1]);
      EXPECT_EQ(f.CrownsPercentile[i].Range->Low, sortedKcs[r.Low - 1]);
    }
    const auto best = std::max_element(points.begin(), points.end());
    EXPECT_EQ(f.Best.Points, *best);
    // max_element returns the first of equal values, so among ties the sweep has to report the
    // lowest course, whichever thread met its own first.
    EXPECT_EQ(f.Best.Course, static_cast<std::uint64_t>(best - points.begin()));  // the first
    // The count includes the best course itself, so a single best gives 1.
    EXPECT_EQ(f.BestTies,
              static_cast<std::uint64_t>(std::count(points.begin(), points.end(), *best)));
    const auto worst = std::min_element(points.begin(), points.end());
    EXPECT_EQ(f.Worst.Course, static_cast<std::uint64_t>(worst - points.begin()));
    EXPECT_EQ(f.WorstTies,
              static_cast<std::uint64_t>(std::count(points.begin(), points.end(), *worst)));
    // Strictly above: a wave of exactly 3000 points does not count.
    EXPECT_EQ(f.Above->Value,
              static_cast<double>(std::count_if(points.begin(), points.end(),
                                                [](std::int32_t p) { return p > 3000; })) /
                  static_cast<double>(points.size()));
  }
}

// A large sweep keeps only the Kcs around its percentiles, chosen from a pilot; its figures are
// those of keeping them all, also when the pilot is too small to narrow the ranges (they then
// hold most values). A percentile outside its range, played again keeping every value, is held
// to the whole in shard_test.cpp.
TEST(LabSweep, KcsPercentilesStayExactWhenOnlyTheirRangesAreKept) {
  const CourseSet courses = EveryClock(40000);
  SweepOptions all;
  SweepResult whole = RunSweep(Strategies(), courses, all);
  for (const std::uint64_t pilot : {std::uint64_t{8000}, std::uint64_t{6}}) {
    SweepOptions ranged;
    // A limit far below the 40000 courses makes the sweep keep ranges instead of every value.
    ranged.KeepEveryKcs = 1000;
    ranged.PilotCourses = pilot;
    SweepResult part = RunSweep(Strategies(), courses, ranged);
    for (std::size_t s = 0; s < 3; ++s) {
      // Only the larger pilot has to prove a saving, fewer than 20000 values kept. Six courses say
      // too little about the spread to demand it.
      if (pilot == 8000) {
        EXPECT_LT(part.Tally.Strategies[s].Kcs.KeptCount(), courses.Count / 2) << s;
      }
      const Summary a = Summarise(whole.Tally.Strategies[s], true);
      const Summary b = Summarise(part.Tally.Strategies[s], true);
      for (std::size_t i = 0; i < kPercentiles.size(); ++i) {
        // Known tells whether the percentile could be read from the kept values; without it the
        // comparisons below would mean nothing.
        EXPECT_TRUE(b.CrownsPercentile[i].Known);
        EXPECT_EQ(a.CrownsPercentile[i].Value, b.CrownsPercentile[i].Value) << s << " " << i;
        EXPECT_EQ(a.CrownsPercentile[i].Range->Low, b.CrownsPercentile[i].Range->Low);
        EXPECT_EQ(a.CrownsPercentile[i].Range->High, b.CrownsPercentile[i].Range->High);
      }
      // The mean is exact although values were dropped, so it has to come from a sum over all the
      // courses and not from those kept.
      EXPECT_EQ(a.MeanCrowns.Value, b.MeanCrowns.Value);
    }
  }
}

// Tallies of parts add up to the tally of the whole: the rule by which a set is split, and the
// merge, give the very figures of one sweep, also when each part keeps only the Kcs ranges the
// whole set's pilot chose.
TEST(LabSweep, PartsOfTheCoursesMergeIntoTheWhole) {
  // 12001 does not divide by four, so the parts cannot all have the same size.
  const CourseSet courses = RandomCourses(12001, 8);
  SweepResult whole = RunSweep(Strategies(), courses);
  SweepOptions ranged;
  ranged.PilotCourses = 6000;
  // The pilot runs once over the whole set, and each part is given its ranges. Parts that chose
  // their own would keep different ranges, which could not simply be added up.
  ranged.KcsRanges = PilotKcsRanges(Strategies(), courses, ranged);
  ASSERT_TRUE(ranged.KcsRanges.has_value());
  SweepTally merged(3);
  for (std::size_t s = 0; s < 3; ++s) {
    // The empty tally needs the same ranges as the parts before the first merge.
    merged.Strategies[s].Kcs.KeepIn(ranged.KcsRanges->at(s));
  }
  std::uint64_t covered = 0;
  for (std::uint64_t part = 0; part < 4; ++part) {
    SweepOptions options = ranged;
    options.Courses = PartOf(courses, part, 4);
    // Each part starts where the last one ended, and the final end is the full count, so no course
    // is missed or played twice.
    EXPECT_EQ(options.Courses->First, covered);
    covered = options.Courses->End;
    merged.Merge(RunSweep(Strategies(), courses, options).Tally);
  }
  EXPECT_EQ(covered, courses.Count);
  EXPECT_EQ(merged.Pairs, whole.Tally.Pairs);
  for (std::size_t s = 0; s < 3; ++s) {
    EXPECT_LT(merged.Strategies[s].Kcs.KeptCount(), courses.Count / 2);
    const Summary a = Summarise(whole.Tally.Strategies[s], true, 2000);
    const Summary b = Summarise(merged.Strategies[s], true, 2000);
    EXPECT_EQ(a.Values, b.Values);
    EXPECT_EQ(a.MeanCrowns.Value, b.MeanCrowns.Value);
    // Plain addition of doubles can round differently when done in parts. Exact equality therefore
    // asks for sums that do not depend on how the courses are grouped.
    EXPECT_EQ(a.SdCrowns, b.SdCrowns);
    EXPECT_EQ(a.SdPoints, b.SdPoints);
    EXPECT_EQ(a.Best.Course, b.Best.Course);
    EXPECT_EQ(a.Worst.Course, b.Worst.Course);
    for (std::size_t i = 0; i < kPercentiles.size(); ++i) {
      EXPECT_TRUE(b.CrownsPercentile[i].Known);
      EXPECT_EQ(a.CrownsPercentile[i].Value, b.CrownsPercentile[i].Value);
      EXPECT_EQ(a.CrownsPercentile[i].Range->Low, b.CrownsPercentile[i].Range->Low);
    }
  }
}

// A family's members, shared out between the threads with the courses, each count as the
// member played alone does, for any number of threads.
TEST(LabSweep, AFamilysMembersAreTalliedAsEachAlone) {
  // Six values of N times four of R give 24 members, which five threads cannot share equally.
  const std::vector<Member> members =
      ParseFamily("vary N in 1..6\nvary R in 1..4\nround 1: Banka 300\nround $R+: cheapest $N\n")
          .Members();
  std::vector<Strategy> strategies;
  for (const Member& m : members) strategies.push_back(m.Rules);
  const CourseSet courses = RandomCourses(300, 6);
  SweepOptions lean;
  lean.Members = true;
  lean.Threads = 5;
  const SweepResult many = RunSweep(strategies, courses, lean);
  lean.Threads = 1;
  const SweepResult one = RunSweep(strategies, courses, lean);
  ASSERT_EQ(many.Played, courses.Count);
  EXPECT_TRUE(many.Tally.Pairs.empty());
  for (std::size_t s = 0; s < strategies.size(); ++s) {
    // Plays the member by itself without the Members option, so the lean path is held against the
    // ordinary one.
    const Summary alone = Summarise(RunSweep({strategies[s]}, courses).Tally.Strategies[0], true);
    for (const SweepResult* sweep : {&many, &one}) {
      const Summary f = Summarise(sweep->Tally.Strategies[s], true);
      EXPECT_EQ(f.Values, alone.Values) << s;
      EXPECT_EQ(f.MeanCrowns.Value, alone.MeanCrowns.Value) << s;
      EXPECT_EQ(f.Best.Course, alone.Best.Course) << s;
      EXPECT_EQ(f.Orders[0].Accepted, alone.Orders[0].Accepted) << s;
      EXPECT_FALSE(f.CrownsPercentile[3].Known);  // no Kcs kept for a member
    }
  }
}

// Ranked by the objective, the highest first; a member not told from the first is marked:
// over a sample when the intervals overlap, over every course when the figures are equal.
TEST(LabRanking, MembersNotToldFromTheFirstAreMarked) {
  // Plays a family in the lean way and ranks its members by the goal. The rules are copied out
  // first, because the members and their tallies are moved into the ranking.
  const auto rank = [](const char* text, const CourseSet& courses, const Objective& goal) {
    std::vector<Member> members = ParseFamily(text).Members();
    std::vector<Strategy> strategies;
    for (const Member& m : members) strategies.push_back(m.Rules);
    SweepOptions lean;
    lean.Members = true;
    SweepResult sweep = RunSweep(strategies, courses, lean);
    return RankMembers(std::move(members), std::move(sweep.Tally.Strategies),
                       IsSample(courses, sweep.Played), goal);
  };
  // Orders never placed: three members alike, ranked in their order, the later two tied.
  const std::vector<RankedMember> alike =
      rank("vary N in 1..3\nround 200: cheapest $N\n", EveryClock(200), {});
  ASSERT_EQ(alike.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(alike[i].Rank, i + 1);
    // The first is not marked as tied with itself; the mark says that a later member cannot be
    // told from it.
    EXPECT_EQ(alike[i].Tied, i > 0);
  }
  const Objective above{ObjectiveKind::Above, 3000};
  const std::vector<RankedMember> ranked =
      rank("vary N in 1..8\nround 1: cheapest $N\n", RandomCourses(400, 2), above);
  // The order holds pointers, so the ranked list has to outlive it.
  const std::vector<const RankedMember*> order = ByRank(ranked);
  EXPECT_FALSE(order[0]->Tied);
  int tied = 0;
  for (std::size_t r = 1; r < order.size(); ++r) {
    EXPECT_GE(order[r - 1]->Score.Value, order[r]->Score.Value);
    // The marking rule worked out again: with the first at 0.30 to 0.40, a member whose range ends
    // at 0.31 is tied and one ending at 0.29 is not.
    EXPECT_EQ(order[r]->Tied, order[r]->Score.Range->High >= order[0]->Score.Range->Low) << r;
    EXPECT_EQ(order[r]->Score.Value, order[r]->Figures.Above->Value);
    tied += order[r]->Tied;
  }
  // Of the seven members after the first, some must be tied and some not, so that both outcomes of
  // the rule have been seen.
  EXPECT_GT(tied, 0);
  EXPECT_LT(tied, 7);
}

TEST(LabCourses, EveryClockTimeIsItsOwnSeed) {
  const CourseSet day = EveryClock();
  EXPECT_EQ(day.Count, 8640000u);
  EXPECT_EQ(ClockText(CourseClock(day, 0)), "00:00:00.00");
  EXPECT_EQ(ClockText(CourseClock(day, day.Count - 1)), "23:59:59.99");
  // 14:05:30.25 counted in hundredths of a second is course 5073025.
  const std::uint64_t k = 14 * 360000 + 5 * 6000 + 30 * 100 + 25;
  EXPECT_EQ(ClockText(CourseClock(day, k)), "14:05:30.25");
  // The seed is (30 x 256 + 25) x 65536 + 14 x 256 + 5, that is 504954880 + 3589.
  EXPECT_EQ(CourseSeed(day, k), 504958469u);
  EXPECT_EQ(CourseSeed(OneClock(TimeOfDay{14, 5, 30, 25}), 0), 504958469u);
  // The seed gives the clock time back, so no two clock times share a seed.
  std::uint64_t mismatches = 0;
  for (std::uint64_t i = 0; i < day.Count; ++i) {
    const std::uint32_t seed = CourseSeed(day, i);
    const std::uint32_t secondsPart = seed >> 16;   // seconds x 256 + hundredths
    const std::uint32_t hoursPart = seed & 0xffff;  // hours x 256 + minutes
    const std::uint64_t back = (hoursPart >> 8) * 360000ULL + (hoursPart & 0xff) * 6000ULL +
                               (secondsPart >> 8) * 100ULL + (secondsPart & 0xff);
    // Counting and checking once after the loop gives one failure line instead of up to 8640000.
    if (back != i) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0u);
}

TEST(LabCourses, ARandomSampleIsDistinctClockTimesOfItsSeed) {
  // The whole day in one seed's order: every clock time exactly once.
  std::vector<bool> hit(kClockTimes, false);
  const CourseSet day = RandomCourses(kClockTimes, 42);
  for (std::uint64_t k = 0; k < day.Count; ++k) {
    const std::uint32_t c = ClockIndex(day, k);
    // Guards the index below. With as many draws as clock times, none out of range and none
    // repeated, each one must have been hit.
    ASSERT_LT(c, kClockTimes);
    ASSERT_FALSE(hit[c]) << "clock time " << c << " drawn twice";
    hit[c] = true;
  }
  // A smaller sample of the same seed is the start of it; another seed is another sample,
  // overlapping about as much as two independent ones (500 x 500 / 8640000 is 0.03).
  const CourseSet a = RandomCourses(500, 11);
  std::set<std::uint32_t> other;
  for (std::uint64_t k = 0; k < 500; ++k) other.insert(ClockIndex(RandomCourses(500, 12), k));
  int shared = 0;
  for (std::uint64_t k = 0; k < a.Count; ++k) {
    // The size of the sample may not influence the order, or a larger run could not extend a
    // smaller one.
    EXPECT_EQ(ClockIndex(a, k), ClockIndex(RandomCourses(9000, 11), k));
    Random r;
    SeedFromClock(r, CourseClock(a, k));
    // Seeding the generator from the clock time and computing the seed directly are two paths that
    // must agree.
    EXPECT_EQ(r.RandomSeed, CourseSeed(a, k));
    shared += static_cast<int>(other.count(ClockIndex(a, k)));
  }
  EXPECT_LT(shared, 3);
  EXPECT_EQ(CourseSeed(StandardCourse(), 0), StandardSeed);
  // One more than there are clock times cannot be drawn without a repeat, so it is refused.
  EXPECT_THROW(RandomCourses(kClockTimes + 1, 1), std::out_of_range);
}

// The sizes include 1, a power of two and one just past another, 4097.
TEST(LabCourses, PermutationsOfAnySize) {
  for (const std::uint64_t size : {1, 2, 3, 5, 64, 1000, 4097}) {
    const Permutation p(size, size * 7);
    std::set<std::uint64_t> values;
    for (std::uint64_t i = 0; i < size; ++i) values.insert(p(i));
    // As many different values as inputs, the largest being size - 1, leaves only the numbers from
    // 0 up: for size 3 they must be 0, 1 and 2.
    EXPECT_EQ(values.size(), size);
    EXPECT_EQ(*values.rbegin(), size - 1);
  }
}

}  // namespace
}  // namespace veloran::lab
