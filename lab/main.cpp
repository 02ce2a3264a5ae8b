// veloran-lab: plays strategies on the courses the game can deal and tells how they fare.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>

#include "lab/engine.h"
#include "lab/family.h"
#include "lab/random_search.h"
#include "lab/ranking.h"
#include "lab/report.h"
#include "lab/search.h"
#include "lab/shard.h"
#include "lab/sheet_printer.h"
#include "lab/stats.h"
#include "lab/strategy.h"
#include "lab/strategy_file.h"
#include "lab/sweep.h"

namespace {

using namespace veloran;
using namespace veloran::lab;

// A bad command line or file ends in 2, output that could not be written in 1, and a run stopped
// by Ctrl+C in 130, the shell's convention of 128 plus the number of SIGINT, which is 2. Zero
// means the command did all it was asked.
constexpr int kBadInput = 2;
constexpr int kWriteFailed = 1;
constexpr int kInterrupted = 130;
// More threads than this is a slip, not a machine.
constexpr unsigned kMostThreads = 1024;

// Set by the signal handler and read by the playing code through the Stop pointers of the options.
// Nothing here sets it back to false, so one interrupt holds for the rest of the process.
std::atomic<bool> interrupted{false};

// The handler does no more than store to an atomic, because little else may be done inside a
// signal handler. Printing the notice and choosing the exit status wait until the playing code has
// returned.
extern "C" void OnInterrupt(int) {
  interrupted.store(true);
}

// A fault of the command line or of its files: the message, exit status 2, nothing played.
struct BadInput {
  std::string Message;
  // The second line main prints. The default fits faults found before playing starts; the merge
  // command puts its own words here. It is a bare pointer, so give it a string literal that
  // outlives the throw.
  const char* Outcome = "nothing was played";
};

// Being noreturn, it can stand as the last statement of a function that returns a value, as in
// ReadObjective and Dispatch.
[[noreturn]] void Bad(const std::string& message) {
  throw BadInput{message};
}

std::uint64_t WholeNumber(const std::string& option, const std::string& text, std::uint64_t least,
                          std::uint64_t most) {
  // from_chars takes no leading blank or sign, so '-1' and '+5' are refused. For '12x' it reads 12
  // and stops at the x, which the comparison of end with the end of the text catches; a number
  // beyond 64 bits comes back as an error.
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < least ||
      value > most) {
    Bad(option + " takes a whole number from " + std::to_string(least) + " to " +
        std::to_string(most) + ", not '" + text + "'");
  }
  return value;
}

double Seconds(const std::string& option, const std::string& text) {
  char* end = nullptr;
  // strtod reports a range error through errno and leaves it alone on success, so it has to be
  // cleared first or an older error would refuse a good number. '1e400' is caught this way, while
  // 'inf' and 'nan' parse without error and need the isfinite test.
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  constexpr double kMost = 7 * 24 * 3600;
  if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value) || value <= 0 ||
      value > kMost) {
    Bad(option + " takes a number of seconds above 0 and up to a week (604800), not '" + text +
        "'");
  }
  return value;
}

struct PlayOptions {
  // The options stay as raw text, and an empty string stands for an option that was not given.
  // That lets ReadPlayOptions tell a default from a value the user typed, and refuse an option
  // that does not go with the chosen course. The run, compare and sweep commands share the struct,
  // each filling the fields it registers.
  std::vector<std::string> files;
  std::vector<std::string> lines;
  std::string course;
  std::string clock;
  std::string index;
  std::string waves;
  std::string seed;
  std::string limit;
  std::string threads;
  std::string above;
  std::string json;
  std::string csv;
  std::string plot;
  std::string bins;
  bool rounds = false;
  // sweep
  std::string objective;
  std::string top;
  std::string sample;
  std::string sampleSeed;
  // shards
  std::string shard;
  std::string out;
  std::string split;
};

struct Play {
  // The checked form of PlayOptions. Threads of 0 leaves the number to the engine, and Above is
  // empty when no threshold was asked for.
  CourseSet Courses;
  unsigned Threads = 0;
  std::optional<std::int32_t> Above;
  int Bins = 20;
};

unsigned Threads(const std::string& text) {
  // 0 can come only from a missing option, since a typed 0 is below the least value allowed. The
  // upper bound of 1024 keeps the cast to unsigned from losing digits.
  return text.empty() ? 0 : static_cast<unsigned>(WholeNumber("--threads", text, 1, kMostThreads));
}

