// veloran-lab: plays strategies on the courses the game can deal and tells how they fare.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "lab/engine.h"
#include "lab/report.h"
#include "lab/search.h"
#include "lab/stats.h"
#include "lab/strategy.h"
#include "lab/sweep.h"

namespace {

using namespace veloran;
using namespace veloran::lab;

std::atomic<bool> interrupted{false};

extern "C" void OnInterrupt(int) {
  interrupted.store(true);
}

struct Options {
  std::vector<std::string> files;
  std::vector<std::string> lines;
  std::string course = "standard";
  std::uint64_t waves = 10000;
  std::uint64_t seed = 1;
  std::uint64_t limit = 0;
  unsigned threads = 0;
  std::optional<std::int32_t> above;
  std::string json;
  std::string csv;
  std::string plot;
  int bins = 20;
};

struct Loaded {
  Strategy strategy;
  std::string text;
};

std::string ReadAll(std::istream& in) {
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Exits with status 2 and the place of the fault when a strategy does not parse.
Loaded Load(const std::string& origin, const std::string& text) {
  try {
    Loaded loaded{ParseStrategy(text), text};
    if (loaded.strategy.Name.empty()) loaded.strategy.Name = origin;
    return loaded;
  } catch (const StrategyError& e) {
    std::cerr << origin << ":" << e.what() << "\nveloran-lab: nothing was played\n";
    std::exit(2);
  }
}

Loaded LoadFile(const std::string& file) {
  if (file == "-") return Load("<stdin>", ReadAll(std::cin));
  std::ifstream in(file);
  if (!in) {
    std::cerr << "veloran-lab: cannot read " << file << "\n";
    std::exit(2);
  }
  return Load(file, ReadAll(in));
}

CourseSet Courses(const Options& o) {
  if (o.course == "random") return RandomCourses(o.waves, o.seed);
  if (o.course == "every-clock") {
    return EveryClock(o.limit == 0 ? std::nullopt : std::optional<std::uint64_t>(o.limit));
  }
  return StandardCourse();
}

// A bar with the rate and the time left, only when stderr is a terminal.
class ProgressBar {
 public:
  explicit ProgressBar(bool show) : show_(show), start_(std::chrono::steady_clock::now()) {}
  void operator()(std::uint64_t done, std::uint64_t total) {
    if (!show_ || total < 2) return;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    const double share = static_cast<double>(done) / static_cast<double>(total);
    const int width = 30;
    const int filled = static_cast<int>(share * width);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar += std::string(static_cast<std::size_t>(width - filled), '.');
    const double left = rate > 0 ? static_cast<double>(total - done) / rate : 0;
    std::fprintf(stderr, "\r[%s] %5.1f %%  %llu/%llu  %.0f waves/s  %d:%02d left ", bar.c_str(),
                 100 * share, static_cast<unsigned long long>(done),
                 static_cast<unsigned long long>(total), rate, static_cast<int>(left) / 60,
                 static_cast<int>(left) % 60);
    drawn_ = true;
  }
  ~ProgressBar() {
    if (drawn_) std::fprintf(stderr, "\r\033[K");
  }

 private:
  bool show_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point start_;
};

bool WriteTo(const std::string& file, const std::function<void(std::ostream&)>& write) {
  if (file == "-") {
    write(std::cout);
    return true;
  }
  std::ofstream out(file);
  if (!out) {
    std::cerr << "veloran-lab: cannot write " << file << "\n";
    return false;
  }
  write(out);
  return static_cast<bool>(out);
}

int Play(const Options& o, std::vector<Loaded> loaded, bool comparing) {
  const CourseSet courses = Courses(o);
  std::vector<Strategy> strategies;
  for (const Loaded& l : loaded) strategies.push_back(l.strategy);

  const bool toStdout = o.json == "-" || o.csv == "-";
  if (!comparing && courses.Kind == CourseKind::Standard && !toStdout) {
    GameState g;
    SheetPrinter printer(std::cout);
    std::cout << "Strategy: " << strategies[0].Name << "\nThe standard course, round by round:\n\n";
    PlayWave(strategies[0], StandardSeed, g, &printer);
    printer.WaveResult(g);
    std::cout << '\n';
  }

  std::signal(SIGINT, OnInterrupt);
  SweepResult sweep;
  {
    ProgressBar bar(isatty(STDERR_FILENO) != 0);
    sweep = RunSweep(
        strategies, courses, o.threads,
        [&bar](std::uint64_t done, std::uint64_t total) { bar(done, total); }, &interrupted);
  }
  std::signal(SIGINT, SIG_DFL);

  std::vector<Played> played;
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    played.push_back({strategies[i].Name, loaded[i].text, Summarise(sweep.Runs[i], o.above)});
  }
  std::vector<std::vector<PairScore>> beats(played.size(), std::vector<PairScore>(played.size()));
  for (std::size_t i = 0; i < played.size(); ++i) {
    for (std::size_t j = 0; j < played.size(); ++j) {
      if (i != j) beats[i][j] = ComparePair(sweep.Runs[i], sweep.Runs[j]);
    }
  }
  if (sweep.Interrupted) {
    (toStdout ? std::cerr : std::cout) << "Interrupted: " << sweep.Played << " of " << courses.Count
                                       << " courses played; the figures are over those.\n\n";
  }
  if (!toStdout) {
    if (comparing) {
      PrintComparison(std::cout, played, beats, courses, o.above);
    } else if (courses.Kind != CourseKind::Standard) {
      PrintSummary(std::cout, played[0], courses, o.above, o.bins);
    }
  }
  int status = sweep.Interrupted ? 130 : 0;
  if (!o.json.empty() && !WriteTo(o.json, [&](std::ostream& out) {
        out << JsonReport(played, beats, courses, sweep, o.above);
      })) {
    status = 1;
  }
  if (!o.csv.empty() &&
      !WriteTo(o.csv, [&](std::ostream& out) { WriteCsv(out, played, sweep, courses); })) {
    status = 1;
  }
  if (!o.plot.empty()) {
    const std::string error = Plot(o.plot, played, courses);
    if (!error.empty()) {
      std::cerr << "veloran-lab: " << error << "\n";
      status = status == 0 ? 1 : status;
    }
  }
  return status;
}

void AddPlayOptions(CLI::App& app, Options& o) {
  app.add_option("--course", o.course, "standard, random or every-clock")
      ->check(CLI::IsMember({"standard", "random", "every-clock"}))
      ->capture_default_str();
  app.add_option("--waves", o.waves, "random courses to play")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--seed", o.seed, "which sample of random courses")->capture_default_str();
  app.add_option("--limit", o.limit, "every-clock: only the first N clock times of the day");
  app.add_option("--threads", o.threads, "threads to play on (default: one per core)");
  app.add_option("--above", o.above, "also give the share of waves ending above POINTS");
  app.add_option("--json", o.json,
                 "write every figure and the distribution as JSON (- for stdout)");
  app.add_option("--csv", o.csv, "write one row per course (- for stdout)");
  app.add_option("--plot", o.plot, "draw the distribution into FILE.svg or FILE.png (gnuplot)");
  app.add_option("--bins", o.bins, "rows of the terminal histogram")
      ->check(CLI::Range(1, 200))
      ->capture_default_str();
}

constexpr const char* kLanguage = R"(Strategy files, one rule a line ('#' starts a comment):
  name: Banks and brewers
  on-refusal: round-down        # or skip, or all-left: what an order the points dialog
                                # would refuse becomes
  round 1: Banka 300, Pivovar 2 blocks, 17 10%
  round 2-3: cheapest 4         # spread what is left over the 4 cheapest
  round 4+: follow-accepted     # repeat the orders accepted last round
  then: most-shares-per-point   # in the same rounds, after the line above
  every round: Sklarny all
  hold until round 2            # no orders before round 2
An enterprise is its name or number 1-32; an amount is points, N blocks, N% of the points
left, or all. See man veloran-lab.)";

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "veloran-lab: plays ordering strategies on the courses of the game and estimates "
      "their chance of success"};
  app.footer(kLanguage);
  app.require_subcommand(1);

  Options runOptions;
  CLI::App* run = app.add_subcommand("run", "play one strategy");
  run->add_option("strategy", runOptions.files, "strategy file (- for stdin)")->expected(0, 1);
  run->add_option("-e,--rule", runOptions.lines, "a line of strategy (repeatable)");
  AddPlayOptions(*run, runOptions);

  Options compareOptions;
  CLI::App* compare = app.add_subcommand("compare", "play several strategies on the same courses");
  compare->add_option("strategies", compareOptions.files, "strategy files")
      ->required()
      ->expected(2, -1);
  AddPlayOptions(*compare, compareOptions);

  SearchOptions searchOptions;
  std::string out;
  CLI::App* best = app.add_subcommand("best", "search a strong strategy for the standard course");
  best->add_option("--seconds", searchOptions.Seconds, "time budget")->capture_default_str();
  best->add_option("--evaluations", searchOptions.Evaluations,
                   "stop after this many waves instead (repeats a run exactly)");
  best->add_option("--seed", searchOptions.Seed, "the search's random choices")
      ->capture_default_str();
  best->add_option("--threads", searchOptions.Threads, "threads (default: one per core)");
  best->add_option("--out", out, "also write the strategy to FILE");

  CLI11_PARSE(app, argc, argv);

  if (*run) {
    std::vector<Loaded> loaded;
    if (!runOptions.files.empty()) loaded.push_back(LoadFile(runOptions.files[0]));
    if (!runOptions.lines.empty()) {
      std::string text = loaded.empty() ? std::string() : loaded[0].text + "\n";
      for (const std::string& line : runOptions.lines) text += line + "\n";
      const std::string origin = loaded.empty() ? "<command line>" : runOptions.files[0];
      loaded.assign(1, Load(origin, text));
    }
    if (loaded.empty()) {
      std::cerr << "veloran-lab run: give a strategy file or -e lines\n";
      return 2;
    }
    return Play(runOptions, loaded, false);
  }
  if (*compare) {
    std::vector<Loaded> loaded;
    for (const std::string& file : compareOptions.files) loaded.push_back(LoadFile(file));
    return Play(compareOptions, loaded, true);
  }

  const bool tty = isatty(STDERR_FILENO) != 0;
  const SearchResult result = SearchBest(searchOptions, [&](const SearchResult& r) {
    if (tty) {
      std::fprintf(stderr, "\rbest so far %d points after %llu waves ", r.Points,
                   static_cast<unsigned long long>(r.Evaluations));
    }
  });
  if (tty) std::fprintf(stderr, "\r\033[K");
  std::ostringstream text;
  text << "# " << result.Points << " points (" << static_cast<long long>(result.Crowns + 0.5)
       << " Kcs) on the standard course\n"
       << "# searched: " << result.Evaluations << " waves in " << result.Generations
       << " generations, seed " << searchOptions.Seed << " (--evaluations " << result.Evaluations
       << " repeats it)\n"
       << "# started from " << result.Start << " points; the linear model's best is "
       << result.LinearBound << " points\n"
       << FormatStrategy(result.Best);
  std::cout << text.str();
  if (!out.empty() && !WriteTo(out, [&](std::ostream& o) { o << text.str(); })) return 1;
  return 0;
}
