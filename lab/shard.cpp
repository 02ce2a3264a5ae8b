/*
 * Splits a sweep over separate runs and puts the results together again. PlayShard chooses one
 * shard's courses or strategies, runs them and writes a file: a header, the course writers' text
 * in blocks, the tally and an end mark. For the merge, ShardReader checks each file's header and
 * end mark, CheckShardSet makes sure that the files form one complete split and sorts them, and
 * MergeShards reads the bodies in that order, hands their text to the real writers and joins the
 * tallies. Writing and reading mirror each other token by token, so both sides have to change
 * together.
 */
#include "lab/shard.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "lab/report.h"

namespace veloran::lab {

namespace {

using nlohmann::json;

// The first line of a shard file is these two joined, "veloran-lab shard 1". The reader accepts no
// layout but its own, so kLayout has to change whenever the header or the tally is written
// differently.
constexpr const char* kMagic = "veloran-lab shard ";
constexpr int kLayout = 1;

// CutShort is for a file that ends too early, Damaged for one whose content breaks the format.
// Both are noreturn, so ReadBody can end in a call to one without returning a value.
[[noreturn]] void CutShort(const std::string& path) {
  throw ShardError(path +
                   " is cut short: its shard did not finish, or the file was not copied whole");
}

[[noreturn]] void Damaged(const std::string& path, const std::string& what) {
  throw ShardError(path + " is damaged: " + what);
}

// Tokens of a tally.
class TokenWriter {
 public:
  // Words start a new line and numbers follow a space, so a tally begins with a line break. It
  // therefore starts on its own line even when the stream text before it did not end with one.
  explicit TokenWriter(std::ostream& out) : out_(out) {}
  TokenWriter& operator<<(std::uint64_t n) {
    out_ << ' ' << n;
    return *this;
  }
  TokenWriter& operator<<(std::int32_t n) {
    out_ << ' ' << n;
    return *this;
  }
  TokenWriter& operator<<(Count128 n) {
    // The largest 128-bit number has 39 digits, so 40 places are enough. They fill from the end:
    // 120 puts 0, 2 and 1 in places 39, 38 and 37. The do-while makes sure that 0 still gives one
    // digit.
    char digits[40];
    int i = 40;
    do {
      digits[--i] = static_cast<char>('0' + static_cast<int>(n % 10));
      n /= 10;
    } while (n != 0);
    out_ << ' ';
    out_.write(digits + i, 40 - i);
    return *this;
  }
  TokenWriter& operator<<(double x) {
    char text[64];
    std::snprintf(text, sizeof text, " %a", x);  // exact, and "inf" for the open ends
    out_ << text;
    return *this;
  }
  TokenWriter& operator<<(const char* word) {
    out_ << '\n' << word;
    return *this;
  }

 private:
  std::ostream& out_;
};

// Splits at any white space, so line breaks mean nothing here. Its errors do not name the file;
// ReadBody catches them and adds the path.
class TokenReader {
 public:
  explicit TokenReader(std::istream& in) : in_(in) {}
  std::string Word() {
    std::string w;
    // The message is empty because running out of input is reported by ReadBody as a file cut
    // short, without using this text.
    if (!(in_ >> w)) throw ShardError("");
    return w;
  }
  void Expect(const char* word) {
    if (Word() != word) throw ShardError(std::string("expected \"") + word + "\"");
  }
  // The whole token must be a number that fits T: "12x" fails, and so does "-1" for an unsigned T.
  // A 128-bit count is built digit by digit instead, from at most 39 digits.
  template <typename T>
  T Whole() {
    const std::string w = Word();
    T value = 0;
    if constexpr (std::is_same_v<T, Count128>) {
      if (w.empty() || w.size() > 39) throw ShardError("a number out of range");
      for (const char c : w) {
        if (c < '0' || c > '9') throw ShardError("not a number: " + w);
        value = value * 10 + static_cast<unsigned>(c - '0');
      }
    } else {
      const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), value);
      if (error != std::errc() || end != w.data() + w.size()) {
        throw ShardError("not a number: " + w);
      }
    }
    return value;
  }
  double Real() {
    const std::string w = Word();
    char* end = nullptr;
    // strtod reads both the hexadecimal form and the "inf" that TokenWriter writes with %a, so a
    // double comes back exactly as it was.
    const double x = std::strtod(w.c_str(), &end);
    if (end != w.c_str() + w.size()) throw ShardError("not a number: " + w);
    return x;
  }
  // A count of things to read, each of at least one token, bounded so that a damaged count
  // cannot ask for more memory than a file could hold.
  std::size_t Count(std::uint64_t most = std::uint64_t{1} << 32) {
    const auto n = Whole<std::uint64_t>();
    if (n > most) throw ShardError("a count out of range");
    return static_cast<std::size_t>(n);
  }

