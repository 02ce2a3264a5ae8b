// Strategies as the command line names them: a file, the standard input, or lines given one by
// one, read within bounds and parsed as one strategy, each fault reported where it is.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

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

struct LoadedStrategy {
  Strategy Rules;
  std::string Text;  // as written, the file's lines then the given ones
};

// The file (none when empty) followed by the lines, as one strategy. Unnamed, it is named after
// the file, or "<command line>".
LoadedStrategy LoadStrategy(const std::string& file, const std::vector<std::string>& lines = {});

}  // namespace veloran::lab