// The courses and settings of run and compare, every option checked against the others.
Play ReadPlayOptions(const PlayOptions& o) {
  Play p;
  const std::string course = o.course.empty() ? "standard" : o.course;
  // Called in each branch for the options that belong to another kind of course, so that a
  // misplaced option is an error and not silently ignored: --seed with the standard course stops
  // here, for example.
  const auto onlyWith = [&](const std::string& value, const char* option, const char* with) {
    if (!value.empty()) Bad(std::string(option) + " applies to " + with + " only");
  };
  if (!o.clock.empty()) {
    // The raw option is tested, not the local variable, which already reads 'standard' when
    // nothing was given.
    if (!o.course.empty()) Bad("--clock names its own course; leave out --course");
    const std::optional<TimeOfDay> t = ParseTimeOfDay(o.clock);
    if (!t)
      Bad("--clock takes a clock time HH:MM:SS.CC (such as 22:20:32.01), not '" + o.clock + "'");
    onlyWith(o.waves, "--waves", "--course random");
    onlyWith(o.seed, "--seed", "--course random");
    onlyWith(o.limit, "--limit", "--course every-clock");
    p.Courses = OneClock(*t);
  } else if (course == "random") {
    onlyWith(o.limit, "--limit", "--course every-clock");
    const std::uint64_t seed =
        o.seed.empty()
            ? 1
            : WholeNumber("--seed", o.seed, 0, std::numeric_limits<std::uint64_t>::max());
    // The course is picked out of a sample of full size, so K can run from 0 to kClockTimes - 1.
    // --waves would have no say in that, which is why the two are refused together.
    if (!o.index.empty()) {
      if (!o.waves.empty()) Bad("--index picks one course; leave out --waves");
      const std::uint64_t k = WholeNumber("--index", o.index, 0, kClockTimes - 1);
      p.Courses = OneCourseOf(RandomCourses(kClockTimes, seed), k);
    } else {
      const std::uint64_t waves =
          o.waves.empty() ? 10000 : WholeNumber("--waves", o.waves, 1, kClockTimes);
      p.Courses = RandomCourses(waves, seed);
    }
  } else if (course == "every-clock") {
    onlyWith(o.waves, "--waves", "--course random");
    onlyWith(o.seed, "--seed", "--course random");
    p.Courses = EveryClock(o.limit.empty() ? std::nullopt
                                           : std::optional<std::uint64_t>(
                                                 WholeNumber("--limit", o.limit, 1, kClockTimes)));
  } else {
    // Reached for 'standard' alone: the check on --course in AddCourseOptions lets no other word
    // through. A new kind of course needs a branch above as well as its name in that list, or it
    // would be played as the standard course.
    onlyWith(o.waves, "--waves", "--course random");
    onlyWith(o.seed, "--seed", "--course random");
    onlyWith(o.limit, "--limit", "--course every-clock");
    p.Courses = StandardCourse();
  }
  // The course that --index picked has to be of kind OneClock to pass here. The test stops --index
  // with the standard course and with every-clock, whose branches do not look at it.
  if (!o.index.empty() && p.Courses.Kind != CourseKind::OneClock) {
    Bad("--index applies to --course random only");
  }
  p.Threads = Threads(o.threads);
  if (!o.above.empty()) {
    // The upper limit given to WholeNumber is the largest 32-bit signed value, so the cast cannot
    // overflow.
    p.Above = static_cast<std::int32_t>(
        WholeNumber("--above", o.above, 0, std::numeric_limits<std::int32_t>::max()));
  }
  if (!o.bins.empty()) p.Bins = static_cast<int>(WholeNumber("--bins", o.bins, 1, 200));
  if (o.rounds && o.json.empty() && o.csv.empty()) {
    Bad("--rounds adds the rounds to --json or --csv; give one of them");
  }
  // Two documents mixed on one stream could not be told apart by a reader. One of them on the
  // standard output is fine, and the text for people then gives way to it.
  if (o.json == "-" && o.csv == "-") Bad("--json and --csv cannot both go to the standard output");
  return p;
}

// An output file, opened before anything is played so that a path that cannot be written is
// known at once.
class Output {
 public:
  // An empty path or '-' opens no file. Otherwise the file is truncated at once, so its old
  // contents are lost even if the run is interrupted later. For that reason the callers check
  // their options before they build an Output.
  explicit Output(const std::string& path) : path_(path) {
    if (path_.empty() || path_ == "-") return;
    file_ = std::make_unique<std::ofstream>(path_, std::ios::binary | std::ios::trunc);
    if (!*file_) Bad("cannot write " + path_ + ": " + std::strerror(errno));
  }
  // True for '-' as well. Ask this before writing to Stream(), which falls back to the standard
  // output for an empty path too.
  bool Wanted() const { return !path_.empty(); }
  std::ostream& Stream() { return file_ ? *file_ : std::cout; }
  // Flushes and closes; false, with a message, when any of it could not be written.
  bool Close() {
    // With no file of its own there is nothing to close; errors of the standard output are found
    // by StdoutWritten at the end of the command.
    if (!file_) return true;
    file_->flush();
    // errno is saved straight after the flush because close() may change it. Success needs both a
    // good stream after the flush and a close without failure, since a full disk may show at
    // either step. When no error number is left, EIO stands in for the message.
    const int error = errno;
    const bool good = static_cast<bool>(*file_);
    file_->close();
    if (good && !file_->fail()) return true;
    std::cerr << "veloran-lab: cannot write " << path_ << ": "
              << std::strerror(error != 0 ? error : EIO) << "\n";
    return false;
  }

 private:
  std::string path_;
  std::unique_ptr<std::ofstream> file_;
};

// A bar with the rate and the time left, only when stderr is a terminal.
class ProgressBar {
 public:
  explicit ProgressBar(bool show) : show_(show), start_(std::chrono::steady_clock::now()) {}
  void operator()(std::uint64_t done, std::uint64_t total) {
    // With a single course there is no progress worth drawing, and drawn_ stays false so that the
    // destructor prints nothing either.
    if (!show_ || total < 2) return;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    const double share = static_cast<double>(done) / static_cast<double>(total);
    const int width = 30;
    // The share is cut down, not rounded: 250 of 1000 gives 0.25 * 30 = 7.5, so 7 '#' and 23 '.'.
    // The bar fills up only when done equals total.
    const int filled = static_cast<int>(share * width);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar += std::string(static_cast<std::size_t>(width - filled), '.');
    // The rest at the mean rate since the start. With 250 of 1000 done in 10 seconds the rate is
    // 25 a second and 750 / 25 = 30 is shown as 0:30. There is no field for hours: 3725 seconds
    // reads 62:05. A rate of 0 gives 0 and avoids the division.
    const double left = rate > 0 ? static_cast<double>(total - done) / rate : 0;
    std::fprintf(stderr, "\r[%s] %5.1f %%  %llu/%llu  %.0f waves/s  %d:%02d left ", bar.c_str(),
                 100 * share, static_cast<unsigned long long>(done),
                 static_cast<unsigned long long>(total), rate, static_cast<int>(left) / 60,
                 static_cast<int>(left) % 60);
    drawn_ = true;
  }
  ~ProgressBar() {
    // Goes back to the start of the line and erases it, so that what is printed next does not
    // begin behind the remains of the bar.
    if (drawn_) std::fprintf(stderr, "\r\033[K");
  }

 private:
  bool show_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point start_;
};

// Whether the standard output took everything written to it.
bool StdoutWritten() {
  // Both std::cout and C's stdout are flushed, because --version prints through printf and the
  // reports through the stream. Call it after the last output, as later writes would go unchecked.
  std::cout.flush();
  const bool good = static_cast<bool>(std::cout) && std::fflush(stdout) == 0;
  if (!good) {
    std::cerr << "veloran-lab: cannot write the standard output: " << std::strerror(errno) << "\n";
  }
  return good;
}

