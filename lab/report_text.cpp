// The figures for the terminal: one strategy with its histogram, or several side by side.
#include <algorithm>
#include <cmath>
#include <span>

#include "lab/objective.h"
#include "lab/report.h"
#include "lab/report_format.h"

namespace veloran::lab {

namespace {

// Each share is of the orders placed in that round, not of the waves: 3 accepted of 4 in round 1
// reads "round 1 75.0 % of 4".
std::string AcceptedLine(const Summary& f) {
  std::string line;
  for (int r = 0; r < kTrackedRounds; ++r) {
    const RoundCounts& t = f.Orders[static_cast<std::size_t>(r)];
    // A round without orders is left out, which also avoids a division by zero.
    if (t.Placed == 0) continue;
    if (!line.empty()) line += ", ";
    // The plus marks the last tracked round.
    line += "round " + std::to_string(r + 1) + (r + 1 == kTrackedRounds ? "+" : "") + " " +
            Fixed(100.0 * static_cast<double>(t.Accepted) / static_cast<double>(t.Placed), 1) +
            " % of " + std::to_string(t.Placed);
  }
  return line.empty() ? "no orders placed" : line;
}

// The map lists the numbers of rounds in ascending order, each with its share of all waves played.
std::string RoundsLine(const Summary& f) {
  std::string line;
  for (const auto& [rounds, waves] : f.Rounds) {
    if (!line.empty()) line += ", ";
    line += std::to_string(rounds) + " rounds " +
            Fixed(100.0 * static_cast<double>(waves) / static_cast<double>(f.Waves), 2) + " %";
  }
  return line;
}

std::string EndsLine(const Summary& f) {
  const auto share = [&](std::uint64_t n) {
    return Fixed(100.0 * static_cast<double>(n) / static_cast<double>(f.Waves), 2) + " %";
  };
  std::string line =
      "points exhausted " + share(f.Ends[1]) + ", shares exhausted " + share(f.Ends[2]);
  // Waves stopped by the round limit are mentioned only when there are some, so the usual line has
  // just two parts.
  if (f.Ends[0] != 0) {
    line += ", not ended in " + std::to_string(kRoundLimit) + " rounds " + share(f.Ends[0]);
  }
  return line;
}

// The named best and worst courses may be just one of several with the same value; these counts
// say how many share it.
std::string TiesLine(const Summary& f) {
  const auto courses = [](std::uint64_t n) {
    return std::to_string(n) + (n == 1 ? " course" : " courses");
  };
  return "the best value on " + courses(f.BestTies) + ", the worst on " + courses(f.WorstTies) +
         "; the first of them in course order is named";
}

// What kind of figures these are, said once below them.
std::string FiguresLine(const RunInfo& run) {
  // The order of the tests matters. A full run is named first; then a sample is told from a
  // smaller set played to its end, whose figures are exact but hold for that set alone.
  if (run.Played == kClockTimes) return "exact, every course";
  if (IsSample(run.Courses, run.Played)) {
    return "estimates from " + std::to_string(run.Played) + " of the " +
           std::to_string(kClockTimes) +
           " courses, each in brackets with its 95 % interval (the standard deviations and the "
           "extremes have none)";
  }
  return "exact over these courses";
}

void Row(std::ostream& out, const std::string& label, const std::vector<std::string>& cells,
         std::size_t width) {
  // The label "std. deviation, points" is exactly 22 characters long, so a longer fixed label
  // would need a wider column here.
  out << "  " << Pad(label, 22, false);
  for (const std::string& c : cells) out << Pad(c, width);
  out << '\n';
}

using Cells = std::vector<std::vector<std::string>>;  // the rows of figures, a cell a strategy

// The figures shared by the summary and the comparison, with their labels.
std::vector<std::string> FigureRows(std::span<const Played> played, const RunInfo& run,
                                    Cells& cells) {
  // Fills `cells` and the returned labels in step: labels[r] names the row cells[r], and each row
  // has one cell a strategy, in the order of `played`. Callers pass `cells` empty and print both
  // with one index.
  std::vector<std::string> labels;
  // `cell` turns one summary into its text and is called at once for every strategy, so the
  // lambdas below may capture by reference.
  const auto row = [&](const std::string& label, auto cell) {
    labels.push_back(label);
    cells.emplace_back();
    for (const Played& p : played) cells.back().push_back(cell(p.Figures));
  };
  row("waves", [](const Summary& f) { return std::to_string(f.Waves); });
  row("mean, points", [](const Summary& f) { return FigureText(f.MeanPoints, Style::Tenths); });
  // The standard deviations have no interval, and are written to the place of the mean.
  row("std. deviation, points", [](const Summary& f) {
    // The deviation borrows its precision from the mean above it. A mean rounded more coarsely in
    // a sample thus has a deviation no finer than itself.
    return Rounded(f.SdPoints, PrecisionOf(f.MeanPoints, Style::Tenths));
  });
  for (std::size_t i = 0; i < kPercentiles.size(); ++i) {
    row("percentile " + std::to_string(kPercentiles[i]) + ", points",
        [i](const Summary& f) { return FigureText(f.PointsPercentile[i], Style::Whole); });
  }
  row("mean, Kcs", [](const Summary& f) { return FigureText(f.MeanCrowns, Style::Whole); });
  row("std. deviation, Kcs", [](const Summary& f) {
    return Rounded(f.SdCrowns, PrecisionOf(f.MeanCrowns, Style::Whole));
  });
  for (std::size_t i = 0; i < kPercentiles.size(); ++i) {
    row("percentile " + std::to_string(kPercentiles[i]) + ", Kcs",
        [i](const Summary& f) { return FigureText(f.CrownsPercentile[i], Style::Whole); });
  }
  row("best, points", [](const Summary& f) { return std::to_string(f.Best.Points); });
  row("worst, points", [](const Summary& f) { return std::to_string(f.Worst.Points); });
  // Standard courses are not named by a clock time, so these two rows are left out, as "clock" is
  // in the JSON document.
  if (run.Courses.Kind != CourseKind::Standard) {
    row("best on",
        [&](const Summary& f) { return ClockText(CourseClock(run.Courses, f.Best.Course)); });
    row("worst on",
        [&](const Summary& f) { return ClockText(CourseClock(run.Courses, f.Worst.Course)); });
  }
  if (run.Above) {
    row("above " + std::to_string(*run.Above) + " points", [](const Summary& f) {
      // A strategy without this figure still gets a cell, or the columns after it would shift to
      // the left.
      return f.Above ? FigureText(*f.Above, Style::Share) : std::string("-");
    });
  }
  return labels;
}

// The width of a column: 14 as the exact figures have always been printed, wider for cells
// with intervals.
std::size_t ColumnWidth(const Cells& cells, const std::vector<std::string>& heads) {
  // Takes the longest cell or heading and adds 2 as a gap: a longest cell of 20 characters gives
  // 22, while one of 9 gives the minimum of 14. All columns share this width.
  std::size_t widest = 0;
  for (const auto& row : cells) {
    for (const std::string& c : row) widest = std::max(widest, c.size());
  }
  for (const std::string& h : heads) widest = std::max(widest, h.size());
  return std::max<std::size_t>(14, widest + 2);
}

// Only the Kcs percentiles are looked at. One unknown value in any strategy is enough for the note
// below the figures.
bool AnyUnknown(std::span<const Played> played) {
  for (const Played& p : played) {
    for (const Figure& f : p.Figures.CrownsPercentile) {
      if (!f.Known) return true;
    }
  }
  return false;
}

constexpr const char* kUnknownNote =
    "?: the run was stopped before every Kcs value around this percentile was seen\n";

}  // namespace

// Draws at most one row more than the bins Histogram returns, the extra one for the tail. Bars are
// scaled to the fullest row, whereas the percentages beside them are of all waves.
void PrintHistogram(std::ostream& out, const Summary& figures, int rows, int width) {
  // An empty map has no first or last value, and both are read below.
  if (figures.Values.empty() || rows < 1) return;
  // The tail beyond the 99th percentile would squeeze the rest into one row: it gets a row of
  // its own.
  const std::int32_t high = TopOfHistogram(figures);
  std::vector<Bin> bins = Histogram(figures.Values, rows, figures.Values.begin()->first, high);
  if (high < figures.Values.rbegin()->first) {
    // With a top of 500 and a largest value of 900 the extra row reads 501-900. upper_bound finds
    // the first value above the top, so no wave is counted both here and in a bin.
    Bin tail{high + 1, figures.Values.rbegin()->first, 0};
    for (auto it = figures.Values.upper_bound(high); it != figures.Values.end(); ++it) {
      tail.Waves += it->second;
    }
    bins.push_back(tail);
  }
  // Starting at 1 keeps the division below from being by zero when every bin is empty.
  std::uint64_t most = 1;
  for (const Bin& b : bins) most = std::max(most, b.Waves);
  // The index is the number of eighths left over after the full blocks; 0 adds nothing.
  static const char* const kEighths[] = {"",       "\u258f", "\u258e", "\u258d",
                                         "\u258c", "\u258b", "\u258a", "\u2589"};
  for (const Bin& b : bins) {
    // Lengths are counted in eighths of a character. At width 50, a row with half the waves of the
    // fullest has 8 * 50 * 0.5 = 200 eighths, which is 25 full blocks; 203 would add a block of
    // three eighths.
    const auto eighths = static_cast<std::uint64_t>(
        std::llround(8.0 * width * static_cast<double>(b.Waves) / static_cast<double>(most)));
    std::string bar;
    for (std::uint64_t i = 0; i < eighths / 8; ++i) bar += "\u2588";
    bar += kEighths[eighths % 8];
    const std::string range = b.From == b.To ? std::to_string(b.From)
                                             : std::to_string(b.From) + "-" + std::to_string(b.To);
    out << "  " << Pad(range, 13) << " \u2502" << bar << ' '
        << Fixed(100.0 * static_cast<double>(b.Waves) / static_cast<double>(figures.Waves), 2)
        << " %\n";
  }
}

// Prints one strategy: the table from FigureRows, then the lines made by the helpers above, then
// the histogram. `histogramRows` below 1 leaves the bars out, though their heading is still
// printed.
void PrintSummary(std::ostream& out, const Played& played, const RunInfo& run, int histogramRows) {
  const Summary& f = played.Figures;
  out << "Strategy: " << (played.Name.empty() ? "(unnamed)" : played.Name) << '\n';
  out << "Courses: " << CourseTitle(run.Courses) << ", " << f.Waves << " played\n";
  // Without waves the shares below would divide by zero, and there would be no best or worst
  // course to name.
  if (f.Waves == 0) return;
  out << '\n';
  Cells cells;
  // The single strategy is passed as a span of length one, so this table and the comparison get
  // their rows from the same code and cannot drift apart.
  const std::vector<std::string> labels = FigureRows({&played, 1}, run, cells);
  const std::size_t width = ColumnWidth(cells, {});
  for (std::size_t r = 0; r < labels.size(); ++r) Row(out, labels[r], cells[r], width);
  out << '\n';
  out << "Best course:  " << f.Best.Points << " points, " << Fixed(f.Best.Crowns, 0) << " Kcs, on "
      << CourseName(run.Courses, f.Best.Course) << '\n';
  out << "Worst course: " << f.Worst.Points << " points, " << Fixed(f.Worst.Crowns, 0)
      << " Kcs, on " << CourseName(run.Courses, f.Worst.Course) << '\n';
  out << "Orders accepted: " << AcceptedLine(f) << '\n';
  out << "Rounds: " << RoundsLine(f) << '\n';
  out << "Waves ended: " << EndsLine(f) << '\n';
  out << "Ties: " << TiesLine(f) << '\n';
  out << "Figures: " << FiguresLine(run) << '\n';
  if (AnyUnknown({&played, 1})) out << kUnknownNote;
  // One wave alone has no distribution to show.
  if (f.Waves > 1) {
    out << "\nFinal value, points (share of waves):\n";
    PrintHistogram(out, f, histogramRows, 50);
  }
}

// `pairs` is a square table in the order of `played`: pairs[i][j] scores strategy i against
// strategy j. All of it is read, including the diagonal, so it needs an entry for each i and j.
void PrintComparison(std::ostream& out, const std::vector<Played>& played,
                     const std::vector<std::vector<PairScore>>& pairs, const RunInfo& run) {
  out << "Courses: " << CourseTitle(run.Courses) << '\n';
  for (std::size_t i = 0; i < played.size(); ++i) {
    out << "  " << StrategyLabel(i) << ": "
        << (played[i].Name.empty() ? "(unnamed)" : played[i].Name) << '\n';
  }
  out << '\n';
  std::vector<std::string> heads;
  for (std::size_t i = 0; i < played.size(); ++i) heads.push_back(StrategyLabel(i));
  Cells cells;
  const std::vector<std::string> labels = FigureRows(played, run, cells);
  // The headings count towards the width too, since they stand above the same columns.
  const std::size_t width = ColumnWidth(cells, heads);
  Row(out, "", heads, width);
  for (std::size_t r = 0; r < labels.size(); ++r) Row(out, labels[r], cells[r], width);
  out << '\n';
  for (std::size_t i = 0; i < played.size(); ++i) {
    const Summary& f = played[i].Figures;
    const std::string label = StrategyLabel(i);
    out << "  " << label << ": orders accepted " << AcceptedLine(f) << '\n';
    out << "  " << label << ": " << RoundsLine(f) << '\n';
    out << "  " << label << ": waves ended: " << EndsLine(f) << '\n';
    out << "  " << label << ": ties: " << TiesLine(f) << '\n';
  }
  const bool sample = IsSample(run.Courses, run.Played);
  out << "\nCourse by course, the row strategy ends above the column one"
         " (in brackets: the courses where they tie):\n";
  Cells matrix;
  for (std::size_t i = 0; i < played.size(); ++i) {
    matrix.emplace_back();
    for (std::size_t j = 0; j < played.size(); ++j) {
      const PairFigures p = ComparePair(pairs[i][j], sample);
      // A strategy against itself, or a pair with no course in common, has no share to give and
      // gets a dash.
      if (i == j || p.Courses == 0) {
        matrix.back().emplace_back("-");
        continue;
      }
      // Only the share of wins carries an interval in a sample. The ties are wrapped in a Figure
      // with an empty range, so that they are printed in the same style without one.
      matrix.back().push_back(
          sample ? FigureText(p.Wins, Style::Share) + " (" +
                       FigureText(Figure{p.Ties.Value, {}, true}, Style::Share) + ")"
                 : Percent(p.Wins.Value) + " (" + Percent(p.Ties.Value) + ")");
    }
  }
  // The matrix has a width of its own, because a cell holds two shares and perhaps an interval; 18
  // is the least.
  std::size_t matrixWidth = 18;
  for (const auto& row : matrix) {
    for (const std::string& c : row) matrixWidth = std::max(matrixWidth, c.size() + 2);
  }
  Row(out, "", heads, matrixWidth);
  for (std::size_t i = 0; i < played.size(); ++i) Row(out, heads[i], matrix[i], matrixWidth);
  // Without sampling the figures cover every chosen course, so there is no chance to test for and
  // the section is left out.
  if (sample) {
    out << "\nSign tests (the wins against the losses, ties left out; a small p: the difference"
           " is not chance):\n";
    for (std::size_t i = 0; i < played.size(); ++i) {
      // Starting at i + 1 names each pair once: three strategies give three lines, where the
      // matrix above shows both directions.
      for (std::size_t j = i + 1; j < played.size(); ++j) {
        const double p = ComparePair(pairs[i][j], sample).SignTestP;
        // With four decimals a smaller p would be printed as 0.0000, which would read as
        // impossible.
        out << "  " << heads[i] << " against " << heads[j] << ": p "
            << (p < 0.0001 ? std::string("< 0.0001") : "= " + Fixed(p, 4)) << '\n';
      }
    }
  }
  out << "\nFigures: " << FiguresLine(run) << '\n';
  if (AnyUnknown(played)) out << kUnknownNote;
}

namespace {

// A short heading for the ranking's column, worded like the matching row labels in FigureRows, so
// that the same figure has the same name in both reports.
std::string ObjectiveLabel(const Objective& goal) {
  switch (goal.Kind) {
    case ObjectiveKind::Mean:
      return "mean, points";
    case ObjectiveKind::Above:
      return "above " + std::to_string(goal.Value) + " points";
    case ObjectiveKind::Percentile:
      return "percentile " + std::to_string(goal.Value) + ", points";
  }
  // Reached only by a kind outside the cases above, which gets an empty label.
  return {};
}

// The cases are tested in order: no parameters, a random draw, all combinations, and last a part
// of them. The draw comes before the comparison of counts, so a sample is called one whatever its
// size.
std::string MembersLine(const FamilyRun& family, std::size_t members) {
  if (family.Parameters.empty()) return "1, the strategy itself";
  std::string values;
  for (std::size_t i = 0; i < family.Parameters.size(); ++i) {
    values += (i == 0 ? "" : ", ") + family.Parameters[i].Name + " " +
              ValuesText(family.Parameters[i].Values);
  }
  const std::string kept = family.Conditions ? ", those the where lines keep" : "";
  if (family.Sample) {
    return std::to_string(members) + " drawn at random (sample seed " +
           std::to_string(family.SampleSeed) + ") from the " + std::to_string(family.Combinations) +
           " combinations of " + values + kept;
  }
  // When the counts agree nothing was left out, so the where lines are not mentioned even if there
  // are some.
  if (members == family.Combinations) {
    return std::to_string(members) + ", every combination of " + values;
  }
  return std::to_string(members) + " of the " + std::to_string(family.Combinations) +
         " combinations of " + values + kept;
}

}  // namespace

// Prints the best family.Top members by rank. The cells are made before the first line is printed,
// because the heading needs the width of the widest.
void PrintRanking(std::ostream& out, const FamilyRun& family,
                  const std::vector<RankedMember>& members, const RunInfo& run) {
  out << "Family: " << (family.Name.empty() ? "(unnamed)" : family.Name) << '\n';
  out << "Members: " << MembersLine(family, members.size()) << '\n';
  out << "Courses: " << CourseTitle(run.Courses) << ", " << run.Played << " played\n\n";
  out << "Ranked by " << ObjectiveName(family.Goal) << ", the highest first:\n\n";
  // The order is a list of pointers into `members`, which keeps its own order and has to stay
  // unchanged while they are used.
  const std::vector<const RankedMember*> order = ByRank(members);
  const std::size_t shown = std::min(order.size(), family.Top);
  std::vector<std::size_t> widths;
  for (std::size_t p = 0; p < family.Parameters.size(); ++p) {
    std::size_t w = family.Parameters[p].Name.size();
    // The widths take in every value of the parameter, not just those in the rows shown, so the
    // columns do not change with the number of rows.
    for (const int v : family.Parameters[p].Values) w = std::max(w, std::to_string(v).size());
    widths.push_back(w + 3);
  }
  std::vector<std::string> cells;
  std::size_t cellWidth = ObjectiveLabel(family.Goal).size();
  for (std::size_t r = 0; r < shown; ++r) {
    cells.push_back(ObjectiveCell(order[r]->Score, family.Goal));
    cellWidth = std::max(cellWidth, cells.back().size());
  }
  out << "  rank  ";
  for (std::size_t p = 0; p < family.Parameters.size(); ++p) {
    out << Pad(family.Parameters[p].Name, widths[p]);
  }
  out << "   " << Pad(ObjectiveLabel(family.Goal), cellWidth) << '\n';
  bool anyTied = false;
  for (std::size_t r = 0; r < shown; ++r) {
    const RankedMember& m = *order[r];
    // Only the rows shown are counted, so the note about the equals sign appears just when one was
    // printed.
    anyTied = anyTied || m.Tied;
    // Two spaces, four for the rank and two for the mark make eight characters, the length of the
    // heading "  rank  ". Members without the mark get spaces to keep the columns in line.
    out << "  " << Pad(std::to_string(m.Rank), 4) << (m.Tied ? " =" : "  ");
    for (std::size_t p = 0; p < family.Parameters.size(); ++p) {
      out << Pad(std::to_string(m.Of.Values[p]), widths[p]);
    }
    out << "   " << Pad(cells[r], cellWidth) << '\n';
  }
  if (shown < order.size()) {
    out << "  ... " << order.size() - shown << " more (--top " << order.size()
        << " shows them all)\n";
  }
  out << '\n';
  if (anyTied) {
    // The mark means different things: in a sample it stands for overlapping intervals, in exact
    // figures for an equal value.
    out << (IsSample(run.Courses, run.Played)
                ? "=: its 95 % interval overlaps the first's, so these courses do not tell it "
                  "from the first\n"
                : "=: the very figure of the first\n");
  }
  out << "Figures: " << FiguresLine(run) << '\n';
}

}  // namespace veloran::lab
