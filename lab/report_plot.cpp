// Plots of the distributions, drawn by gnuplot.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <map>
#include <sstream>

#include "lab/report.h"
#include "lab/report_format.h"

namespace veloran::lab {

namespace {

// Tries the directories of PATH in turn and stops at the first that has an executable entry of
// this name. An unset PATH counts as not found.
bool HaveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // Empty entries, as between two colons, are skipped; a shell would take them for the current
    // directory.
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Prepares text for a double-quoted gnuplot string in which enhanced text is on. Callers add the
// surrounding quotes and any markup of their own afterwards, since markup passed through here
// would be drawn literally.
std::string GnuplotText(std::string text) {
  // A double quote would end the string in the script, so it is drawn as a single one.
  std::replace(text.begin(), text.end(), '"', '\'');
  std::string out;
  for (char c : text) {
    // Two backslashes reach the script. gnuplot's double quotes reduce them to one, and that one
    // makes the character literal: a_b is written a\\_b, read as a\_b and drawn as a_b, not with a
    // lowered b.
    if (c == '_' || c == '^' || c == '@' || c == '&' || c == '{' || c == '}') out += "\\\\";
    out += c;
  }
  return out;
}

// The start of a script that draws into `file`, SVG or PNG by its ending.
std::string Terminal(const std::string& file) {
  // The length is tested first because size() - 4 would wrap around for a shorter name and compare
  // would throw. The ending is matched by case, so "a.PNG" is drawn as SVG.
  const bool png = file.size() >= 4 && file.compare(file.size() - 4, 4, ".png") == 0;
  std::string quoted;  // gnuplot doubles a quote inside single quotes
  for (char c : file) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return std::string(png ? "set terminal pngcairo size 1000,600 font 'Sans,11'\n"
                         : "set terminal svg size 900,540 dynamic font 'Sans,12' background "
                           "'#ffffff'\n") +
         "set output '" + quoted + "'\n";
}

// Returns an empty string on success and otherwise a message; Plot and PlotRanking hand it on
// unchanged.
std::string Draw(const std::string& script, const std::string& file) {
  // popen starts a shell, which succeeds even where gnuplot is missing. That is why the callers
  // ask HaveProgram first and can give a clearer message.
  FILE* pipe = popen("gnuplot", "w");
  if (pipe == nullptr) return "could not start gnuplot";
  std::fwrite(script.data(), 1, script.size(), pipe);
  // pclose ends gnuplot's input and waits for it to exit, so the drawing is over when Draw
  // returns.
  const int status = pclose(pipe);
  if (status != 0) return "gnuplot failed to draw " + file;
  return {};
}

constexpr const char* kNoGnuplot =
    "--plot needs gnuplot, which is not installed (Debian: apt-get install gnuplot-nox); nothing "
    "was drawn";

}  // namespace

std::string Plot(const std::string& file, const std::vector<Played>& played,
                 const CourseSet& courses) {
  if (!HaveProgram("gnuplot")) return kNoGnuplot;
  // One range is taken over all strategies, so that their bins have the same edges and the boxes
  // can be compared.
  std::int32_t low = 0;
  std::int32_t high = 0;
  bool first = true;
  for (const Played& p : played) {
    // Strategies without values must not touch the range. `first` stays true until one has values,
    // so the starting zeros never count as a limit, and it doubles as the test for nothing to
    // draw.
    if (p.Figures.Values.empty()) continue;
    low = first ? p.Figures.Values.begin()->first : std::min(low, p.Figures.Values.begin()->first);
    high = first ? TopOfHistogram(p.Figures) : std::max(high, TopOfHistogram(p.Figures));
    first = false;
  }
  if (first) return "no wave was played; nothing was drawn";
  std::ostringstream script;
  script << Terminal(file);
  script << "set title \"Final value over " << GnuplotText(CourseTitle(courses)) << "\"\n";
  script << "set xlabel 'final portfolio value (points; the top 1 % of waves lies to the "
            "right)'\nset ylabel 'share of waves (%)'\n"
            "set y2label 'waves at or below the value (%)'\nset y2range [0:100]\n"
            "set ytics nomirror\nset y2tics 10\nset yrange [0:*]\nset grid y2tics\n"
            "set key outside bottom center horizontal\n"
            "set style fill transparent solid 0.45 noborder\n";
  // One is added so that the last box, which reaches half a point beyond `high`, fits, and so that
  // the range is not empty when low equals high.
  script << "set xrange [" << low << ":" << high + 1 << "]\n";
  std::string plots;
  for (std::size_t i = 0; i < played.size(); ++i) {
    const Summary& f = played[i].Figures;
    script << "$d" << i << " << EOD\n";
    double below = 0;
    for (const Bin& b : Histogram(f.Values, 60, low, high)) {
      // The share is of all waves, including those above `high` that have no bin, so the
      // cumulative line can end a little below 100.
      const double share = 100.0 * static_cast<double>(b.Waves) / static_cast<double>(f.Waves);
      below += share;
      // The four columns are the bin's ends, its share and the running sum. Adding rounded shares
      // can pass 100 by a hair, which min cuts off at the top of the axis.
      script << b.From << ' ' << b.To << ' ' << share << ' ' << std::min(below, 100.0) << '\n';
    }
    script << "EOD\n";
    const std::string name =
        GnuplotText(played[i].Name.empty() ? StrategyLabel(i) : played[i].Name);
    // Line colours are numbered from 1 here, and the boxes and the cumulative line of a strategy
    // share one.
    const int colour = static_cast<int>(i) + 1;
    if (!plots.empty()) plots += ", \\\n  ";
    // A bin from 100 to 109 holds ten whole values: its box is centred on 104.5 and 10 wide, from
    // 99.5 to 109.5, so neighbours touch. The cumulative line takes the bin's upper end as x,
    // because the sum includes the whole bin.
    plots += "$d" + std::to_string(i) + " using (($1+$2)/2):3:($2-$1+1) with boxes lc " +
             std::to_string(colour) + " title \"" + name + "\", $d" + std::to_string(i) +
             " using 2:4 axes x1y2 with lines lw 2 lc " + std::to_string(colour) + " title \"" +
             name + " (cumulative)\"";
  }
  script << "plot " << plots << '\n';
  return Draw(script.str(), file);
}

// One parameter gives a line with error bars, two a map of coloured cells. With more, the first
// two span the map and the others are folded into its cells. An empty result means success, as in
// Plot.
std::string PlotRanking(const std::string& file, const FamilyRun& family,
                        const std::vector<RankedMember>& members, const CourseSet& courses) {
  if (family.Parameters.empty()) {
    return "a family without parameters has nothing to plot; nothing was drawn";
  }
  if (!HaveProgram("gnuplot")) return kNoGnuplot;
  // Shares are drawn in per cent.
  const double scale = family.Goal.Kind == ObjectiveKind::Above ? 100 : 1;
  const std::string label = GnuplotText(ObjectiveName(family.Goal)) +
                            (family.Goal.Kind == ObjectiveKind::Above ? " (%)" : "");
  std::ostringstream script;
  script << Terminal(file);
  // The default of six digits would write 1234567.5 as 1.23457e+06 and lose the differences
  // between members.
  script << std::setprecision(10);
  const Parameter& x = family.Parameters[0];
  std::string title =
      GnuplotText(ObjectiveName(family.Goal)) + " over " + GnuplotText(CourseTitle(courses));
  if (family.Parameters.size() > 2) {
    // This reaches gnuplot as a backslash and an n, which its double quotes turn into a line
    // break.
    title += "\\nin each cell the best member of its two values";
  } else if (family.Parameters.size() == 1 && !members.empty() && members.front().Score.Range) {
    title += "\\nwith 95 % intervals";
  }
  script << "set title \"" << title << "\"\n";
  script << "set xlabel \"" << GnuplotText(x.Name) << "\"\n";
  if (family.Parameters.size() == 1) {
    script << "set ylabel \"" << label << "\"\nset grid\nset key off\n$d << EOD\n";
    for (const RankedMember& m : members) {
      const Figure& f = m.Score;
      // The columns are the parameter's value, the score and the two ends of its interval. Without
      // an interval both ends are the score, which gives a bar of no length.
      script << m.Of.Values[0] << ' ' << f.Value * scale << ' '
             << (f.Range ? f.Range->Low : f.Value) * scale << ' '
             << (f.Range ? f.Range->High : f.Value) * scale << '\n';
    }
    script << "EOD\nplot $d using 1:2:3:4 with yerrorlines lw 2 pt 7 lc 1\n";
    return Draw(script.str(), file);
  }
  // The two parameters' values as the cells' columns and rows, each value its own place.
  const Parameter& y = family.Parameters[1];
  std::map<std::pair<std::size_t, std::size_t>, double> cells;
  // The position in the list is used, not the value, so values 5, 10 and 50 lie at 0, 1 and 2,
  // evenly spaced. `v` has to be in the list; otherwise the result would be one past the last
  // place.
  const auto place = [](const Parameter& p, int v) {
    return static_cast<std::size_t>(std::find(p.Values.begin(), p.Values.end(), v) -
                                    p.Values.begin());
  };
  for (const RankedMember& m : members) {
    const auto key = std::pair{place(x, m.Of.Values[0]), place(y, m.Of.Values[1])};
    const auto it = cells.find(key);
    // Members that differ only in further parameters fall into one cell, and the highest score
    // wins. On equal scores the earlier member's stays.
    if (it == cells.end() || m.Score.Value * scale > it->second) {
      cells[key] = m.Score.Value * scale;
    }
  }
  const auto tics = [](const Parameter& p) {
    std::string out = "(";
    for (std::size_t i = 0; i < p.Values.size(); ++i) {
      // For the values 5 and 10 this gives ("5" 0, "10" 1): the real value as the label at its
      // place.
      out += (i == 0 ? "\"" : ", \"") + std::to_string(p.Values[i]) + "\" " + std::to_string(i);
    }
    return out + ")";
  };
  script << "set ylabel \"" << GnuplotText(y.Name) << "\"\n"
         << "set cblabel \"" << label << "\"\n"
         << "set xtics " << tics(x) << "\nset ytics " << tics(y) << "\n"
         << "set xrange [-0.5:" << x.Values.size() - 0.5 << "]\n"
         << "set yrange [-0.5:" << y.Values.size() - 0.5 << "]\n"
         << "set palette defined (0 '#440154', 1 '#3b528b', 2 '#21908d', 3 '#5dc963', 4 "
            "'#fde725')\n"
         << "set key off\n$d << EOD\n";
  // A pair of values that no member has gets no line, and its cell stays unpainted.
  for (const auto& [key, value] : cells) {
    script << key.first << ' ' << key.second << ' ' << value << '\n';
  }
  // The two 0.5 are half the width and half the height of a cell; the third column sets its
  // colour.
  script << "EOD\nplot $d using 1:2:(0.5):(0.5):3 with boxxyerror fill solid 1 noborder "
            "fc palette\n";
  return Draw(script.str(), file);
}

}  // namespace veloran::lab
