// Plots of the distributions, drawn by gnuplot.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "lab/report.h"
#include "lab/report_format.h"

namespace veloran::lab {

namespace {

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
  std::replace(text.begin(), text.end(), '"', '\'');
  std::string out;
  for (char c : text) {
    if (c == '_' || c == '^' || c == '@' || c == '&' || c == '{' || c == '}') out += "\\\\";
    out += c;
  }
  return out;
}

}  // namespace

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
    low = first ? p.Figures.Values.begin()->first : std::min(low, p.Figures.Values.begin()->first);
    high = first ? TopOfHistogram(p.Figures) : std::max(high, TopOfHistogram(p.Figures));
    first = false;
  }
  if (first) return "no wave was played; nothing was drawn";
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
  script << "set xrange [" << low << ":" << high + 1 << "]\n";
  std::string plots;
  for (std::size_t i = 0; i < played.size(); ++i) {
    const Summary& f = played[i].Figures;
    script << "$d" << i << " << EOD\n";
    double below = 0;
    for (const Bin& b : Histogram(f.Values, 60, low, high)) {
      const double share = 100.0 * static_cast<double>(b.Waves) / static_cast<double>(f.Waves);
      below += share;
      script << b.From << ' ' << b.To << ' ' << share << ' ' << std::min(below, 100.0) << '\n';
    }
    script << "EOD\n";
    const std::string name =
        GnuplotText(played[i].Name.empty() ? StrategyLabel(i) : played[i].Name);
    const int colour = static_cast<int>(i) + 1;
    if (!plots.empty()) plots += ", \\\n  ";
    plots += "$d" + std::to_string(i) + " using (($1+$2)/2):3:($2-$1+1) with boxes lc " +
             std::to_string(colour) + " title \"" + name + "\", $d" + std::to_string(i) +
             " using 2:4 axes x1y2 with lines lw 2 lc " + std::to_string(colour) + " title \"" +
             name + " (cumulative)\"";
  }
  script << "plot " << plots << '\n';
  FILE* pipe = popen("gnuplot", "w");
  if (pipe == nullptr) return "could not start gnuplot";
  const std::string text = script.str();
  std::fwrite(text.data(), 1, text.size(), pipe);
  const int status = pclose(pipe);
  if (status != 0) return "gnuplot failed to draw " + file;
  return {};
}

}  // namespace veloran::lab