 private:
  std::istream& in_;
};

// ReadExtreme takes the three fields in this same order; nothing in the text labels them.
void WriteExtreme(TokenWriter& w, const Extreme& e) {
  w << e.Points << e.Crowns << e.Course;
}

Extreme ReadExtreme(TokenReader& r) {
  Extreme e;
  e.Points = r.Whole<std::int32_t>();
  e.Crowns = r.Real();
  e.Course = r.Whole<std::uint64_t>();
  return e;
}

json CourseJson(const CourseSet& c) {
  json j = {{"kind", CourseKindName(c.Kind)},
            {"count", c.Count},
            {"sample_seed", c.SampleSeed},
            {"clock", c.Clock}};
  // Left out when there is none, so that no index and index 0 stay different after reading back.
  if (c.SampleIndex) j["sample_index"] = *c.SampleIndex;
  return j;
}

// Throws on a missing key, a wrong type or an unknown kind. The ShardReader constructor turns each
// of these into the report of a damaged header.
CourseSet CourseFromJson(const json& j) {
  CourseSet c;
  const std::string kind = j.at("kind");
  bool known = false;
  // The kind is found by comparing names, so a new CourseKind has to be added to this list before
  // its files can be read.
  for (const CourseKind k :
       {CourseKind::Standard, CourseKind::Random, CourseKind::EveryClock, CourseKind::OneClock}) {
    if (CourseKindName(k) == kind) {
      c.Kind = k;
      known = true;
    }
  }
  if (!known) throw std::invalid_argument("no such kind of courses");
  c.Count = j.at("count");
  c.SampleSeed = j.at("sample_seed");
  c.Clock = j.at("clock");
  if (j.contains("sample_index")) c.SampleIndex = j.at("sample_index").get<std::uint64_t>();
  return c;
}

bool SameCourses(const CourseSet& a, const CourseSet& b) {
  return a.Kind == b.Kind && a.Count == b.Count && a.SampleSeed == b.SampleSeed &&
         a.Clock == b.Clock && a.SampleIndex == b.SampleIndex;
}

// For "--threads" this accepts "--threads" and "--threads=4" but not "--threadsafe", because a
// longer word must have "=" right after the name.
bool IsOption(const std::string& arg, const char* option) {
  const std::size_t n = std::strlen(option);
  return arg == option || (arg.compare(0, n, option) == 0 && arg.size() > n && arg[n] == '=');
}

// The command line as shards are compared by it: neither the program's path nor the threads
// change what a shard counts.
std::vector<std::string> Comparable(const std::vector<std::string>& commandLine) {
  std::vector<std::string> out;
  for (std::size_t i = 1; i < commandLine.size(); ++i) {
    if (IsOption(commandLine[i], "--threads")) {
      // In the form with a space the value is the next word and is dropped too: "--threads 4 x"
      // leaves "x", as "--threads=4 x" does.
      if (commandLine[i] == "--threads") ++i;
      continue;
    }
    out.push_back(commandLine[i]);
  }
  return out;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

}  // namespace

// The words that remain keep their order. Word 0, the program's path, is kept whatever it looks
// like.
std::vector<std::string> WithoutShardOptions(const std::vector<std::string>& commandLine) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < commandLine.size(); ++i) {
    bool shardOption = false;
    for (const char* option : {"--shard", "--out", "--split"}) {
      if (i == 0 || !IsOption(commandLine[i], option)) continue;
      shardOption = true;
      if (commandLine[i] == option) ++i;
    }
    if (shardOption) continue;
    out.push_back(commandLine[i]);
  }
  return out;
}

