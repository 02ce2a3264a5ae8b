/*
 * Turns a file, the standard input and separately given lines into one parsed strategy or family.
 * The pieces are joined into a single text, and each piece's first line number is recorded on the
 * way. The parser sees only that joined text, so the line in a StrategyError is mapped back to its
 * piece before it leaves as a LoadError.
 */
#include "lab/strategy_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace veloran::lab {

namespace {

std::string Shown(const std::string& path) {
  return path == "-" ? "the standard input" : path;
}

[[noreturn]] void CannotRead(const std::string& path, int error) {
  throw LoadError("cannot read " + Shown(path) + ": " + std::strerror(error));
}

}  // namespace

std::string ReadStrategyFile(const std::string& path) {
  const int fd = path == "-" ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) CannotRead(path, errno);
  // Opening a directory read-only succeeds, so it has to be caught here, before the first read.
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    if (fd != STDIN_FILENO) close(fd);
    CannotRead(path, EISDIR);
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Saved first, because close may overwrite errno.
      const int error = errno;
      if (fd != STDIN_FILENO) close(fd);
      CannotRead(path, error);
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    // Checked after each read, so an endless input stops at most one buffer past the limit;
    // exactly the limit is accepted.
    if (text.size() > kLargestStrategyFile) {
      if (fd != STDIN_FILENO) close(fd);
      throw LoadError(Shown(path) + ": more than " + std::to_string(kLargestStrategyFile >> 20) +
                      " MB, which no strategy file is");
    }
  }
  if (fd != STDIN_FILENO) close(fd);
  return text;
}

std::string TextOrigin::Place(const StrategyError& e) const {
  if (e.Line() == 0 || parts_.empty()) return whole_ + ": " + e.Message();
  const Part* at = &parts_.front();
  for (const Part& p : parts_) {
    if (p.FirstLine <= e.Line()) at = &p;
  }
  return at->Origin + ":" + std::to_string(e.Line() - at->FirstLine + 1) + ":" +
         std::to_string(e.Column()) + ": " + e.Message();
}

// The file followed by the lines, each part's first line in the joined text remembered.
struct JoinedText {
  std::string Text;
  TextOrigin Origin;

  JoinedText(const std::string& file, const std::vector<std::string>& lines) {
    int line = 1;
    const auto add = [&](const std::string& origin, const std::string& part) {
      // Without this newline, a file lacking a final one would run into the next piece's first
      // line.
      if (!Text.empty() && Text.back() != '\n') {
        Text += '\n';
        ++line;
      }
      Origin.parts_.push_back({origin, line});
      Text += part;
      for (char c : part) line += c == '\n' ? 1 : 0;
    };
    if (!file.empty()) add(file == "-" ? "<stdin>" : file, ReadStrategyFile(file));
    for (std::size_t i = 0; i < lines.size(); ++i) add("-e " + std::to_string(i + 1), lines[i]);
    Origin.whole_ = file.empty() ? "<command line>" : Origin.parts_.front().Origin;
  }
};

LoadedStrategy LoadStrategy(const std::string& file, const std::vector<std::string>& lines) {
  JoinedText joined(file, lines);
  try {
    LoadedStrategy loaded{ParseStrategy(joined.Text), joined.Text};
    if (loaded.Rules.Name.empty()) loaded.Rules.Name = joined.Origin.Whole();
    return loaded;
  } catch (const StrategyError& e) {
    throw LoadError(joined.Origin.Place(e));
  }
}

LoadedFamily LoadFamily(const std::string& file, const std::vector<std::string>& lines) {
  JoinedText joined(file, lines);
  try {
    // Origin is copied, not moved, since the naming below still reads it.
    LoadedFamily loaded{ParseFamily(joined.Text), joined.Text, joined.Origin};
    if (loaded.Rules.Name.empty()) loaded.Rules.Name = joined.Origin.Whole();
    return loaded;
  } catch (const StrategyError& e) {
    throw LoadError(joined.Origin.Place(e));
  }
}

}  // namespace veloran::lab
