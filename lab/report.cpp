/*
 * Writes the results of sweeps as text tables, JSON, CSV and a gnuplot chart, and a single wave as
 * sheets round by round. The text reports turn figures into padded cells, and the summary and the
 * comparison share their figure rows, the summary being a table of one column. Strategies are
 * matched by position throughout, so the lists of played strategies, pair scores and runs must be
 * in the same order. The sheet printer carries state within a round: SheetClosed stores what
 * RoundCleared prints, so it has to be called first.
 */
#include "lab/report.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/enterprise_table.h"
#include "core/real6_text.h"
#include "market/wave_valuation.h"

namespace veloran::lab {

namespace {

std::string Fixed(double x, int decimals) {
  std::ostringstream s;
  s << std::fixed << std::setprecision(decimals) << x;
  return s.str();
}

// With `right` the text is moved to the right edge of the column, otherwise to the left. Text
// longer than the width is returned uncut and pushes the rest of its row along. The width counts
// bytes.
std::string Pad(const std::string& text, std::size_t width, bool right = true) {
  if (text.size() >= width) return text;
  const std::string fill(width - text.size(), ' ');
  return right ? fill + text : text + fill;
}

std::string Percent(double share) {
  return Fixed(100.0 * share, 2) + " %";
}

std::string CourseKindName(CourseKind kind) {
  switch (kind) {
    case CourseKind::Standard:
      return "standard";
    case CourseKind::Random:
      return "random";
    case CourseKind::EveryClock:
      return "every-clock";
  }
  return {};
}

std::string AcceptedLine(const Summary& f) {
  std::string line;
  for (int r = 0; r < kTrackedRounds; ++r) {
    const RoundTally& t = f.Tally[static_cast<std::size_t>(r)];
    // Rounds without orders are left out, which also keeps the division below from having a zero
    // divisor. Three accepted of four in round 1 give "round 1 75.0 % of 4"; the plus sign marks
    // the last tracked entry.
    if (t.Placed == 0) continue;
    if (!line.empty()) line += ", ";
    line += "round " + std::to_string(r + 1) + (r + 1 == kTrackedRounds ? "+" : "") + " " +
            Fixed(100.0 * t.Accepted / t.Placed, 1) + " % of " + std::to_string(t.Placed);
  }
  return line.empty() ? "no orders placed" : line;
}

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
  // Ends is indexed by how a wave ended: 1 for the points, 2 for the shares, 0 for not ended.
  // JsonReport reads it by the same numbers, so the two must change together.
  std::string line =
      "points exhausted " + share(f.Ends[1]) + ", shares exhausted " + share(f.Ends[2]);
  // Mentioned when it happened at least once, so the usual line stays short.
  if (f.Ends[0] != 0) line += ", not ended in 255 rounds " + share(f.Ends[0]);
  return line;
}

void Row(std::ostream& out, const std::string& label, const std::vector<std::string>& cells,
         std::size_t width) {
  // The label column is exactly as wide as "std. deviation, points", 22 characters. A longer label
  // would push the cells of its row out of line with the others.
  out << "  " << Pad(label, 22, false);
  for (const std::string& c : cells) out << Pad(c, width);
  out << '\n';
}

// Rows of figures shared by the summary and the comparison: one column per strategy.
void PrintFigureRows(std::ostream& out, const std::vector<Played>& played, const CourseSet& courses,
                     std::optional<std::int32_t> above, std::size_t width) {
  // Makes one row by applying a cell function to the figures of each strategy, so the cells follow
  // the order of the column heads.
  const auto each = [&](auto cell) {
    std::vector<std::string> cells;
    for (const Played& p : played) cells.push_back(cell(p.Figures));
    return cells;
  };
  Row(out, "waves", each([](const Summary& f) { return std::to_string(f.Waves); }), width);
  Row(out, "mean, points", each([](const Summary& f) { return Fixed(f.MeanPoints, 1); }), width);
  Row(out, "std. deviation, points", each([](const Summary& f) { return Fixed(f.SdPoints, 1); }),
      width);
  for (std::size_t i = 0; i < kPercentiles.size(); ++i) {
    Row(out, "percentile " + std::to_string(kPercentiles[i]) + ", points",
        each([i](const Summary& f) { return std::to_string(f.PointsPercentile[i]); }), width);
  }
  Row(out, "mean, Kcs", each([](const Summary& f) { return Fixed(f.MeanCrowns, 0); }), width);
  Row(out, "std. deviation, Kcs", each([](const Summary& f) { return Fixed(f.SdCrowns, 0); }),
      width);
  for (std::size_t i = 0; i < kPercentiles.size(); ++i) {
    Row(out, "percentile " + std::to_string(kPercentiles[i]) + ", Kcs",
        each([i](const Summary& f) { return Fixed(f.CrownsPercentile[i], 0); }), width);
  }
  Row(out, "best, points", each([](const Summary& f) { return std::to_string(f.Best.Points); }),
      width);
  Row(out, "worst, points", each([](const Summary& f) { return std::to_string(f.Worst.Points); }),
      width);
  // The standard course has no clock time to show, so these two rows are left out for it.
  if (courses.Kind != CourseKind::Standard) {
    Row(out, "best on",
        each([&](const Summary& f) { return ClockText(CourseClock(courses, f.Best.Course)); }),
        width);
    Row(out, "worst on",
        each([&](const Summary& f) { return ClockText(CourseClock(courses, f.Worst.Course)); }),
        width);
  }
  // Without a threshold there is no share to print, so the row is missing altogether.
  if (above) {
    Row(out, "above " + std::to_string(*above) + " points",
        each([](const Summary& f) { return Percent(f.Above.value_or(0)); }), width);
  }
}

// Writes pairs such as [7280, 3], value first, in ascending order of value as the map holds them.
// An object would turn the values into string keys.
nlohmann::json Distribution(const std::map<std::int32_t, std::uint64_t>& values) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [value, waves] : values) list.push_back({value, waves});
  return list;
}