// Orders, Ends and KcsSquares are written without a count, as ReadTally takes their sizes from the
// type it fills. Rounds, Values and the Kcs ranges vary, so a count goes before each.
void WriteTally(std::ostream& out, const SweepTally& tally) {
  TokenWriter w(out);
  // The braces turn size and flag into uint64_t, which picks one overload of the writer; a plain
  // bool would fit several equally well.
  w << "tally" << std::uint64_t{tally.Strategies.size()} << std::uint64_t{!tally.Pairs.empty()};
  for (const StrategyTally& t : tally.Strategies) {
    w << "strategy" << t.Waves << t.PointsSum << t.PointsSquares << t.KcsSum << t.KcsSquares[0]
      << t.KcsSquares[1] << t.KcsSquares[2];
    w << "best";
    WriteExtreme(w, t.Best);
    w << "worst";
    WriteExtreme(w, t.Worst);
    w << "orders";
    for (const RoundCounts& o : t.Orders) w << o.Placed << o.Accepted;
    w << "rounds";
    // Only rounds with a count above 0 are written, as pairs of index and count after the number
    // of pairs. Counts of 0, 5, 0, 7 give "2 1 5 3 7".
    std::uint64_t rounds = 0;
    for (const std::uint64_t n : t.Rounds) rounds += n != 0;
    w << rounds;
    for (std::size_t r = 0; r < t.Rounds.size(); ++r) {
      if (t.Rounds[r] != 0) w << std::uint64_t{r} << t.Rounds[r];
    }
    w << "ends" << t.Ends[0] << t.Ends[1] << t.Ends[2];
    // The values ascending, each as its step from the one before.
    const std::vector<PointCounts::Entry> values = t.Values.Sorted();
    w << "values" << std::uint64_t{values.size()};
    // Values of 300, 350 and 500 are written as 300, 50 and 150. ReadTally adds the steps up
    // again, so its sum must also start from 0.
    std::int32_t last = 0;
    for (const auto& [value, waves] : values) {
      w << static_cast<std::int32_t>(value - last) << waves;
      last = value;
    }
    w << "kcs" << t.Kcs.Zeros << std::uint64_t{t.Kcs.Ranges.size()};
    for (std::size_t r = 0; r < t.Kcs.Ranges.size(); ++r) {
      w << "range" << t.Kcs.Ranges[r].Low << t.Kcs.Ranges[r].High << t.Kcs.Ranges[r].Share
        << t.Kcs.Below[r] << std::uint64_t{t.Kcs.Kept[r].size()};
      for (const double x : t.Kcs.Kept[r]) w << x;
    }
  }
  if (!tally.Pairs.empty()) {
    w << "pairs";
    for (const auto& row : tally.Pairs) {
      for (const PairScore& p : row) w << p.Wins << p.Ties << p.Losses;
    }
  }
  out << '\n';
}

