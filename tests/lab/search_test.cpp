/*
 * Runs the two strategy searches on small budgets and checks what they return. SearchBest is
 * scored by one wave at StandardSeed, SearchRandomCourse by the share of courses above a
 * threshold, taken on separate search, selection and held-out samples. Each search runs with one
 * thread and with several, which must agree, and once with its stop flag already raised.
 */
#include "lab/search.h"

#include <gtest/gtest.h>

#include "lab/random_search.h"
#include "lab/sweep.h"

namespace veloran::lab {
namespace {

TEST(LabSearch, ReproducibleForAnyThreadCount) {
  SearchOptions options;
  options.Evaluations = 1200;
  options.Seed = 3;
  options.Threads = 1;
  const SearchResult one = SearchBest(options);
  options.Threads = 4;
  const SearchResult four = SearchBest(options);
  EXPECT_EQ(FormatStrategy(one.Best), FormatStrategy(four.Best));
  EXPECT_EQ(one.Points, four.Points);
  EXPECT_EQ(one.Evaluations, four.Evaluations);
  EXPECT_GE(one.Points, one.Start);
  EXPECT_GT(one.Points, 1000);  // far above ordering nothing, or 1000 points lying idle
  // The printed strategy plays to the value reported.
  GameState g;
  // Playing the strategy after printing and parsing it shows that the text loses nothing the score
  // depends on.
  EXPECT_EQ(PlayWave(ParseStrategy(FormatStrategy(one.Best)), StandardSeed, g).Record.Points,
            one.Points);
}

TEST(LabSearch, StoppedItKeepsTheBestSoFar) {
  // Raised before the search begins, so Points has to stay at Start, while Best must still hold
  // rules.
  const std::atomic<bool> stop{true};
  SearchOptions options;
  options.Stop = &stop;
  const SearchResult result = SearchBest(options);
  EXPECT_TRUE(result.Stopped);
  EXPECT_EQ(result.Points, result.Start);
  EXPECT_FALSE(result.Best.Rules.empty());
}

// The budget comes to 300 + 28800 = 29100 evaluations, and the three samples together take courses
// 0 to 1799 of seed 5.
RandomSearchOptions Small(unsigned threads) {
  RandomSearchOptions options;
  options.Goal = {ObjectiveKind::Above, 4000};
  options.SearchCourses = 300;
  options.SelectCourses = 600;
  options.HeldOutCourses = 900;
  options.Evaluations = 300 + 3 * 32 * 300;  // three generations
  options.Seed = 5;
  options.Threads = threads;
  return options;
}

TEST(LabRandomSearch, ReproducibleAndToldOnTheHeldOutSample) {
  const RandomSearchResult one = SearchRandomCourse(Small(1));
  const RandomSearchResult many = SearchRandomCourse(Small(6));
  EXPECT_EQ(FormatStrategy(one.Best), FormatStrategy(many.Best));
  EXPECT_EQ(one.OnHeldOut.Value, many.OnHeldOut.Value);
  EXPECT_EQ(one.Generations, 3u);
  EXPECT_TRUE(one.Selected);
  EXPECT_TRUE(one.HeldOut);
  EXPECT_FALSE(one.Stopped);
  ASSERT_TRUE(one.OnHeldOut.Range.has_value());
  // The three samples are disjoint runs of the seed's order: the held-out figure is the
  // winner's on courses 900 to 1799, played on their own.
  SweepOptions options;
  options.Courses = CourseRange{900, 1800};
  // The seed 5 here and the threshold 4000 below have to match those in Small; with others this
  // sweep would measure different courses or a different share.
  SweepResult heldOut = RunSweep({one.Best}, RandomCourses(kClockTimes, 5), options);
  const Summary figures = Summarise(heldOut.Tally.Strategies[0], true, 4000);
  EXPECT_EQ(figures.Above->Value, one.OnHeldOut.Value);
  // The printout is the strategy in the language, under comments with the three figures.
  const std::string text = DescribeRandomSearch(one, Small(1)) + FormatStrategy(one.Best);
  EXPECT_NE(text.find("# search sample, 300 courses (0-299"), std::string::npos) << text;
  EXPECT_NE(text.find("# selection sample, 600 courses (300-899"), std::string::npos) << text;
  EXPECT_NE(text.find("# held-out sample, 900 courses (900-1799"), std::string::npos) << text;
  // The figures stand on comment lines, which the parser skips, so the whole printout reads back
  // as the strategy.
  EXPECT_EQ(ParseStrategy(text), one.Best);
}

TEST(LabRandomSearch, StoppedItPrintsTheBestSoFar) {
  const std::atomic<bool> stop{true};
  RandomSearchOptions options = Small(2);
  options.Stop = &stop;
  const RandomSearchResult result = SearchRandomCourse(options);
  EXPECT_TRUE(result.Stopped);
  // The stop came before the selection sample was played, so the best is one the search alone has
  // judged.
  EXPECT_FALSE(result.Selected);
  EXPECT_NE(DescribeRandomSearch(result, options).find("stopped by Ctrl+C"), std::string::npos);
  EXPECT_FALSE(result.Best.Rules.empty());
}

}  // namespace
}  // namespace veloran::lab