// A field is quoted when it holds a comma, a quote or a line break, and quotes inside it are
// doubled: a "b" is written as "a ""b""".
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// The codes 24 and 25 in a mark become arrows up and down, and other characters pass through. An
// arrow takes several bytes but one place on screen, so the result cannot be lined up by its size.
std::string TrendText(const TrendMarkText& mark) {
  std::string text;
  for (char c : mark) {
    if (c == 24) {
      text += "\u2191";
    } else if (c == 25) {
      text += "\u2193";
    } else {
      text += c;
    }
  }
  return text;
}

// The upper end of the main histogram: the highest percentile kept, but not below the smallest
// value, so the range cannot be reversed. Values must not be empty; PrintHistogram and Plot check
// that first.
std::int32_t TopOfHistogram(const Summary& f) {
  return std::max(f.PointsPercentile.back(), f.Values.begin()->first);
}

// Looks through the directories of PATH for an entry the process may execute, without starting
// anything. Empty entries are passed over, and an unset PATH counts as not found.
bool HaveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::string GnuplotText(std::string text) {
  // The result goes between double quotes in the script, where a double quote of its own would end
  // the string early.
  std::replace(text.begin(), text.end(), '"', '\'');
  std::string out;
  for (char c : text) {
    // Two backslashes are written because gnuplot reads the text twice. From wave_2 the script
    // gets two backslashes before the underscore, the double-quoted string reduces them to one,
    // and the enhanced text mode takes that one as an escape and prints a plain underscore.
    if (c == '_' || c == '^' || c == '@' || c == '&' || c == '{' || c == '}') out += "\\\\";
    out += c;
  }
  return out;
}

}  // namespace

std::string CourseTitle(const CourseSet& courses) {
  switch (courses.Kind) {
    case CourseKind::Standard:
      return "the standard course";
    case CourseKind::Random:
      return std::to_string(courses.Count) + " random courses (clock times drawn with seed " +
             std::to_string(courses.SampleSeed) + ")";
    case CourseKind::EveryClock:
      // A count short of the whole day is described as the first clock times, so the title does
      // not claim the full day.
      return courses.Count == kClockTimes
                 ? "every clock time of the day (" + std::to_string(kClockTimes) + " courses)"
                 : "the first " + std::to_string(courses.Count) + " clock times of the day";
  }
  return {};
}