// Throws ShardError at the first token that does not fit. On success the stream stands just behind
// the last number, where ReadBody looks for the end mark.
SweepTally ReadTally(std::istream& in) {
  TokenReader r(in);
  r.Expect("tally");
  const std::size_t strategies = r.Count(std::uint64_t{1} << 24);
  const bool pairs = r.Whole<std::uint64_t>() != 0;
  // The constructor lays out the strategies and, if the flag is set, the table of pairs. The loops
  // below run over that layout, which is why the pairs need no sizes of their own in the text.
  SweepTally tally(strategies, pairs);
  for (StrategyTally& t : tally.Strategies) {
    r.Expect("strategy");
    t.Waves = r.Whole<std::uint64_t>();
    t.PointsSum = r.Whole<std::uint64_t>();
    t.PointsSquares = r.Whole<Count128>();
    t.KcsSum = r.Whole<Count128>();
    for (Count128& s : t.KcsSquares) s = r.Whole<Count128>();
    r.Expect("best");
    t.Best = ReadExtreme(r);
    r.Expect("worst");
    t.Worst = ReadExtreme(r);
    r.Expect("orders");
    for (RoundCounts& o : t.Orders) {
      o.Placed = r.Whole<std::uint64_t>();
      o.Accepted = r.Whole<std::uint64_t>();
    }
    r.Expect("rounds");
    for (std::size_t n = r.Count(t.Rounds.size()); n > 0; --n) {
      // The index may be at most the last one, so a damaged file cannot write outside Rounds.
      // Rounds that are not listed keep what the constructor gave them.
      const std::size_t round = r.Count(t.Rounds.size() - 1);
      t.Rounds[round] = r.Whole<std::uint64_t>();
    }
    r.Expect("ends");
    for (std::uint64_t& e : t.Ends) e = r.Whole<std::uint64_t>();
    r.Expect("values");
    std::int32_t value = 0;
    for (std::size_t n = r.Count(); n > 0; --n) {
      value += r.Whole<std::int32_t>();
      t.Values.Add(value, r.Whole<std::uint64_t>());
    }
    r.Expect("kcs");
    t.Kcs.Zeros = r.Whole<std::uint64_t>();
    std::vector<KcsRange> ranges(r.Count(1024));
    // Sized here, while ranges still holds its elements; it is moved away further down.
    std::vector<std::uint64_t> below(ranges.size());
    std::vector<std::vector<double>> kept(ranges.size());
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      r.Expect("range");
      ranges[i].Low = r.Real();
      ranges[i].High = r.Real();
      ranges[i].Share = r.Real();
      below[i] = r.Whole<std::uint64_t>();
      kept[i].resize(r.Count());
      for (double& x : kept[i]) x = r.Real();
    }
    // The ranges go in first and the counts and kept values of the file after them, so that the
    // file's values stand whatever KeepIn sets up.
    t.Kcs.KeepIn(std::move(ranges));
    t.Kcs.Below = std::move(below);
    t.Kcs.Kept = std::move(kept);
  }
  if (pairs) {
    r.Expect("pairs");
    for (auto& row : tally.Pairs) {
      for (PairScore& p : row) {
        p.Wins = r.Whole<std::uint64_t>();
        p.Ties = r.Whole<std::uint64_t>();
        p.Losses = r.Whole<std::uint64_t>();
      }
    }
  }
  return tally;
}

// Stands in for a course writer while a shard plays. The inner writer still formats the text, but
// its Write is not called; the text goes to the shard file and reaches a real writer when ReadBody
// runs. It holds references only, so the output and the inner writer must outlive it.
class ShardWriter::Streamed : public CourseWriter {
 public:
  Streamed(std::ostream& out, std::size_t s, CourseWriter& inner)
      : out_(out), s_(s), inner_(inner) {}
  bool WantsRounds() const override { return inner_.WantsRounds(); }
  void Format(std::string& text, std::uint64_t k, const std::vector<WaveOutcome>& outcomes,
              const std::vector<std::vector<RoundRecord>>& rounds) const override {
    inner_.Format(text, k, outcomes, rounds);
  }
  void Write(const std::string& text) override {
    if (text.empty()) return;
    // The byte count lets the text hold anything, even a line that reads "tally", since the reader
    // takes that many bytes without looking at them.
    out_ << "stream " << s_ << ' ' << text.size() << '\n' << text;
  }

 private:
  std::ostream& out_;
  std::size_t s_;
  CourseWriter& inner_;
};

// Writes the header at once, so the caller must have filled in every field of it before. The path
// "-" means the standard output, and file_ then stays empty, which Finish and Abandon test.
ShardWriter::ShardWriter(const std::string& path, const ShardHeader& header) : path_(path) {
  if (path_ == "-") {
    out_ = &std::cout;
  } else {
    // Binary, because the byte counts of the streams and the offsets used by the reader must match
    // the file exactly.
    file_ = std::make_unique<std::ofstream>(path_, std::ios::binary | std::ios::trunc);
    if (!*file_) throw ShardError("cannot write " + path_ + ": " + std::strerror(errno));
    out_ = file_.get();
  }
  // Starts as an array so that an empty list is written as [] and not as null.
  json strategies = json::array();
  for (const RecordedText& s : header.Strategies) {
    strategies.push_back({{"name", s.Name}, {"text", s.Text}});
  }
  // dump() without an indent gives a single line and escapes the line breaks inside strategy
  // texts, so the reader can fetch the whole header with one getline.
  const json h = {{"version", header.Version},
                  {"command", header.Command},
                  {"command_line", header.CommandLine},
                  {"shard", header.Shard},
                  {"shards", header.Shards},
                  {"split", header.ByMembers ? "members" : "courses"},
                  {"strategies", strategies},
                  {"courses", CourseJson(header.Courses)},
                  {"played", {header.Played.First, header.Played.End}},
                  {"members", {header.FirstMember, header.EndMember}}};
  *out_ << kMagic << kLayout << '\n' << h.dump() << '\n';
}