// Where a command's results come from: played here, all of them or one shard (written to its
// file, and nothing printed), or read from the files of every shard.
struct Source {
  std::optional<ShardPlan> Shard;
  // Not owned: it points at the readers in Dispatch's merge branch, which outlive the nested call.
  // At most one of Shard and Merge is set, since RunPlay and RunFamily read the shard options only
  // when there is nothing to merge.
  const std::vector<ShardReader>* Merge = nullptr;
  std::vector<RecordedText> Recorded;  // the strategies (a sweep: the family) as a shard records
};

constexpr std::uint64_t kMostShards = 1 << 20;

std::optional<ShardPlan> ReadShardOptions(const PlayOptions& o, const Play& p,
                                          std::size_t strategies) {
  // Without --shard, the options that depend on it are refused here, so --out without --shard is
  // an error and not a file that fails to appear.
  if (o.shard.empty()) {
    if (!o.out.empty()) Bad("--out writes a shard's file; it applies with --shard only");
    if (!o.split.empty()) Bad("--split applies with --shard only");
    return std::nullopt;
  }
  const std::size_t slash = o.shard.find('/');
  // Gives 0 for text that is no whole number. Shards count from 1, so the one range check below
  // refuses that along with the rest: '3/8' gives 3 and 8, while in '3/8/2' the second part is
  // '8/2', stops at the slash and becomes 0.
  const auto part = [&](const std::string& text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
      return uint64_t{0};
    return value;
  };
  ShardPlan plan;
  plan.Shard = slash == std::string::npos ? 0 : part(o.shard.substr(0, slash));
  plan.Shards = slash == std::string::npos ? 0 : part(o.shard.substr(slash + 1));
  if (plan.Shards < 1 || plan.Shards > kMostShards || plan.Shard < 1 || plan.Shard > plan.Shards) {
    Bad("--shard takes K/N, shard K of N parts (K from 1 to N, N up to " +
        std::to_string(kMostShards) + "), such as 3/8; not '" + o.shard + "'");
  }
  // This refusal also keeps the round-by-round sheet in RunPlay from being printed by a shard,
  // because that sheet belongs to these two kinds of course.
  if (p.Courses.Kind == CourseKind::Standard || p.Courses.Kind == CourseKind::OneClock) {
    Bad("--shard splits many courses between processes; this plays one");
  }
  // Left out, --split means the courses. The number of parts then limits the shards, so that none
  // is left empty: 5 members can make 5 shards at most, however many courses there are.
  plan.ByMembers = o.split == "members";
  const std::uint64_t parts = plan.ByMembers ? strategies : p.Courses.Count;
  if (plan.Shards > parts) {
    Bad("--shard " + o.shard + ": " + std::to_string(parts) +
        (plan.ByMembers ? " members" : " courses") + " cannot make " + std::to_string(plan.Shards) +
        " parts");
  }
  if (o.out.empty()) {
    Bad("--shard writes the shard's counts to a file; name it with --out FILE (- for the "
        "standard output)");
  }
  plan.Path = o.out;
  return plan;
}

// Plays the strategies, or the shard of them, or merges the shards: the sweep of the whole, or
// nothing when this is a shard (then `status` says how it ended).
std::optional<SweepResult> Obtain(const std::vector<Strategy>& strategies, const Play& p,
                                  SweepOptions options, const Source& source,
                                  const std::string& command,
                                  const std::vector<std::string>& commandLine, int& status) {
  // The handler is in place only while playing or merging. Before and after it Ctrl+C has its
  // default effect and ends the process at once, also while the reports are being written.
  std::signal(SIGINT, OnInterrupt);
  std::optional<SweepResult> sweep;
  {
    ProgressBar bar(isatty(STDERR_FILENO) != 0);
    // The callback refers to the bar, which ends with this block, while options lives on to the
    // end of the function. Nothing may call Progress after the block. Ending here also clears the
    // bar before the interruption notice below.
    options.Progress = [&bar](std::uint64_t done, std::uint64_t total) { bar(done, total); };
    if (source.Merge) {
      // A merge is not just adding up: it may have to play strategies again, which takes time and
      // is announced. That is why it runs under the same signal handler and progress bar as a
      // normal run.
      sweep = MergeShards(strategies, p.Courses, options, *source.Merge, [&](std::size_t s) {
        std::fprintf(stderr,
                     "veloran-lab: the Kcs percentiles of %s lie outside the ranges its shards "
                     "kept: playing it again on every course to find them\n",
                     strategies[s].Name.c_str());
      });
    } else if (source.Shard) {
      ShardHeader header;
      header.Version = VELORAN_VERSION;
      header.Command = command;
      // The merge command hands this line to Dispatch to be parsed again, so it has to remain a
      // whole command line of the command named in the header.
      header.CommandLine = WithoutShardOptions(commandLine);
      header.Strategies = source.Recorded;
      // The shard branch leaves sweep empty whether it succeeds or fails, and status carries the
      // outcome: 0 for a written file, kInterrupted when PlayShard returns false, kWriteFailed on
      // a ShardError. The callers return that status and print no figures.
      try {
        status =
            PlayShard(strategies, p.Courses, options, *source.Shard, header) ? 0 : kInterrupted;
      } catch (const ShardError& e) {
        std::cerr << "veloran-lab: " << e.what() << "\n";
        status = kWriteFailed;
      }
    } else {
      sweep = RunSweep(strategies, p.Courses, options);
    }
  }
  std::signal(SIGINT, SIG_DFL);
  if (source.Shard && status == kInterrupted) {
    std::cerr << "veloran-lab: interrupted; no shard file was written\n";
  }
  return sweep;
}