std::string CourseName(const CourseSet& courses, std::uint64_t k) {
  if (courses.Kind == CourseKind::Standard) return "the standard course";
  return ClockText(CourseClock(courses, k)) + " (seed " + std::to_string(CourseSeed(courses, k)) +
         ")";
}

void PrintHistogram(std::ostream& out, const Summary& figures, int rows, int width) {
  // The code below reads the first and last values, so an empty distribution has to leave here.
  if (figures.Values.empty() || rows < 1) return;
  // The tail beyond the 99th percentile would squeeze the rest into one row: it gets a row of
  // its own.
  const std::int32_t high = TopOfHistogram(figures);
  std::vector<Bin> bins = Histogram(figures.Values, rows, figures.Values.begin()->first, high);
  // Bins end at `high`, and upper_bound starts the tail at the first value above it. With 9000 as
  // the upper end and 12000 as the largest value, the extra row reads 9001-12000.
  if (high < figures.Values.rbegin()->first) {
    Bin tail{high + 1, figures.Values.rbegin()->first, 0};
    for (auto it = figures.Values.upper_bound(high); it != figures.Values.end(); ++it) {
      tail.Waves += it->second;
    }
    bins.push_back(tail);
  }
  // Starting from 1 keeps the scaling below from dividing by zero even if the bins hold no waves.
  std::uint64_t most = 1;
  for (const Bin& b : bins) most = std::max(most, b.Waves);
  static const char* const kEighths[] = {"",       "\u258f", "\u258e", "\u258d",
                                         "\u258c", "\u258b", "\u258a", "\u2589"};
  for (const Bin& b : bins) {
    // Bars are measured in eighths of a character against the fullest row. At width 50, a row with
    // 51 % of the fullest row's waves gets 204 eighths: 25 full blocks, and a half block for the 4
    // left over.
    const auto eighths = static_cast<std::uint64_t>(
        std::llround(8.0 * width * static_cast<double>(b.Waves) / static_cast<double>(most)));
    std::string bar;
    for (std::uint64_t i = 0; i < eighths / 8; ++i) bar += "\u2588";
    bar += kEighths[eighths % 8];
    const std::string range = b.From == b.To ? std::to_string(b.From)
                                             : std::to_string(b.From) + "-" + std::to_string(b.To);
    // The percentage is of all waves, unlike the bar, which is relative to the fullest row.
    out << "  " << Pad(range, 13) << " \u2502" << bar << ' '
        << Fixed(100.0 * static_cast<double>(b.Waves) / static_cast<double>(figures.Waves), 2)
        << " %\n";
  }
}

void PrintSummary(std::ostream& out, const Played& played, const CourseSet& courses,
                  std::optional<std::int32_t> above, int histogramRows) {
  const Summary& f = played.Figures;
  out << "Strategy: " << (played.Name.empty() ? "(unnamed)" : played.Name) << '\n';
  out << "Courses: " << CourseTitle(courses) << ", " << f.Waves << " played\n";
  // The shares further down divide by the number of waves, so a strategy that played none ends
  // here, after its heading.
  if (f.Waves == 0) return;
  out << '\n';
  PrintFigureRows(out, {played}, courses, above, 14);
  out << '\n';
  out << "Best course:  " << f.Best.Points << " points, " << Fixed(f.Best.Crowns, 0) << " Kcs, on "
      << CourseName(courses, f.Best.Course) << '\n';
  out << "Worst course: " << f.Worst.Points << " points, " << Fixed(f.Worst.Crowns, 0)
      << " Kcs, on " << CourseName(courses, f.Worst.Course) << '\n';
  out << "Orders accepted: " << AcceptedLine(f) << '\n';
  out << "Rounds: " << RoundsLine(f) << '\n';
  out << "Waves ended: " << EndsLine(f) << '\n';
  // The distribution of a single wave would be one full bar and say nothing new.
  if (f.Waves > 1) {
    out << "\nFinal value, points (share of waves):\n";
    PrintHistogram(out, f, histogramRows, 50);
  }
}