// Defined here because streams_ owns Streamed objects, and deleting them needs the complete class.
ShardWriter::~ShardWriter() = default;

// The writer returned belongs to this ShardWriter and lives as long as it does. It stays in place
// when streams_ grows, since the vector holds only pointers.
CourseWriter* ShardWriter::Stream(std::size_t s, CourseWriter& inner) {
  streams_.push_back(std::make_unique<Streamed>(*out_, s, inner));
  return streams_.back().get();
}

// Stream errors stick, so a failed write from any earlier point is still seen by the one test
// after the flush and close. The end mark comes last, which makes it the proof of a finished
// shard.
void ShardWriter::Finish(const SweepTally& tally) {
  WriteTally(*out_, tally);
  *out_ << "end\n";
  out_->flush();
  // Saved before close() can change it. If it is 0, the message falls back on EIO.
  const int error = errno;
  if (file_) file_->close();
  if (!*out_ || (file_ && file_->fail())) {
    throw ShardError("cannot write " + (path_ == "-" ? std::string("the standard output") : path_) +
                     ": " + std::strerror(error != 0 ? error : EIO));
  }
}

// Removes the file of a shard that did not finish. Nothing can be taken back from the standard
// output, but what went there lacks the end mark, and the reader refuses it.
void ShardWriter::Abandon() {
  if (!file_) return;
  file_->close();
  std::remove(path_.c_str());
}

// Reads the header only and notes in body_ where the rest starts. ReadBody opens the file again
// later, so a whole set can be checked before any tally is read.
ShardReader::ShardReader(const std::string& path) : path_(path) {
  struct stat info {};
  if (stat(path_.c_str(), &info) != 0) {
    throw ShardError("cannot read " + path_ + ": " + std::strerror(errno));
  }
  // Opening a directory as a stream can succeed and fail only at the first read, so it is caught
  // here with a clear message.
  if (S_ISDIR(info.st_mode))
    throw ShardError("cannot read " + path_ + ": " + std::strerror(EISDIR));
  std::ifstream in(path_, std::ios::binary);
  if (!in) throw ShardError("cannot read " + path_ + ": " + std::strerror(errno));
  std::string magic;
  std::getline(in, magic);
  // Two tests, to tell a foreign file from a shard of another layout: "veloran-lab shard 2" passes
  // this one and fails the next, which names layout 2.
  if (magic.rfind(kMagic, 0) != 0) throw ShardError(path_ + " is not a shard file of veloran-lab");
  if (magic != kMagic + std::to_string(kLayout)) {
    throw ShardError(path_ + " is a shard file of another layout (" +
                     magic.substr(std::strlen(kMagic)) + "); this veloran-lab reads layout " +
                     std::to_string(kLayout));
  }
  std::string line;
  if (!std::getline(in, line)) CutShort(path_);
  body_ = in.tellg();
  // Only a finished shard ends so; a merge should not start on one that is not.
  char end[4] = {};
  in.seekg(-4, std::ios::end);
  if (!in.read(end, 4) || std::string_view(end, 4) != "end\n") CutShort(path_);
  try {
    const json h = json::parse(line);
    header_.Version = h.at("version");
    header_.Command = h.at("command");
    header_.CommandLine = h.at("command_line").get<std::vector<std::string>>();
    header_.Shard = h.at("shard");
    header_.Shards = h.at("shards");
    header_.ByMembers = h.at("split") == "members";
    for (const json& s : h.at("strategies"))
      header_.Strategies.push_back({s.at("name"), s.at("text")});
    header_.Courses = CourseFromJson(h.at("courses"));
    header_.Played = {h.at("played").at(0), h.at("played").at(1)};
    header_.FirstMember = h.at("members").at(0);
    header_.EndMember = h.at("members").at(1);
  } catch (const std::exception&) {
    Damaged(path_, "its header does not read");
  }
  // Later code hands Shard - 1 and Shards to PartOf and subtracts the start of a range from its
  // end, so these bounds must hold first. Whether the members fit the strategies is checked in
  // MergeShards.
  if (header_.Shards == 0 || header_.Shard < 1 || header_.Shard > header_.Shards ||
      header_.Played.End < header_.Played.First || header_.Played.End > header_.Courses.Count ||
      header_.EndMember < header_.FirstMember) {
    Damaged(path_, "its header does not add up");
  }
}