int RunPlay(const PlayOptions& o, const std::vector<LoadedStrategy>& loaded, bool comparing,
            const std::vector<std::string>& commandLine, const Source& given) {
  // The options are read and checked before the outputs further down are opened, so a wrong option
  // does not cost the user the old contents of a --json or --csv file.
  const Play p = ReadPlayOptions(o);
  Source source = given;
  if (!source.Merge) source.Shard = ReadShardOptions(o, p, loaded.size());
  if (source.Shard && source.Shard->ByMembers) Bad("--split members applies to sweep only");
  std::vector<Strategy> strategies;
  std::vector<std::string> names;
  for (const LoadedStrategy& l : loaded) {
    strategies.push_back(l.Rules);
    names.push_back(l.Rules.Name);
    // The text goes into a shard's file beside the name, so that the merge can parse the same
    // strategy again without its file. The order is that of strategies and of loaded, which are
    // paired by index below.
    source.Recorded.push_back({l.Rules.Name, l.Text});
  }
  // A shard writes its outputs' texts into its file; the merge writes the outputs.
  const bool shard = source.Shard.has_value();
  // The empty path keeps a shard from opening, and so truncating, a file that the merge is to
  // write.
  Output json(shard ? "" : o.json);
  Output csv(shard ? "" : o.csv);
  // A stream without a buffer is in a failed state from the start, so whatever is written to it is
  // dropped. It gives a shard's report writers a valid stream to hold while their texts go into
  // the shard's file.
  std::ostream nowhere(nullptr);
  // When a document goes to the standard output, the sheet, the summary and the comparison are
  // left out and the notice of an interruption moves to stderr, so that the output can be parsed.
  const bool toStdout = o.json == "-" || o.csv == "-";
  const bool oneCourse =
      p.Courses.Kind == CourseKind::Standard || p.Courses.Kind == CourseKind::OneClock;

  // The one course is played here for the printed sheet and once more in the sweep below for the
  // figures and reports. A random sample of one course does not come here: its kind is still
  // random, so it gets a summary.
  if (!comparing && oneCourse && !toStdout) {
    GameState g;
    SheetPrinter printer(std::cout);
    std::cout << "Strategy: " << strategies[0].Name << '\n'
              << (p.Courses.Kind == CourseKind::Standard
                      ? std::string("The standard course")
                      : "The course of " + CourseName(p.Courses, 0) +
                            (p.Courses.SampleIndex
                                 ? " (course " + std::to_string(*p.Courses.SampleIndex) +
                                       " of the random courses of seed " +
                                       std::to_string(p.Courses.SampleSeed) + ")"
                                 : std::string()))
              << ", round by round:\n\n";
    // PlayWave reports the rounds to the printer as they are played and leaves the final state in
    // g, which the result line then reads, so the two calls must stay in this order.
    PlayWave(strategies[0], CourseSeed(p.Courses, 0), g, &printer);
    printer.WaveResult(g);
    std::cout << '\n';
  }

  // Declared after the outputs and the null stream they write to, so they are destroyed before
  // them. options.Writers holds bare pointers, which means both reports have to live until Obtain
  // has returned.
  std::unique_ptr<JsonReport> jsonReport;
  std::unique_ptr<CsvReport> csvReport;
  SweepOptions options;
  options.Threads = p.Threads;
  options.Stop = &interrupted;
  if (!o.json.empty()) {
    jsonReport = std::make_unique<JsonReport>(shard ? nowhere : json.Stream(), p.Courses, o.rounds);
    options.Writers.push_back(jsonReport.get());
  }
  if (!o.csv.empty()) {
    csvReport =
        std::make_unique<CsvReport>(shard ? nowhere : csv.Stream(), p.Courses, names, o.rounds);
    options.Writers.push_back(csvReport.get());
  }
  int status = 0;
  std::optional<SweepResult> sweep =
      Obtain(strategies, p, options, source, comparing ? "compare" : "run", commandLine, status);
  // Empty for a shard, whose results are already in its file; status was set by Obtain.
  if (!sweep) return status;

  RunInfo run{p.Courses, sweep->Played, sweep->Interrupted, p.Above, commandLine};
  const bool sample = IsSample(p.Courses, sweep->Played);
  std::vector<Played> played;
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    // Moves the tally out of the sweep, so Tally.Strategies must not be read after this loop.
    // Tally.Pairs is untouched and is still needed by the comparison and the JSON report.
    played.push_back({strategies[i].Name, loaded[i].Text,
                      Summarise(std::move(sweep->Tally.Strategies[i]), sample, p.Above)});
  }
  if (sweep->Interrupted) {
    (toStdout ? std::cerr : std::cout)
        << "Interrupted: " << sweep->Played << " of " << p.Courses.Count
        << " courses played; the figures are over those.\n\n";
  }
  // A single course run on its own gets no summary here, because the sheet above has told its
  // result. A comparison is printed even for one course.
  if (!toStdout) {
    if (comparing) {
      PrintComparison(std::cout, played, sweep->Tally.Pairs, run);
    } else if (!oneCourse) {
      PrintSummary(std::cout, played[0], run, p.Bins);
    }
  }
  // An interrupted run still writes its reports and its plot from the courses played. Of the later
  // failures, a json or csv file that cannot be closed replaces the interrupted status, while a
  // failed plot or standard output changes the status only if it is still 0.
  status = sweep->Interrupted ? kInterrupted : 0;
  // Finish writes the closing part of the document, so it has to come before the file is closed.
  if (jsonReport) jsonReport->Finish(played, sweep->Tally.Pairs, run);
  if (!json.Close() || !csv.Close()) status = kWriteFailed;
  if (!o.plot.empty()) {
    const std::string error = Plot(o.plot, played, p.Courses);
    if (!error.empty()) {
      std::cerr << "veloran-lab: " << error << "\n";
      if (status == 0) status = kWriteFailed;
    }
  }
  // StdoutWritten stands first in the condition so that the flush and its message happen even when
  // the status is already set.
  if (!StdoutWritten() && status == 0) status = kWriteFailed;
  return status;
}