void PrintComparison(std::ostream& out, const std::vector<Played>& played,
                     const std::vector<std::vector<PairScore>>& beats, const CourseSet& courses,
                     std::optional<std::int32_t> above) {
  out << "Courses: " << CourseTitle(courses) << '\n';
  for (std::size_t i = 0; i < played.size(); ++i) {
    // Strategies are named by their position, and the same letters head the columns and rows
    // below. There are letters for the first 26.
    out << "  " << static_cast<char>('A' + i) << ": "
        << (played[i].Name.empty() ? "(unnamed)" : played[i].Name) << '\n';
  }
  out << '\n';
  std::vector<std::string> heads;
  for (std::size_t i = 0; i < played.size(); ++i) heads.emplace_back(1, static_cast<char>('A' + i));
  Row(out, "", heads, 14);
  PrintFigureRows(out, played, courses, above, 14);
  out << '\n';
  for (std::size_t i = 0; i < played.size(); ++i) {
    const Summary& f = played[i].Figures;
    const char letter = static_cast<char>('A' + i);
    out << "  " << letter << ": orders accepted " << AcceptedLine(f) << '\n';
    out << "  " << letter << ": " << RoundsLine(f) << '\n';
    out << "  " << letter << ": waves ended: " << EndsLine(f) << '\n';
  }
  out << "\nCourse by course, the row strategy ends above the column one"
         " (in brackets: the courses where they tie):\n";
  // Cells are wider here: "60.00 % (10.00 %)" takes 17 characters, which leaves one space between
  // columns.
  Row(out, "", heads, 18);
  for (std::size_t i = 0; i < played.size(); ++i) {
    std::vector<std::string> cells;
    for (std::size_t j = 0; j < played.size(); ++j) {
      if (i == j) {
        cells.emplace_back("-");
        continue;
      }
      // Row i, column j holds the score of i against j, so `beats` must have a row and a column
      // for each strategy played.
      const PairScore& s = beats[i][j];
      const double n = static_cast<double>(s.Wins + s.Ties + s.Losses);
      // A pair without a common course shows a dash and not a division by zero. With 60 wins, 10
      // ties and 30 losses the cell reads "60.00 % (10.00 %)".
      cells.push_back(n == 0 ? "-"
                             : Percent(static_cast<double>(s.Wins) / n) + " (" +
                                   Percent(static_cast<double>(s.Ties) / n) + ")");
    }
    Row(out, std::string(1, static_cast<char>('A' + i)), cells, 18);
  }
}