// Expects any number of stream blocks, then one tally and the end mark. Stream s goes to
// writers[s] as soon as it is read, so the writers must be given in the order used when the shard
// was played.
SweepTally ShardReader::ReadBody(const std::vector<CourseWriter*>& writers) const {
  std::ifstream in(path_, std::ios::binary);
  if (!in) throw ShardError("cannot read " + path_ + ": " + std::strerror(errno));
  in.seekg(body_);
  std::string line;
  std::string text;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    // The line break that comes before "tally" shows up here as an empty line.
    if (word.empty()) continue;
    if (word == "stream") {
      std::size_t s = 0;
      std::size_t bytes = 0;
      if (!(words >> s >> bytes) || s >= writers.size() || bytes > (std::size_t{1} << 32)) {
        Damaged(path_, "a stream it holds does not read");
      }
      text.resize(bytes);
      if (!in.read(text.data(), static_cast<std::streamsize>(bytes))) CutShort(path_);
      writers[s]->Write(text);
      continue;
    }
    if (word != "tally") Damaged(path_, "unexpected \"" + line.substr(0, 40) + "\"");
    // ReadTally expects the word itself, so the line is given back: "tally 3 1" has 9 characters
    // and its line break makes 10 bytes.
    in.seekg(-static_cast<std::streamoff>(line.size() + 1), std::ios::cur);
    SweepTally tally;
    try {
      tally = ReadTally(in);
    } catch (const ShardError& e) {
      // The same exception covers both cases; having reached the end of the file tells a short one
      // from one with wrong content.
      if (in.eof()) CutShort(path_);
      Damaged(path_, std::string("its tally does not read: ") + e.what());
    }
    std::string end;
    if (!(in >> end)) CutShort(path_);
    if (end != "end") Damaged(path_, "something follows its tally");
    return tally;
  }
  CutShort(path_);
}

// Returns false if interrupted, and then leaves no file on disk. With ByMembers the shard plays
// some of the strategies on all courses, otherwise all strategies on some of the courses.
bool PlayShard(const std::vector<Strategy>& strategies, const CourseSet& courses,
               SweepOptions options, const ShardPlan& plan, ShardHeader header) {
  header.Shard = plan.Shard;
  header.Shards = plan.Shards;
  header.ByMembers = plan.ByMembers;
  header.Courses = courses;
  std::vector<Strategy> mine;
  if (plan.ByMembers) {
    // plan.Shard counts from 1 and PartOf from 0. MergeShards makes the same call to check the
    // members, so the two must stay alike.
    const CourseRange members = PartOf(strategies.size(), plan.Shard - 1, plan.Shards);
    mine.assign(strategies.begin() + static_cast<std::ptrdiff_t>(members.First),
                strategies.begin() + static_cast<std::ptrdiff_t>(members.End));
    header.FirstMember = members.First;
    header.EndMember = members.End;
    header.Played = AllOf(courses);
  } else {
    mine = strategies;
    header.EndMember = strategies.size();
    // The ranges the whole sweep would keep, chosen by every shard alike.
    if (!options.Members && !options.KcsRanges && courses.Count > options.KeepEveryKcs) {
      // The pilot must not depend on this shard's part, so any limit on the courses is lifted
      // first. Shards whose pilots gave different ranges cannot be merged.
      options.Courses.reset();
      options.KcsRanges = PilotKcsRanges(strategies, courses, options);
      if (!options.KcsRanges) return false;
    }
    header.Played = PartOf(courses, plan.Shard - 1, plan.Shards);
    options.Courses = header.Played;
  }
  // Opened only after the pilot, so an interruption there has no file to remove, and after Played
  // is set, since the header is written right away.
  ShardWriter file(plan.Path, header);
  std::vector<CourseWriter*> streams;
  for (std::size_t s = 0; s < options.Writers.size(); ++s) {
    streams.push_back(file.Stream(s, *options.Writers[s]));
  }
  // options is a copy, so the caller's own writers are left as they were.
  options.Writers = streams;
  SweepResult result;
  try {
    result = RunSweep(mine, courses, options);
  } catch (...) {
    file.Abandon();
    throw;
  }
  if (result.Interrupted) {
    file.Abandon();
    return false;
  }
  file.Finish(result.Tally);
  return true;
}