Objective ReadObjective(const std::string& text) {
  if (text.empty() || text == "mean") return {ObjectiveKind::Mean, 0};
  // 'above:50000' splits into 'above' and '50000'. Without a colon the kind is the whole text, so
  // a bare 'above' matches neither case and reaches the general message at the end, while 'above:'
  // passes an empty value that WholeNumber refuses.
  const std::size_t colon = text.find(':');
  const std::string kind = text.substr(0, colon);
  const std::string value = colon == std::string::npos ? std::string() : text.substr(colon + 1);
  if (kind == "above" && colon != std::string::npos) {
    return {ObjectiveKind::Above,
            static_cast<std::int32_t>(WholeNumber("--objective above:", value, 0,
                                                  std::numeric_limits<std::int32_t>::max()))};
  }
  if (kind == "percentile" && colon != std::string::npos) {
    const int q = static_cast<int>(WholeNumber("--objective percentile:", value, 1, 99));
    // The range of 1 to 99 is not enough: 50 passes, but 60 is refused because it is not among
    // kPercentiles. The message spells the list out by hand, so it has to change together with the
    // array.
    if (std::find(kPercentiles.begin(), kPercentiles.end(), q) == kPercentiles.end()) {
      Bad("--objective percentile: takes one of the percentiles the lab gives: 1, 5, 25, 50, "
          "75, 95 or 99, not " +
          value);
    }
    return {ObjectiveKind::Percentile, q};
  }
  Bad("--objective takes mean, above:POINTS or percentile:Q, not '" + text + "'");
}

int RunFamily(const PlayOptions& o, const LoadedFamily& loaded,
              const std::vector<std::string>& commandLine, const Source& given) {
  const Play p = ReadPlayOptions(o);
  const Objective goal = ReadObjective(o.objective);
  const std::size_t top =
      o.top.empty()
          ? 20
          : static_cast<std::size_t>(WholeNumber("--top", o.top, 1, kMostCombinationsListed));
  // An empty sample means that every member is played. A --sample-seed without --sample would have
  // no effect and is refused.
  std::optional<std::uint64_t> sample;
  if (!o.sample.empty()) {
    sample = WholeNumber("--sample", o.sample, 1, kMostCombinationsListed);
  } else if (!o.sampleSeed.empty()) {
    Bad("--sample-seed applies with --sample only");
  }
  const std::uint64_t sampleSeed = o.sampleSeed.empty()
                                       ? 1
                                       : WholeNumber("--sample-seed", o.sampleSeed, 0,
                                                     std::numeric_limits<std::uint64_t>::max());
  const Family& family = loaded.Rules;
  std::vector<Member> members;
  try {
    // A merge comes through here too and rebuilds the members from the recorded family text with
    // the --sample and --sample-seed of the recorded command line. Both calls must therefore give
    // the same members on each run, or the shards' counts would be credited to the wrong ones.
    members = sample ? family.Sample(*sample, sampleSeed) : family.Members();
  } catch (const StrategyError& e) {
    throw LoadError(loaded.Origin.Place(e));
  } catch (const FamilyError& e) {
    // The hint at --sample M is added only when the whole family was asked for; with a sample it
    // would advise what the user has already done.
    Bad(loaded.Origin.Whole() + ": " + e.what() + (sample ? "" : " (--sample M)"));
  }
  // A copy of the rules in the order of members. The members themselves are kept for the ranking,
  // where they are put together with the tallies again.
  std::vector<Strategy> strategies;
  for (const Member& m : members) strategies.push_back(m.Rules);

  Source source = given;
  if (!source.Merge) source.Shard = ReadShardOptions(o, p, strategies.size());
  // One entry for the whole family, not one for each member. In a merge, Dispatch reads this first
  // entry and parses it as a family.
  source.Recorded = {{family.Name, loaded.Text}};
  const bool shard = source.Shard.has_value();
  Output json(shard ? "" : o.json);
  Output csv(shard ? "" : o.csv);
  const bool toStdout = o.json == "-" || o.csv == "-";

  // No writers are registered here, unlike in RunPlay: the JSON and CSV of a sweep are made from
  // the finished ranking and not course by course.
  SweepOptions options;
  options.Threads = p.Threads;
  options.Stop = &interrupted;
  options.Members = true;
  int status = 0;
  std::optional<SweepResult> sweep =
      Obtain(strategies, p, options, source, "sweep", commandLine, status);
  if (!sweep) return status;

  FamilyRun run{family.Name,
                family.Parameters(),
                family.Combinations(),
                family.HasConditions(),
                sample,
                sampleSeed,
                goal,
                top};
  const RunInfo info{p.Courses, sweep->Played, sweep->Interrupted, std::nullopt, commandLine};
  // Takes over both the members and their tallies, so neither may be used afterwards; strategies
  // remains whole.
  const std::vector<RankedMember> ranked =
      RankMembers(std::move(members), std::move(sweep->Tally.Strategies),
                  IsSample(p.Courses, sweep->Played), goal);
  if (sweep->Interrupted) {
    (toStdout ? std::cerr : std::cout)
        << "Interrupted: the members' figures are over the courses each had played, about "
        << sweep->Played << " of " << p.Courses.Count << ".\n\n";
  }
  if (!toStdout) PrintRanking(std::cout, run, ranked, info);
  status = sweep->Interrupted ? kInterrupted : 0;
  // Wanted() is needed because Stream() without a path is the standard output, where the JSON
  // would otherwise land unasked.
  if (json.Wanted()) WriteRankingJson(json.Stream(), run, ranked, info);
  if (csv.Wanted()) WriteRankingCsv(csv.Stream(), run, ranked, info);
  if (!json.Close() || !csv.Close()) status = kWriteFailed;
  if (!o.plot.empty()) {
    const std::string error = PlotRanking(o.plot, run, ranked, p.Courses);
    if (!error.empty()) {
      std::cerr << "veloran-lab: " << error << "\n";
      if (status == 0) status = kWriteFailed;
    }
  }
  if (!StdoutWritten() && status == 0) status = kWriteFailed;
  return status;
}