std::string JsonReport(const std::vector<Played>& played,
                       const std::vector<std::vector<PairScore>>& beats, const CourseSet& courses,
                       const SweepResult& sweep, std::optional<std::int32_t> above) {
  using nlohmann::json;
  json doc;
  // The library reads a braced list of pairs that begin with a string as an object, so these
  // become keys and values.
  doc["courses"] = {{"kind", CourseKindName(courses.Kind)},
                    {"count", courses.Count},
                    {"played", sweep.Played},
                    {"interrupted", sweep.Interrupted}};
  if (courses.Kind == CourseKind::Random) doc["courses"]["sample_seed"] = courses.SampleSeed;
  // The clock is added when the course has one; readers of the report must expect the key to be
  // missing for the standard course.
  const auto course = [&](const Extreme& e) {
    json c = {{"points", e.Points}, {"kcs", e.Crowns}, {"seed", CourseSeed(courses, e.Course)}};
    if (courses.Kind != CourseKind::Standard)
      c["clock"] = ClockText(CourseClock(courses, e.Course));
    return c;
  };
  doc["strategies"] = json::array();
  for (const Played& p : played) {
    const Summary& f = p.Figures;
    json s = {{"name", p.Name}, {"strategy", p.Text}, {"waves", f.Waves}};
    // Created as objects explicitly, since a default json value is null and would be written so if
    // nothing were added.
    json pointsPct = json::object();
    json crownsPct = json::object();
    for (std::size_t i = 0; i < kPercentiles.size(); ++i) {
      pointsPct[std::to_string(kPercentiles[i])] = f.PointsPercentile[i];
      crownsPct[std::to_string(kPercentiles[i])] = f.CrownsPercentile[i];
    }
    s["points"] = {{"mean", f.MeanPoints}, {"sd", f.SdPoints}, {"percentiles", pointsPct}};
    s["kcs"] = {{"mean", f.MeanCrowns}, {"sd", f.SdCrowns}, {"percentiles", crownsPct}};
    s["best"] = course(f.Best);
    s["worst"] = course(f.Worst);
    if (above) s["above"] = {{"points", *above}, {"share", f.Above.value_or(0)}};
    json rounds = json::object();
    for (const auto& [r, waves] : f.Rounds) rounds[std::to_string(r)] = waves;
    s["rounds"] = rounds;
    s["ends"] = {{"points", f.Ends[1]}, {"shares", f.Ends[2]}, {"not_ended", f.Ends[0]}};
    json accepted = json::array();
    for (int r = 0; r < kTrackedRounds; ++r) {
      const RoundTally& t = f.Tally[static_cast<std::size_t>(r)];
      accepted.push_back({{"round", r + 1}, {"placed", t.Placed}, {"accepted", t.Accepted}});
    }
    s["orders_by_round"] = accepted;
    s["distribution"] = Distribution(f.Values);
    doc["strategies"].push_back(s);
  }
  json pairs = json::array();
  for (std::size_t i = 0; i < beats.size(); ++i) {
    for (std::size_t j = 0; j < beats[i].size(); ++j) {
      // A strategy is not paired with itself. Both orders of two strategies are written, with
      // "first" and "second" as positions in the strategies array, counted from 0.
      if (i == j) continue;
      pairs.push_back({{"first", i},
                       {"second", j},
                       {"first_above", beats[i][j].Wins},
                       {"ties", beats[i][j].Ties},
                       {"first_below", beats[i][j].Losses}});
    }
  }
  doc["pairs"] = pairs;
  // The dump indents by two and throws on strings that are not valid UTF-8, so names and strategy
  // texts have to be valid.
  return doc.dump(2) + "\n";
}

void WriteCsv(std::ostream& out, const std::vector<Played>& played, const SweepResult& sweep,
              const CourseSet& courses) {
  out << "course,clock,seed";
  for (std::size_t i = 0; i < played.size(); ++i) {
    // An unnamed strategy gets the letter of its position, as in the comparison, so its four
    // columns can still be told apart.
    const std::string name =
        played[i].Name.empty() ? std::string(1, static_cast<char>('A' + i)) : played[i].Name;
    for (const char* column : {" points", " kcs", " rounds", " end"}) {
      out << ',' << CsvField(name + column);
    }
  }
  out << '\n';
  std::string line;
  for (std::uint64_t k = 0; k < courses.Count; ++k) {
    // A record with 0 rounds means the course was not played, and it gets no line. The first
    // strategy's record decides this for the whole row.
    if (sweep.Runs.empty() || sweep.Runs[0].Records[k].Rounds == 0) continue;
    // The standard course leaves the clock field empty but keeps its comma, so the columns stay
    // under their heads.
    line = std::to_string(k) + ',' +
           (courses.Kind == CourseKind::Standard ? "" : ClockText(CourseClock(courses, k))) + ',' +
           std::to_string(CourseSeed(courses, k));
    // The heads were written in the order of `played`, so the runs must come in that same order.
    for (const StrategyRun& run : sweep.Runs) {
      const WaveRecord& r = run.Records[k];
      line += ',' + std::to_string(r.Points) + ',' + Fixed(r.Crowns, 2) + ',' +
              std::to_string(r.Rounds) + ',' + std::to_string(r.End);
    }
    line += '\n';
    out << line;
  }
}

// Prints the heading of the round and keeps the values RoundCleared needs as they were before the
// clearing.
void SheetPrinter::SheetClosed(const GameState& g) {
  out_ << "Round " << static_cast<int>(g.RoundNumber) << '\n';
  out_ << "  Enterprise            Price  Change  Order  Shares  Result    Held\n";
  // Enterprises are numbered from 1, so the arrays are read from there. The orders are cut to
  // whole points, and 0 stands for no order.
  for (int s = 1; s <= EnterpriseCount; ++s) {
    ordered_[s] = static_cast<std::uint16_t>(TruncToInt(g.OrderPoints[s]));
  }
  leftAfterOrders_ = g.RemainingPoints;
  marks_ = g.TrendMark;
  firstRound_ = g.RoundNumber == 1;
}

