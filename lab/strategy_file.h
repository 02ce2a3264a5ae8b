// Strategies as the command line names them: a file, the standard input, or lines given one by
// one, read within bounds and parsed as one strategy, each fault reported where it is.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "lab/family.h"
#include "lab/strategy.h"

namespace veloran::lab {

// The whole message: "FILE:LINE:COLUMN: what is wrong", "cannot read FILE: why".
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Strategy files are small; anything larger is not one.
inline constexpr std::size_t kLargestStrategyFile = 1 << 20;

// The text of a strategy file, or of the standard input for "-".
std::string ReadStrategyFile(const std::string& path);

// Where the lines of a text joined from a file and lines given one by one came from, to name
// the place of a fault in it.
class TextOrigin {
 public:
  // "FILE:LINE:COLUMN: what is wrong", or "FILE: what is wrong" for a fault of the whole text.
  std::string Place(const StrategyError& error) const;
  // The file, "<stdin>", or "<command line>" without a file.
  const std::string& Whole() const { return whole_; }

 private:
  friend struct JoinedText;
  struct Part {
    std::string Origin;
    int FirstLine;
  };
  std::vector<Part> parts_;
  std::string whole_;
};

struct LoadedStrategy {
  Strategy Rules;
  std::string Text;  // as written, the file's lines then the given ones
};

// The file (none when empty) followed by the lines, as one strategy. Unnamed, it is named after
// the file, or "<command line>".
LoadedStrategy LoadStrategy(const std::string& file, const std::vector<std::string>& lines = {});

struct LoadedFamily {
  Family Rules;
  std::string Text;
  TextOrigin Origin;  // for the faults that making its members finds
};

// The same for a family (a strategy is a family of one); unnamed, it is named as a strategy is.
LoadedFamily LoadFamily(const std::string& file, const std::vector<std::string>& lines = {});

}  // namespace veloran::lab
