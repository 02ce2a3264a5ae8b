// The text forms of numbers: what the screens print and what the line editor reads back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/real6.h"

namespace veloran {

// At most 11 significant digits are shown (of the first twelve, cut, not rounded), positions
// beyond them print as 0; w is a minimum width, d the number of decimals.
std::string FormatReal(Real6 x, int w, int d);
std::string FormatInt(std::int32_t n, int w);

// ErrorPos is the 1-based position of the first character not consumed, 0 when the whole text
// is a number; on error Value is 0.
struct IntParse {
  std::int32_t Value = 0;
  int ErrorPos = 0;
};
struct RealParse {
  Real6 Value;
  int ErrorPos = 0;
};
IntParse ParseInt(std::string_view text);
RealParse ParseReal(std::string_view text);

}  // namespace veloran
