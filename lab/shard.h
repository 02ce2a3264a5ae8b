// Shards: a run, a comparison or a sweep split into parts by a fixed rule (PartOf, of the
// courses or of a family's members), each part played by its own process, anywhere, and its
// exact counts written to a shard file; merging the files of every part gives the very tally
// of the whole, and so the very reports. A shard file is text:
//
//   veloran-lab shard 1                 what it is, and the layout's version
//   {...}                               the header: one line of JSON (ShardHeader)
//   stream S BYTES                      a piece of streamed output S (a CourseWriter's text),
//   ...BYTES bytes...                   in course order; any number of them
//   tally BYTES                         the tally, in the tokens of WriteTally
//   ...BYTES bytes...
//   end                                 written last: a file without it is cut short
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "lab/courses.h"
#include "lab/sweep.h"
#include "lab/tally.h"

namespace veloran::lab {

// A shard file that cannot be read, or a set of them that cannot be merged: the whole message.
class ShardError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A strategy (or a family) as its shard recorded it, so that the merge needs none of the files.
struct RecordedText {
  std::string Name;
  std::string Text;
  friend bool operator==(const RecordedText&, const RecordedText&) = default;
};

struct ShardHeader {
  std::string Version;                   // the program's
  std::string Command;                   // run, compare or sweep
  std::vector<std::string> CommandLine;  // as given, without --shard and --out
  std::uint64_t Shard = 1;               // this part, 1 to Shards
  std::uint64_t Shards = 1;
  bool ByMembers = false;                // a sweep's members were split, not the courses
  std::vector<RecordedText> Strategies;  // a run's or a comparison's; a sweep's family
  CourseSet Courses;                     // the whole set
  CourseRange Played;                    // the courses of this part
  std::uint64_t FirstMember = 0;         // the members of this part: FirstMember..EndMember-1
  std::uint64_t EndMember = 0;
};

// Writes a shard file: the header at once, the streamed texts as the sweep hands them over,
// and the tally when it is done.
class ShardWriter {
 public:
  // Throws ShardError when the file cannot be written; "-" is the standard output.
  ShardWriter(const std::string& path, const ShardHeader& header);
  ~ShardWriter();
  // A writer that formats as `inner` does and puts the texts into the file as stream `s`.
  CourseWriter* Stream(std::size_t s, CourseWriter& inner);
  // The tally and the end; throws ShardError when the file could not take them.
  void Finish(const SweepTally& tally);
  // Removes a file that will not be finished.
  void Abandon();

 private:
  class Streamed;
  std::string path_;
  std::unique_ptr<std::ofstream> file_;
  std::ostream* out_;
  std::vector<std::unique_ptr<Streamed>> streams_;
};

// A shard file's header, read and checked; the rest is read by ReadBody.
class ShardReader {
 public:
  explicit ShardReader(const std::string& path);
  const std::string& Path() const { return path_; }
  const ShardHeader& Header() const { return header_; }
  // Hands each streamed text to writers[S] in the order written, then returns the tally; its
  // strategies are the members FirstMember..EndMember-1 of a sweep split by members.
  SweepTally ReadBody(const std::vector<CourseWriter*>& writers) const;

 private:
  std::string path_;
  ShardHeader header_;
  std::streamoff body_ = 0;
};

// Checks that the files are the shards of one command, every shard once, and puts them in the
// order of their shards; ShardError names the files at fault and what differs.
void CheckShardSet(std::vector<ShardReader>& shards);

// Which shard to play and where its file goes ("-": the standard output).
struct ShardPlan {
  std::uint64_t Shard = 1;  // 1 to Shards
  std::uint64_t Shards = 1;
  bool ByMembers = false;  // split the strategies (a family's members), not the courses
  std::string Path;
};

// Plays the plan's shard of the strategies on the courses and writes its file; `header` says
// what the shard is of (its command, command line and strategies), the rest is filled in here.
// Played in courses, every shard keeps the Kcs in the ranges the whole set's pilot chooses
// (unless options.KcsRanges gives them), so that the shards' tallies merge. False, and no file,
// when stopped; ShardError when the file cannot be written.
bool PlayShard(const std::vector<Strategy>& strategies, const CourseSet& courses,
               SweepOptions options, const ShardPlan& plan, ShardHeader header);

// The sweep of the whole set from the files of its shards (checked by CheckShardSet), as
// RunSweep would have played it: the writers get every streamed text in course order, and a
// strategy whose Kcs percentiles lie outside the ranges its shards kept is played again here,
// keeping every value (`replaying` is told of each first). ShardError when a file does not
// read or does not fit the strategies.
SweepResult MergeShards(const std::vector<Strategy>& strategies, const CourseSet& courses,
                        const SweepOptions& options, const std::vector<ShardReader>& shards,
                        const std::function<void(std::size_t strategy)>& replaying = {});

// The tally of a part in whitespace-separated tokens, and back: whole numbers as they are, Kcs
// as exact hexadecimal floating point.
void WriteTally(std::ostream& out, const SweepTally& tally);
SweepTally ReadTally(std::istream& in);

// The command line without the options that say which shard to play, how the whole is split
// and where the shard's file goes: the command line of the whole.
std::vector<std::string> WithoutShardOptions(const std::vector<std::string>& commandLine);

}  // namespace veloran::lab