// The shards must have passed CheckShardSet: their order here is the order in which the stream
// text reaches the writers, and a gap would go unnoticed.
SweepResult MergeShards(const std::vector<Strategy>& strategies, const CourseSet& courses,
                        const SweepOptions& options, const std::vector<ShardReader>& shards,
                        const std::function<void(std::size_t strategy)>& replaying) {
  SweepResult whole;
  whole.Tally = SweepTally(strategies.size(), !options.Members);
  bool first = true;
  for (const ShardReader& shard : shards) {
    const ShardHeader& h = shard.Header();
    SweepTally part = shard.ReadBody(options.Writers);
    const CourseRange members = h.ByMembers ? PartOf(strategies.size(), h.Shard - 1, h.Shards)
                                            : CourseRange{0, strategies.size()};
    // The last condition asks for pair scores exactly when options.Members is off.
    if (h.FirstMember != members.First || h.EndMember != members.End ||
        part.Strategies.size() != members.End - members.First ||
        part.Pairs.empty() == !options.Members) {
      Damaged(shard.Path(), "its strategies are not those of its shard");
    }
    const std::uint64_t played = h.Played.End - h.Played.First;
    for (std::size_t s = 0; s < part.Strategies.size(); ++s) {
      if (part.Strategies[s].Waves != played) {
        Damaged(shard.Path(), "its tally does not hold every course of its shard");
      }
    }
    if (h.ByMembers) {
      for (std::size_t s = 0; s < part.Strategies.size(); ++s) {
        whole.Tally.Strategies[members.First + s] = std::move(part.Strategies[s]);
      }
      // Set, not added, because these shards all played the same courses: three shards of 1000
      // courses still make 1000. Split by courses, the same three add up to 3000 below.
      whole.Played = played;
      continue;
    }
    if (first) {
      // The first part is taken over whole, Kcs ranges included, and the later ones are merged
      // into it. Merge throws if their ranges differ, hence the first path in that message.
      whole.Tally = std::move(part);
      if (!options.Members) {
        for (StrategyTally& t : whole.Tally.Strategies) t.Values.UseTable();
      }
      first = false;
    } else {
      try {
        whole.Tally.Merge(part);
      } catch (const std::logic_error&) {
        throw ShardError(shard.Path() + " and " + shards.front().Path() +
                         " kept the Kcs of different ranges: their pilots differ");
      }
    }
    whole.Played += played;
  }
  whole.WorkersEnded = std::chrono::steady_clock::now();
  // With options.Members the merge ends here, without the replay for Kcs percentiles.
  if (options.Members) return whole;
  for (std::size_t s = 0; s < strategies.size(); ++s) {
    if (!KcsPercentilesShown(whole.Tally.Strategies[s]) && replaying) replaying(s);
  }
  SweepOptions again = options;
  // The text of the courses has already come from the shards, so the replay must not write it a
  // second time. Courses is reset so that the replay is not held to a part.
  again.Writers.clear();
  again.Courses.reset();
  whole.Interrupted = !PlayAgainForKcsPercentiles(strategies, courses, whole.Tally, again);
  return whole;
}