// The courses and the threads, as run, compare and sweep take them.
void AddCourseOptions(CLI::App& app, PlayOptions& o) {
  // The parser keeps references to the fields of o, so the struct must outlive the parse. The
  // defaults in the help texts are plain words: the values themselves are set in ReadPlayOptions,
  // and a change there has to be repeated here.
  app.add_option("--course", o.course, "standard (the default), random or every-clock")
      ->check(CLI::IsMember({"standard", "random", "every-clock"}));
  app.add_option("--clock", o.clock, "play the one course of the clock time HH:MM:SS.CC");
  app.add_option("--index", o.index, "random: play course K of the sample alone");
  app.add_option("--waves", o.waves, "random: the courses to play, 1 to 8640000 (10000)");
  app.add_option("--seed", o.seed, "random: which sample of courses (1)");
  app.add_option("--limit", o.limit, "every-clock: only the first N clock times of the day");
  app.add_option("--threads", o.threads,
                 "threads to play on (default: one per processor it may use)");
}

void AddShardOptions(CLI::App& app, PlayOptions& o) {
  app.add_option("--shard", o.shard,
                 "play only shard K of N (K/N) and write its counts to --out, for merge");
  app.add_option("--out", o.out, "with --shard: the shard's file (- for stdout)");
}

void AddPlayOptions(CLI::App& app, PlayOptions& o) {
  AddCourseOptions(app, o);
  app.add_option("--above", o.above, "also give the share of waves ending above POINTS");
  app.add_option("--json", o.json,
                 "write every figure and the distribution as JSON (- for stdout)");
  app.add_option("--csv", o.csv, "write one row per course (- for stdout)");
  app.add_flag("--rounds", o.rounds,
               "add every course's rounds to --json, or make --csv a row per order");
  app.add_option("--plot", o.plot, "draw the distribution into FILE.svg or FILE.png (gnuplot)");
  app.add_option("--bins", o.bins, "rows of the terminal histogram (20)");
  AddShardOptions(app, o);
}

void AddSweepOptions(CLI::App& app, PlayOptions& o) {
  // A sweep does not register --above, --bins or --rounds. Those fields stay empty, and the shared
  // ReadPlayOptions then leaves their defaults alone.
  AddCourseOptions(app, o);
  app.add_option("--objective", o.objective,
                 "mean, above:POINTS or percentile:Q, what the ranking puts first (mean)");
  app.add_option("--top", o.top, "rows of the ranking printed (20)");
  app.add_option("--sample", o.sample, "play M members drawn at random, not every one");
  app.add_option("--sample-seed", o.sampleSeed, "with --sample: which members (1)");
  app.add_option("--json", o.json, "write every member's figures as JSON (- for stdout)");
  app.add_option("--csv", o.csv, "write one row per member (- for stdout)");
  app.add_option("--plot", o.plot,
                 "draw the objective over the first two parameters (gnuplot), FILE.svg or .png");
  AddShardOptions(app, o);
  // Offered by the sweep command alone. The check leaves 'courses', 'members' or nothing, so
  // ReadShardOptions needs to compare with one word only.
  app.add_option("--split", o.split, "with --shard: split the courses (the default) or the members")
      ->check(CLI::IsMember({"courses", "members"}));
}

struct BestOptions {
  // Raw text as in PlayOptions, where empty means not given. RunBest relies on this to refuse the
  // options that belong to the random course.
  std::string course;
  std::string objective;
  std::string seconds;
  std::string evaluations;
  std::string seed;
  std::string threads;
  std::string out;
  std::string waves;
  std::string select;
  std::string heldOut;
};

void AddBestOptions(CLI::App& app, BestOptions& o) {
  app.add_option("--course", o.course, "standard (the default) or random")
      ->check(CLI::IsMember({"standard", "random"}));
  app.add_option("--objective", o.objective,
                 "random: mean, above:POINTS or percentile:Q, what to make highest (mean)");
  app.add_option("--seconds", o.seconds, "time budget of the search (10)");
  app.add_option("--evaluations", o.evaluations,
                 "stop after this many waves instead (repeats a run exactly)");
  app.add_option("--seed", o.seed, "the search's random choices, and its samples (1)");
  app.add_option("--threads", o.threads, "threads (default: one per processor it may use)");
  app.add_option("--out", o.out, "also write the strategy to FILE");
  app.add_option("--waves", o.waves, "random: courses of the search sample (2000)");
  app.add_option("--select", o.select,
                 "random: courses of the sample that picks among the finalists (20000)");
  app.add_option("--held-out", o.heldOut,
                 "random: courses of the sample that tells the winner's figure (100000), or "
                 "every-clock");
}