void SheetPrinter::RoundCleared(const GameState& g) {
  bool any = false;
  for (int s = 1; s <= EnterpriseCount; ++s) {
    // Enterprises with neither an order this round nor any shares held are left out, to keep the
    // sheet short.
    if (ordered_[s] == 0 && g.PlayerShares[s].IsZero()) continue;
    any = true;
    const std::string price = FormatReal(g.BlockShares[s], 3, 0) + "/" +
                              Pad(FormatReal(g.BlockPoints[s], 0, 0), 5, false);
    // Round 1 shows five blanks in place of the change, so the later columns do not move. The
    // three texts for the result are eight characters wide for the same reason; without an order
    // it stays blank, since neither accepted nor refused would apply.
    out_ << "  " << Pad(std::string(Enterprises().EnterpriseName[s]), 20, false) << price << ' '
         << (firstRound_ ? std::string(5, ' ') : TrendText(marks_[s])) << ' '
         << FormatReal(g.OrderPoints[s], 6, 0) << FormatReal(g.OrderShares[s], 8, 0) << "  "
         << (ordered_[s] == 0 ? "        "
             : g.Refused[s]   ? "refused "
                              : "accepted")
         << FormatReal(g.PlayerShares[s], 6, 0) << '\n';
  }
  if (!any) out_ << "  (no orders, no shares)\n";
  // Two balances are shown: the one saved when the sheet closed and the one in the state after the
  // clearing.
  out_ << "  Points left after the orders: " << FormatReal(leftAfterOrders_, 0, 0)
       << ", after the clearing: " << FormatReal(g.RemainingPoints, 0, 0) << '\n';
}

void SheetPrinter::WaveResult(const GameState& g) {
  const WaveValuation v = ValueWave(g);
  // Any end other than exhausted points is reported as exhausted shares, so this should be called
  // for a wave that has ended.
  const char* end =
      g.WaveEnd == WavePointsExhausted ? "the points are exhausted" : "the shares are exhausted";
  out_ << "\nThe wave ends after " << static_cast<int>(g.RoundNumber) << " rounds: " << end
       << ".\n";
  // Without holdings there is no table or total to print, so the wave closes with this line.
  if (v.Rows.empty()) {
    out_ << "No shares obtained: the 1000 points are lost.\n";
    return;
  }
  out_ << "  Enterprise               A           B         C         D        E\n";
  for (const HoldingRow& row : v.Rows) {
    out_ << "  " << Pad(std::string(Enterprises().EnterpriseName[row.Enterprise]), 20, false)
         << FormatReal(row.Shares, 5, 0) << FormatReal(row.PlayerAveragePrice, 12, 2)
         << FormatReal(row.AveragePrice, 10, 2) << FormatReal(row.LastPrice, 10, 2)
         << FormatReal(row.Value, 9, 0) << '\n';
  }
  out_ << "  A shares, B your average price, C everybody's average price, D last price, E value\n";
  out_ << "  Total: " << FormatReal(v.PortfolioValue, 0, 0)
       << " points = " << FormatReal(v.CrownValue, 0, 0)
       << " Kcs (1 point = " << FormatReal(g.PointValue, 0, 2) << " Kcs)\n";
}

