// How the reports write numbers and names; shared by the report_*.cpp files alone.
#pragma once

#include <cstdint>
#include <string>

#include "lab/courses.h"
#include "lab/stats.h"

namespace veloran::lab {

std::string Fixed(double x, int decimals);
std::string Pad(const std::string& text, std::size_t width, bool right = true);
// A share as per cent with two decimals: "46.77 %".
std::string Percent(double share);

// How a figure is written when it is exact: whole, with one decimal, or a share in per cent.
enum class Style : std::uint8_t { Whole, Tenths, Share };

// The place a figure is written to: exact figures by their style, an estimate to the place of
// the second digit of its interval's half-width, but never finer than the exact figure.
struct Precision {
  int Decimals = 0;
  double Step = 1;
};
Precision PrecisionOf(const Figure& f, Style style);
// `value` (in the figure's own units, a share as per cent) to that place.
std::string Rounded(double value, Precision p);

// The figure alone when it is exact; an estimate with its interval, "7280 [7010-7550]", both
// to the place of the second digit of the interval's half-width, the interval's bounds
// rounded outwards, but never finer than the exact figure is written; "?" when not known.
std::string FigureText(const Figure& f, Style style);

// The top of the histogram's rows: the tail above it gets one row of its own.
std::int32_t TopOfHistogram(const Summary& f);

}  // namespace veloran::lab