int RunBest(const BestOptions& o) {
  const bool random = o.course == "random";
  if (!random) {
    // The first element names its type and the plain braces after it take the same one. An option
    // meant for the random course alone has to be added to this list, or the standard search would
    // ignore it without a word.
    for (const auto& [value, name] : {std::pair{o.objective, "--objective"},
                                      {o.waves, "--waves"},
                                      {o.select, "--select"},
                                      {o.heldOut, "--held-out"}}) {
      if (!value.empty()) Bad(std::string(name) + " applies to best --course random only");
    }
  }
  if (!o.seconds.empty() && !o.evaluations.empty()) {
    Bad("--seconds and --evaluations both end the search; give one");
  }
  const double seconds = o.seconds.empty() ? 10 : Seconds("--seconds", o.seconds);
  // 0 stands for no limit on the waves and leaves the end to the time budget. A typed 0 is
  // refused, so the two cannot be confused. The seconds keep their default of 10 even when a
  // number of waves is given.
  const std::uint64_t evaluations =
      o.evaluations.empty()
          ? 0
          : WholeNumber("--evaluations", o.evaluations, 1, std::uint64_t{1} << 50);
  const std::uint64_t seed =
      o.seed.empty() ? 1
                     : WholeNumber("--seed", o.seed, 0, std::numeric_limits<std::uint64_t>::max());
  const unsigned threads = Threads(o.threads);
  // Opened before the search, so that a path that cannot be written is known at once and not after
  // the time budget is spent.
  Output out(o.out);

  const bool tty = isatty(STDERR_FILENO) != 0;
  std::signal(SIGINT, OnInterrupt);
  // The result is collected first and written once the search is over, so the standard output and
  // the --out file get the same bytes.
  std::ostringstream text;
  bool stopped = false;
  if (!random) {
    SearchOptions options;
    options.Seconds = seconds;
    options.Evaluations = evaluations;
    options.Seed = seed;
    options.Threads = threads;
    options.Stop = &interrupted;
    // Called with the best result so far. The line is redrawn in place with a carriage return, and
    // only on a terminal, so that a log file is not filled with it; the erase sequence after the
    // search clears it.
    const SearchResult result = SearchBest(options, [&](const SearchResult& r) {
      if (tty) {
        std::fprintf(stderr, "\rbest so far %d points after %llu waves ", r.Points,
                     static_cast<unsigned long long>(r.Evaluations));
      }
    });
    if (tty) std::fprintf(stderr, "\r\033[K");
    stopped = result.Stopped;
    // The figures are written as lines starting with '#', which the strategy language takes as
    // comments, so the text can be given back to the run command as it is. Adding 0.5 before the
    // cast rounds to the nearest whole number: 1234.6 becomes 1235.
    text << "# " << result.Points << " points (" << static_cast<long long>(result.Crowns + 0.5)
         << " Kcs) on the standard course\n"
         << "# searched: " << result.Evaluations << " waves in " << result.Generations
         << " generations, seed " << seed << " (--evaluations " << result.Evaluations
         << " repeats it)" << (stopped ? "; stopped by Ctrl+C" : "") << "\n"
         << "# started from " << result.Start << " points; the linear model's best is "
         << result.LinearBound << " points\n"
         << FormatStrategy(result.Best);
  } else {
    RandomSearchOptions options;
    options.Goal = ReadObjective(o.objective);
    options.Seconds = seconds;
    options.Evaluations = evaluations;
    options.Seed = seed;
    options.Threads = threads;
    options.Stop = &interrupted;
    // These options are set only when given; otherwise the defaults of RandomSearchOptions hold,
    // which the help texts of AddBestOptions repeat in words.
    if (!o.waves.empty()) options.SearchCourses = WholeNumber("--waves", o.waves, 100, 1000000);
    if (!o.select.empty()) options.SelectCourses = WholeNumber("--select", o.select, 100, 2000000);
    if (o.heldOut == "every-clock") {
      options.HeldOutEveryClock = true;
    } else if (!o.heldOut.empty()) {
      options.HeldOutCourses = WholeNumber("--held-out", o.heldOut, 100, 6000000);
    }
    // The limits of the single options do not ensure this: their largest values add up to 1000000
    // + 2000000 + 6000000 = 9000000, more than the 8640000 courses of a day. With every-clock the
    // default HeldOutCourses still counts in the sum.
    if (options.SearchCourses + options.SelectCourses + options.HeldOutCourses > kClockTimes) {
      Bad("the three samples together take more than the 8640000 courses of the day");
    }
    const RandomSearchResult result = SearchRandomCourse(options, [&](const RandomSearchResult& r) {
      if (tty) {
        std::fprintf(stderr, "\rbest so far %s after %llu waves ", r.SearchFigure.c_str(),
                     static_cast<unsigned long long>(r.Evaluations));
      }
    });
    if (tty) std::fprintf(stderr, "\r\033[K");
    stopped = result.Stopped;
    text << DescribeRandomSearch(result, options) << FormatStrategy(result.Best);
  }
  std::signal(SIGINT, SIG_DFL);
  std::cout << text.str();
  // With no --out the stream is the standard output, which already has the text, so an empty
  // string is written instead.
  out.Stream() << (o.out.empty() ? "" : text.str());
  int status = stopped ? kInterrupted : 0;
  if (!out.Close()) status = kWriteFailed;
  if (!StdoutWritten() && status == 0) status = kWriteFailed;
  return status;
}

// Printed below the options by --help. ParseStrategy and ParseFamily decide what is accepted, so a
// change to the language there has to be brought in here by hand.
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
left, or all. A family of strategies, for sweep, adds parameters:
  vary N in 1..8                # also: vary P in 100..900 step 100, vary R in 1, 2, 3
  where N * R <= 12             # leaves combinations out
  round $R+: cheapest $N        # $N wherever a number stands
See man veloran-lab.)";

