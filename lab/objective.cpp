/*
 * Links an objective to the summaries: the threshold to summarise with, the one figure to read
 * back, and the words and units to print. A share above a limit is there to read when the summary
 * was made with the threshold given here. ObjectiveText builds on ObjectiveCell and adds the unit,
 * which a share does without.
 */
#include "lab/objective.h"

#include "lab/report_format.h"

namespace veloran::lab {

std::optional<std::int32_t> ObjectiveThreshold(const Objective& objective) {
  if (objective.Kind == ObjectiveKind::Above) return objective.Value;
  return std::nullopt;
}

Figure ObjectiveFigure(const Summary& figures, const Objective& objective) {
  switch (objective.Kind) {
    case ObjectiveKind::Mean:
      return figures.MeanPoints;
    case ObjectiveKind::Above:
      // A summary made without a threshold holds no share, and a default Figure is returned for
      // it.
      return figures.Above.value_or(Figure{});
    case ObjectiveKind::Percentile:
      // PointsPercentile runs parallel to kPercentiles, so the position found is the index; a
      // value not listed there falls through to a default Figure.
      for (std::size_t i = 0; i < kPercentiles.size(); ++i) {
        if (kPercentiles[i] == objective.Value) return figures.PointsPercentile[i];
      }
      break;
  }
  return {};
}

std::string ObjectiveName(const Objective& objective) {
  switch (objective.Kind) {
    case ObjectiveKind::Mean:
      return "the mean of the points";
    case ObjectiveKind::Above:
      return "the share of waves above " + std::to_string(objective.Value) + " points";
    case ObjectiveKind::Percentile:
      return "percentile " + std::to_string(objective.Value) + " of the points";
  }
  return {};
}

std::string ObjectiveCell(const Figure& figure, const Objective& objective) {
  switch (objective.Kind) {
    case ObjectiveKind::Mean:
      return FigureText(figure, Style::Tenths);
    case ObjectiveKind::Above:
      return FigureText(figure, Style::Share);
    case ObjectiveKind::Percentile:
      return FigureText(figure, Style::Whole);
  }
  return {};
}

std::string ObjectiveText(const Figure& figure, const Objective& objective) {
  return ObjectiveCell(figure, objective) +
         (objective.Kind == ObjectiveKind::Above ? "" : " points");
}

}  // namespace veloran::lab
