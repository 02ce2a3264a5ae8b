// The lab's outputs: text for the terminal (report_text.cpp), JSON and CSV for other programs
// (report_json.cpp, report_csv.cpp), written while the courses are played, and plots by gnuplot
// (report_plot.cpp). The round-by-round printout of one course is lab/sheet_printer.h.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "lab/courses.h"
#include "lab/ranking.h"
#include "lab/stats.h"
#include "lab/sweep.h"

namespace veloran::lab {

struct Played {
  std::string Name;
  std::string Text;  // the strategy in the language
  Summary Figures;
};

// What a report says of the run that made it.
struct RunInfo {
  CourseSet Courses;
  std::uint64_t Played = 0;
  bool Interrupted = false;
  std::optional<std::int32_t> Above;
  std::vector<std::string> CommandLine;
};

// Whether figures over these courses are estimates: a sample, not every course of the day.
bool IsSample(const CourseSet& courses, std::uint64_t played);

std::string CourseTitle(const CourseSet& courses);
// "14:05:30.25 (seed 504958469)", or "the standard course" for it.
std::string CourseName(const CourseSet& courses, std::uint64_t k);
// "A" to "Z", then "AA", "AB" and so on: how the comparison names strategy i.
std::string StrategyLabel(std::size_t i);

// The figures of one strategy, with a histogram of the final value in block characters.
void PrintSummary(std::ostream& out, const Played& played, const RunInfo& run, int histogramRows);

// Several strategies side by side, and who beats whom course by course.
void PrintComparison(std::ostream& out, const std::vector<Played>& played,
                     const std::vector<std::vector<PairScore>>& pairs, const RunInfo& run);

void PrintHistogram(std::ostream& out, const Summary& figures, int rows, int width);

// The JSON document: the figures, the distributions and the pairs, and with `rounds` every
// course played, each with its rounds, streamed while the sweep runs.
class JsonReport : public CourseWriter {
 public:
  JsonReport(std::ostream& out, const CourseSet& courses, bool rounds);
  bool WantsRounds() const override { return rounds_; }
  void Format(std::string& text, std::uint64_t k, const std::vector<WaveOutcome>& outcomes,
              const std::vector<std::vector<RoundRecord>>& rounds) const override;
  void Write(const std::string& text) override;
  // The rest of the document, after the sweep.
  void Finish(const std::vector<Played>& played, const std::vector<std::vector<PairScore>>& pairs,
              const RunInfo& run);

 private:
  std::ostream& out_;
  CourseSet courses_;
  bool rounds_;
  bool first_ = true;
};

// One row per course played, its clock time and seed, then each strategy's result; with
// `rounds`, one row per order of a round instead. Streamed while the sweep runs.
class CsvReport : public CourseWriter {
 public:
  CsvReport(std::ostream& out, const CourseSet& courses, const std::vector<std::string>& names,
            bool rounds);
  bool WantsRounds() const override { return rounds_; }
  void Format(std::string& text, std::uint64_t k, const std::vector<WaveOutcome>& outcomes,
              const std::vector<std::vector<RoundRecord>>& rounds) const override;
  void Write(const std::string& text) override;

 private:
  std::ostream& out_;
  CourseSet courses_;
  std::vector<std::string> names_;
  bool rounds_;
};

// The ranking of a family's members: the first family.Top of them with their values and the
// objective's figure, the members not told from the first marked.
void PrintRanking(std::ostream& out, const FamilyRun& family,
                  const std::vector<RankedMember>& members, const RunInfo& run);
// The same as a JSON document, every member in the order of its combination with its values,
// its rank and its figures.
void WriteRankingJson(std::ostream& out, const FamilyRun& family,
                      const std::vector<RankedMember>& members, const RunInfo& run);
// One row per member, in the order of its combination.
void WriteRankingCsv(std::ostream& out, const FamilyRun& family,
                     const std::vector<RankedMember>& members, const RunInfo& run);
// The objective over the family's first two parameters as a heat map (over its one parameter as
// a line), drawn with gnuplot; with more parameters each cell shows the best member of its two
// values. Returns an error message, empty when the file was drawn.
std::string PlotRanking(const std::string& file, const FamilyRun& family,
                        const std::vector<RankedMember>& members, const CourseSet& courses);

// Draws the distribution (histogram and cumulative share) with gnuplot into an SVG or PNG file,
// the strategies over each other. Returns an error message, empty when the file was drawn.
std::string Plot(const std::string& file, const std::vector<Played>& played,
                 const CourseSet& courses);

}  // namespace veloran::lab