// Runs the command of the command line; for a merge, the command its shards were made by, with
// their results in place of playing.
int Dispatch(const std::vector<std::string>& commandLine,
             const std::vector<ShardReader>* merge = nullptr) {
  CLI::App app{
      "veloran-lab: plays ordering strategies on the courses of the game and estimates "
      "their chance of success"};
  app.footer(kLanguage);
  bool version = false;
  app.add_flag("--version", version, "show the version and exit");

  PlayOptions runOptions;
  CLI::App* run = app.add_subcommand("run", "play one strategy");
  // No file is allowed because the strategy may come from -e lines alone. The parser cannot demand
  // one of the two, so that is checked after the parse.
  run->add_option("strategy", runOptions.files, "strategy file (- for stdin)")->expected(0, 1);
  run->add_option("-e,--rule", runOptions.lines, "a line of strategy (repeatable)");
  AddPlayOptions(*run, runOptions);

  PlayOptions compareOptions;
  CLI::App* compare = app.add_subcommand("compare", "play several strategies on the same courses");
  compare->add_option("strategies", compareOptions.files, "strategy files")->expected(2, -1);
  AddPlayOptions(*compare, compareOptions);

  PlayOptions sweepOptions;
  CLI::App* sweep = app.add_subcommand(
      "sweep", "play every member of a family of strategies (vary) and rank them");
  sweep->add_option("family", sweepOptions.files, "family file (- for stdin)")->expected(0, 1);
  sweep->add_option("-e,--rule", sweepOptions.lines, "a line of the family (repeatable)");
  AddSweepOptions(*sweep, sweepOptions);

  std::vector<std::string> shardFiles;
  CLI::App* mergeCommand = app.add_subcommand(
      "merge", "print and write what the run of every shard's courses prints and writes");
  mergeCommand->add_option("files", shardFiles, "the shard files, one of each shard")
      ->expected(1, -1);

  BestOptions bestOptions;
  CLI::App* best = app.add_subcommand("best", "search a strong strategy");
  AddBestOptions(*best, bestOptions);

  static const std::set<std::string> kCommands = {"run", "compare", "sweep", "merge", "best"};
  // Checked before the parse so that a mistyped command gets a message listing the commands. An
  // argument starting with '-' is left to the parser, as it may be --help or --version. A new
  // subcommand has to be added to the set, or it is refused here.
  if (commandLine.size() > 1 && commandLine[1][0] != '-' && kCommands.count(commandLine[1]) == 0) {
    Bad("unknown command '" + commandLine[1] + "': run, compare, sweep, merge or best");
  }
  std::vector<char*> argv;
  // The pointers lead into the strings of commandLine, which has to stay unchanged during the
  // parse. The const_cast serves the parser's argument type.
  for (const std::string& arg : commandLine) argv.push_back(const_cast<char*>(arg.c_str()));
  // CallForHelp is itself a kind of ParseError, so its handler must come first or --help would end
  // as bad input. Other parse errors go through Bad and end with this program's status 2 instead
  // of the parser's own codes.
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    Bad(e.what());
  }
  if (version) {
    std::printf("veloran-lab %s\n", VELORAN_VERSION);
    return StdoutWritten() ? 0 : kWriteFailed;
  }
  const Source source{std::nullopt, merge, {}};
  // Merged, the strategies are those the shards played, whatever the files hold now.
  std::vector<LoadedStrategy> recorded;
  if (merge) {
    const ShardHeader& h = merge->front().Header();
    // The command named in the header must also be the one that the recorded line was parsed as,
    // which *made tells. As only these three names are known, a recorded merge or best is refused
    // and a merge cannot nest in another.
    const CLI::App* made = h.Command == "run"       ? run
                           : h.Command == "compare" ? compare
                           : h.Command == "sweep"   ? sweep
                                                    : nullptr;
    if (made == nullptr || !*made || h.Strategies.empty()) {
      throw ShardError(merge->front().Path() +
                       " is damaged: its command line is not its command's");
    }
    for (const RecordedText& r : h.Strategies) {
      // The text recorded for a sweep is a family and not a strategy; it is parsed in the sweep
      // branch below.
      if (h.Command == "sweep") break;
      recorded.push_back({ParseStrategy(r.Text), r.Text});
      // The recorded name goes over the one from the parse, so that the merged reports use the
      // name the shard was played under.
      recorded.back().Rules.Name = r.Name;
    }
  }
  if (*run) {
    // Comes before the check for files and lines, because a merge takes its strategies from the
    // shards and opens none of the files named on the recorded line.
    if (merge) return RunPlay(runOptions, recorded, false, commandLine, source);
    if (runOptions.files.empty() && runOptions.lines.empty()) {
      Bad("run needs a strategy file or -e lines");
    }
    const std::vector<LoadedStrategy> loaded = {LoadStrategy(
        runOptions.files.empty() ? std::string() : runOptions.files[0], runOptions.lines)};
    return RunPlay(runOptions, loaded, false, commandLine, source);
  }
  if (*compare) {
    if (merge) return RunPlay(compareOptions, recorded, true, commandLine, source);
    std::vector<LoadedStrategy> loaded;
    if (compareOptions.files.size() < 2) Bad("compare needs two strategy files or more");
    // The first read takes the standard input to its end, so a second '-' would find nothing left.
    if (std::count(compareOptions.files.begin(), compareOptions.files.end(), "-") > 1) {
      Bad("the standard input (-) can be read once only");
    }
    for (const std::string& file : compareOptions.files) loaded.push_back(LoadStrategy(file));
    return RunPlay(compareOptions, loaded, true, commandLine, source);
  }
  if (*sweep) {
    if (merge) {
      const RecordedText& r = merge->front().Header().Strategies.front();
      // The origin is left empty, as the text comes from a shard and not from a family file.
      LoadedFamily l{ParseFamily(r.Text), r.Text, {}};
      l.Rules.Name = r.Name;
      return RunFamily(sweepOptions, l, commandLine, source);
    }
    if (sweepOptions.files.empty() && sweepOptions.lines.empty()) {
      Bad("sweep needs a family file or -e lines");
    }
    return RunFamily(sweepOptions,
                     LoadFamily(sweepOptions.files.empty() ? std::string() : sweepOptions.files[0],
                                sweepOptions.lines),
                     commandLine, source);
  }
  if (*mergeCommand) {
    std::vector<ShardReader> shards;
    // Reading and checking the shards has a handler of its own, so that a fault found before
    // merging says 'nothing was merged' and a later one says that the merge did not finish.
    try {
      for (const std::string& file : shardFiles) shards.emplace_back(file);
      CheckShardSet(shards);
    } catch (const ShardError& e) {
      throw BadInput{e.what(), "nothing was merged"};
    }
    try {
      // Runs the command of the first shard again with the readers in place of playing. The shards
      // vector stays alive until the nested call returns, as Source keeps only a pointer to it.
      return Dispatch(shards.front().Header().CommandLine, &shards);
    } catch (const ShardError& e) {
      throw BadInput{e.what(), "the merge did not finish"};
    }
  }
  if (*best) return RunBest(bestOptions);
  // Reached when the command line names no command at all; unknown names were refused above.
  Bad("a command is needed: run, compare, sweep, merge or best (veloran-lab --help tells more)");
}

int Main(int argc, char** argv) {
  // The arguments are copied into strings so that Dispatch can take a recorded command line from a
  // shard in the same form.
  return Dispatch(std::vector<std::string>(argv, argv + argc));
}

}  // namespace

int main(int argc, char** argv) {
  // Both kinds of input fault end in status 2 with a second line on what was or was not done.
  // Failed writes and interruptions do not come this way: they are returned as statuses by the
  // commands.
  try {
    return Main(argc, argv);
  } catch (const BadInput& e) {
    std::cerr << "veloran-lab: " << e.Message << "\nveloran-lab: " << e.Outcome << "\n";
  } catch (const LoadError& e) {
    std::cerr << "veloran-lab: " << e.what() << "\nveloran-lab: nothing was played\n";
  }
  return kBadInput;
}
