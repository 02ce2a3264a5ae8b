/*
 * Turns figures and course sets into the text that reports show. FigureText is the centre of the
 * number side: PrecisionOf picks a step from the width of the figure's interval, then Rounded and
 * Fixed write the value and its bounds to that step. The course side builds titles and names from
 * the kind of set, its clock times and its seeds. The functions share no state, so they can be
 * called in any order.
 */
#include "lab/report_format.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "lab/report.h"

namespace veloran::lab {

std::string Fixed(double x, int decimals) {
  if (x == 0) x = 0;  // no "-0" for a bound rounded up from just below zero
  std::ostringstream s;
  s << std::fixed << std::setprecision(decimals) << x;
  return s.str();
}

// Text already as wide as the column is returned whole, never cut. Width counts bytes.
std::string Pad(const std::string& text, std::size_t width, bool right) {
  if (text.size() >= width) return text;
  const std::string fill(width - text.size(), ' ');
  return right ? fill + text : text + fill;
}

std::string Percent(double share) {
  return Fixed(100.0 * share, 2) + " %";
}

// An interval 7010 to 7550 has half-width 270, so lead is 2 and the step 10 with no decimals. A
// half-width of 1.23 per cent gives lead 0, one decimal and step 0.1.
Precision PrecisionOf(const Figure& f, Style style) {
  const int finest = style == Style::Whole ? 0 : style == Style::Tenths ? 1 : 2;
  Precision p{finest, std::pow(10.0, -finest)};
  if (!f.Range) return p;
  const double scale = style == Style::Share ? 100 : 1;
  const double half = (f.Range->High - f.Range->Low) * scale / 2;
  // log10 needs a positive argument, so an interval of no width keeps the exact style.
  if (half <= 0) return p;
  const int lead = static_cast<int>(std::floor(std::log10(half)));
  if (1 - lead >= finest) return p;
  return {std::max(0, 1 - lead), std::pow(10.0, lead - 1)};
}

// Above 1 the step is applied by hand: 7284 with step 10 becomes 728, then 7280.
std::string Rounded(double value, Precision p) {
  // Up to 1 the step is the last decimal written, which Fixed rounds to.
  return p.Step <= 1 ? Fixed(value, p.Decimals) : Fixed(std::round(value / p.Step) * p.Step, 0);
}

std::string FigureText(const Figure& f, Style style) {
  if (!f.Known) return "?";
  const double scale = style == Style::Share ? 100 : 1;
  const std::string unit = style == Style::Share ? " %" : "";
  const Precision p = PrecisionOf(f, style);
  if (!f.Range) return Fixed(f.Value * scale, p.Decimals) + unit;
  // A little slack so that a bound already on the step stays where it is.
  const double slack = 1e-9;
  // Bounds go outwards: with step 10, 7012 to 7543 prints as 7010-7550. Without the slack, 0.3 /
  // 0.1 falls just below 3 and the floor would give 0.2.
  return Rounded(f.Value * scale, p) + unit + " [" +
         Fixed(std::floor(f.Range->Low * scale / p.Step + slack) * p.Step, p.Decimals) + "-" +
         Fixed(std::ceil(f.Range->High * scale / p.Step - slack) * p.Step, p.Decimals) + "]";
}

// Both PointsPercentile and Values must have at least one entry.
std::int32_t TopOfHistogram(const Summary& f) {
  return std::max(static_cast<std::int32_t>(f.PointsPercentile.back().Value),
                  f.Values.begin()->first);
}

// Random courses are distinct, so once kClockTimes of them are played the figures are exact. It
// goes by courses played, not by the number planned.
bool IsSample(const CourseSet& courses, std::uint64_t played) {
  return courses.Kind == CourseKind::Random && played < kClockTimes;
}

std::string CourseTitle(const CourseSet& courses) {
  switch (courses.Kind) {
    case CourseKind::Standard:
      return "the standard course";
    case CourseKind::Random:
      return std::to_string(courses.Count) +
             " random courses (distinct clock times drawn with seed " +
             std::to_string(courses.SampleSeed) + ")";
    case CourseKind::EveryClock:
      return courses.Count == kClockTimes
                 ? "every clock time of the day (" + std::to_string(kClockTimes) + " courses)"
                 : "the first " + std::to_string(courses.Count) + " clock times of the day";
    case CourseKind::OneClock:
      return "the course of " + CourseName(courses, 0) +
             (courses.SampleIndex
                  ? ", course " + std::to_string(*courses.SampleIndex) +
                        " of the random courses of seed " + std::to_string(courses.SampleSeed)
                  : std::string());
  }
  return {};
}

std::string CourseName(const CourseSet& courses, std::uint64_t k) {
  if (courses.Kind == CourseKind::Standard) return "the standard course";
  return ClockText(CourseClock(courses, k)) + " (seed " + std::to_string(CourseSeed(courses, k)) +
         ")";
}

// Letters count from 1 to 26 with no zero, hence the n - 1. For i = 27, n = 28 gives "B", then n =
// 1 puts "A" in front: "AB".
std::string StrategyLabel(std::size_t i) {
  std::string label;
  for (std::size_t n = i + 1; n > 0; n = (n - 1) / 26) {
    label.insert(label.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return label;
}

}  // namespace veloran::lab
