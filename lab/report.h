// The lab's outputs: text for the terminal, JSON and CSV for other programs, plots by gnuplot.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "lab/engine.h"
#include "lab/stats.h"
#include "lab/sweep.h"

namespace veloran::lab {

struct Played {
  std::string Name;
  std::string Text;  // the strategy in the language
  Summary Figures;
};

std::string CourseTitle(const CourseSet& courses);
// "14:05:30.25 (seed 504958469)", or "standard course" for it.
std::string CourseName(const CourseSet& courses, std::uint64_t k);

// The figures of one strategy, with a histogram of the final value in block characters.
void PrintSummary(std::ostream& out, const Played& played, const CourseSet& courses,
                  std::optional<std::int32_t> above, int histogramRows);

// Several strategies side by side, and who beats whom course by course.
void PrintComparison(std::ostream& out, const std::vector<Played>& played,
                     const std::vector<std::vector<PairScore>>& beats, const CourseSet& courses,
                     std::optional<std::int32_t> above);

void PrintHistogram(std::ostream& out, const Summary& figures, int rows, int width);

std::string JsonReport(const std::vector<Played>& played,
                       const std::vector<std::vector<PairScore>>& beats, const CourseSet& courses,
                       const SweepResult& sweep, std::optional<std::int32_t> above);

// One row per course played: its clock time and seed, then each strategy's result.
void WriteCsv(std::ostream& out, const std::vector<Played>& played, const SweepResult& sweep,
              const CourseSet& courses);

// Prints one wave round by round as the order sheets and the result would show it.
class SheetPrinter : public WaveObserver {
 public:
  explicit SheetPrinter(std::ostream& out) : out_(out) {}
  void SheetClosed(const GameState& g) override;
  void RoundCleared(const GameState& g) override;
  void WaveResult(const GameState& g);

 private:
  std::ostream& out_;
  PerEnterprise<std::uint16_t> ordered_{};
  PerEnterprise<TrendMarkText> marks_{};  // the marks the round's sheet showed
  Real6 leftAfterOrders_;
  bool firstRound_ = true;
};

// Draws the distribution (histogram and cumulative share) with gnuplot into an SVG or PNG file,
// the strategies over each other. Returns an error message, empty when the file was drawn.
std::string Plot(const std::string& file, const std::vector<Played>& played,
                 const CourseSet& courses);

}  // namespace veloran::lab