// Draws the distributions of all strategies into one file by feeding a script to gnuplot. An empty
// string means success; anything else is the message for the user.
std::string Plot(const std::string& file, const std::vector<Played>& played,
                 const CourseSet& courses) {
  if (!HaveProgram("gnuplot")) {
    return "--plot needs gnuplot, which is not installed (Debian: apt-get install gnuplot-nox); "
           "nothing was drawn";
  }
  std::int32_t low = 0;
  std::int32_t high = 0;
  bool first = true;
  for (const Played& p : played) {
    if (p.Figures.Values.empty()) continue;
    // The first strategy with values sets both limits and later ones widen them. Comparing with
    // the initial 0 would pull the axis down to zero. The range is shared, so the bins of the
    // strategies can be compared.
    low = first ? p.Figures.Values.begin()->first : std::min(low, p.Figures.Values.begin()->first);
    high = first ? TopOfHistogram(p.Figures) : std::max(high, TopOfHistogram(p.Figures));
    first = false;
  }
  // Still set when no strategy had values, and then there is no range to draw.
  if (first) return "no wave was played; nothing was drawn";
  // The ending picks the format, and its case matters: anything but ".png" gives SVG. The length
  // is checked first, because size() - 4 would wrap round for a shorter name.
  const bool png = file.size() >= 4 && file.compare(file.size() - 4, 4, ".png") == 0;
  std::ostringstream script;
  script << (png ? "set terminal pngcairo size 1000,600 font 'Sans,11'\n"
                 : "set terminal svg size 900,540 dynamic font 'Sans,12' background '#ffffff'\n");
  std::string quoted;  // gnuplot doubles a quote inside single quotes
  for (char c : file) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  script << "set output '" << quoted << "'\n";
  script << "set title \"Final value over " << GnuplotText(CourseTitle(courses)) << "\"\n";
  script << "set xlabel 'final portfolio value (points; the top 1 % of waves lies to the "
            "right)'\nset ylabel 'share of waves (%)'\n"
            "set y2label 'waves at or below the value (%)'\nset y2range [0:100]\n"
            "set ytics nomirror\nset y2tics 10\nset yrange [0:*]\nset grid y2tics\n"
            "set key outside bottom center horizontal\n"
            "set style fill transparent solid 0.45 noborder\n";
  // One more than the top value, because a bin covers its last point in full.
  script << "set xrange [" << low << ":" << high + 1 << "]\n";
  std::string plots;
  for (std::size_t i = 0; i < played.size(); ++i) {
    const Summary& f = played[i].Figures;
    // The data travel inside the script as a named block that ends at the EOD line, so no
    // temporary file is needed.
    script << "$d" << i << " << EOD\n";
    double below = 0;
    for (const Bin& b : Histogram(f.Values, 60, low, high)) {
      // The divisor is all waves, including those above `high`, so the cumulative curve can end
      // short of 100.
      const double share = 100.0 * static_cast<double>(b.Waves) / static_cast<double>(f.Waves);
      below += share;
      // Adding up rounded shares can drift slightly above 100, and the minimum keeps the curve
      // within its axis.
      script << b.From << ' ' << b.To << ' ' << share << ' ' << std::min(below, 100.0) << '\n';
    }
    script << "EOD\n";
    const std::string name = GnuplotText(
        played[i].Name.empty() ? std::string(1, static_cast<char>('A' + i)) : played[i].Name);
    // Colours are numbered from 1, and the boxes and the curve of a strategy share theirs.
    const int colour = static_cast<int>(i) + 1;
    if (!plots.empty()) plots += ", \\\n  ";
    // The data columns are from, to, share and cumulative share. For a bin 100-109 the box is
    // centred on 104.5 and 10 wide; the curve takes its point at 109, where the whole bin has been
    // counted, on the right-hand axis.
    plots += "$d" + std::to_string(i) + " using (($1+$2)/2):3:($2-$1+1) with boxes lc " +
             std::to_string(colour) + " title \"" + name + "\", $d" + std::to_string(i) +
             " using 2:4 axes x1y2 with lines lw 2 lc " + std::to_string(colour) + " title \"" +
             name + " (cumulative)\"";
  }
  script << "plot " << plots << '\n';
  // The command is fixed, and the file name reaches gnuplot through the script, not through the
  // shell.
  FILE* pipe = popen("gnuplot", "w");
  if (pipe == nullptr) return "could not start gnuplot";
  const std::string text = script.str();
  std::fwrite(text.data(), 1, text.size(), pipe);
  // Closing the pipe ends gnuplot's input and waits for it to finish. A failure to draw shows in
  // this status, so it has to be read before success is reported.
  const int status = pclose(pipe);
  if (status != 0) return "gnuplot failed to draw " + file;
  return {};
}

}  // namespace veloran::lab