// Needs at least one shard. Every file is compared with the first, from version and command down
// to the command line, so the message names the broadest difference. On return the shards are
// complete and in ascending order.
void CheckShardSet(std::vector<ShardReader>& shards) {
  const ShardReader& first = shards.front();
  const ShardHeader& a = first.Header();
  for (const ShardReader& other : shards) {
    const ShardHeader& b = other.Header();
    const std::string both = first.Path() + " and " + other.Path();
    if (b.Version != a.Version) {
      throw ShardError(both + " were written by different versions of veloran-lab (" + a.Version +
                       " and " + b.Version + "); shards merge only with their own version");
    }
    if (b.Command != a.Command) {
      throw ShardError(first.Path() + " is a shard of " + a.Command + ", " + other.Path() + " of " +
                       b.Command);
    }
    if (!SameCourses(a.Courses, b.Courses)) {
      throw ShardError(both + " played different courses: " + CourseTitle(a.Courses) + ", and " +
                       CourseTitle(b.Courses));
    }
    if (b.Strategies.size() != a.Strategies.size()) {
      throw ShardError(both + " played different strategies");
    }
    for (std::size_t i = 0; i < a.Strategies.size(); ++i) {
      if (!(a.Strategies[i] == b.Strategies[i])) {
        throw ShardError(
            both + " played different strategies: " +
            (a.Strategies[i].Name != b.Strategies[i].Name
                 ? "\"" + a.Strategies[i].Name + "\" and \"" + b.Strategies[i].Name + "\""
                 : "the text of \"" + a.Strategies[i].Name + "\" differs"));
      }
    }
    if (b.Shards != a.Shards || b.ByMembers != a.ByMembers) {
      throw ShardError(first.Path() + " is shard " + std::to_string(a.Shard) + "/" +
                       std::to_string(a.Shards) + (a.ByMembers ? " of the members" : "") + ", " +
                       other.Path() + " shard " + std::to_string(b.Shard) + "/" +
                       std::to_string(b.Shards) + (b.ByMembers ? " of the members" : "") +
                       ": not parts of one split");
    }
    if (Comparable(b.CommandLine) != Comparable(a.CommandLine)) {
      throw ShardError(both + " were made by different command lines: \"" +
                       Joined(Comparable(a.CommandLine)) + "\" and \"" +
                       Joined(Comparable(b.CommandLine)) + "\"");
    }
  }
  for (const ShardReader& s : shards) {
    const ShardHeader& h = s.Header();
    // Worked out anew from the shard's number, so a header whose range is valid but belongs to
    // another shard is caught.
    if (h.Played != (h.ByMembers ? AllOf(h.Courses) : PartOf(h.Courses, h.Shard - 1, h.Shards))) {
      Damaged(s.Path(), "the courses it says it played are not those of its shard");
    }
  }
  // Equal numbers keep the order given, so the message about a double names the paths in that
  // order. The sort may put another shard in front, so a can show a different header afterwards;
  // only a.Shards is used from here, and it is the same in all.
  std::stable_sort(shards.begin(), shards.end(), [](const ShardReader& x, const ShardReader& y) {
    return x.Header().Shard < y.Header().Shard;
  });
  for (std::size_t i = 1; i < shards.size(); ++i) {
    if (shards[i].Header().Shard == shards[i - 1].Header().Shard) {
      throw ShardError("shard " + std::to_string(shards[i].Header().Shard) + " of " +
                       std::to_string(a.Shards) + " is given twice: " + shards[i - 1].Path() +
                       " and " + shards[i].Path());
    }
  }
  std::vector<std::uint64_t> missing;
  std::size_t at = 0;
  // The shards are sorted and free of doubles, so one pass is enough: 1, 2 and 4 of 5 leave 3 and
  // 5 missing.
  for (std::uint64_t k = 1; k <= a.Shards; ++k) {
    if (at < shards.size() && shards[at].Header().Shard == k) {
      ++at;
    } else {
      missing.push_back(k);
    }
  }
  if (!missing.empty()) {
    std::string list;
    // Names ten at most. Two missing read "3 and 5"; with twelve, the first ten are joined by
    // commas and " and 2 more" follows.
    for (std::size_t i = 0; i < missing.size() && i < 10; ++i) {
      list += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + std::to_string(missing[i]);
    }
    if (missing.size() > 10) list += " and " + std::to_string(missing.size() - 10) + " more";
    throw ShardError(std::string(missing.size() == 1 ? "shard " : "shards ") + list + " of " +
                     std::to_string(a.Shards) + (missing.size() == 1 ? " is" : " are") +
                     " missing: the merge needs every shard");
  }
}

}  // namespace veloran::lab
