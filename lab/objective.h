// What a search or a sweep makes highest of the figures of a strategy's waves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "lab/stats.h"

namespace veloran::lab {

enum class ObjectiveKind : std::uint8_t { Mean, Above, Percentile };

// The mean of the points, the share above Value points, or the Value-th percentile of the
// points (one of kPercentiles).
struct Objective {
  ObjectiveKind Kind = ObjectiveKind::Mean;
  std::int32_t Value = 0;
};

// The threshold the figures must be summarised with for the objective (Summarise's `above`).
std::optional<std::int32_t> ObjectiveThreshold(const Objective& objective);
// The objective's figure in a summary (summarised with ObjectiveThreshold).
Figure ObjectiveFigure(const Summary& figures, const Objective& objective);
// "the mean of the points", "the share of waves above 5000 points", "percentile 50 of the points"
std::string ObjectiveName(const Objective& objective);
// The figure as the reports write it: "7280 [7010-7550] points", "46.77 %".
std::string ObjectiveText(const Figure& figure, const Objective& objective);
// The figure alone, "7280 [7010-7550]" or "46.77 %", without the unit of points.
std::string ObjectiveCell(const Figure& figure, const Objective& objective);

}  // namespace veloran::lab
