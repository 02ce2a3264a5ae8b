// The bottom row that names the active keys of a screen.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace veloran {

// The eight variants, named by the screens that show them.
enum class KeyHints : std::uint8_t {
  Intro = 1,
  EnterpriseData = 2,
  CourseChoice = 3,
  OrderSheet = 4,
  PointsEntry = 5,
  RoundResult = 6,
  WaveResult = 7,
  Prompt = 8,  // an empty row under a yes/no question
};

// Every screen draws its hints on the bottom row.
inline constexpr std::uint8_t KeyHintRow = 25;

// The texts of a variant, highlighted and normal by turns, starting with a highlighted one;
// none for Prompt and any value outside the eight.
const std::vector<std::string_view>& KeyHintSegments(KeyHints variant);

// Any value outside the eight only clears the row, like Prompt. Column 80 is never written.
// The caller's window and attribute are left as they were.
void ShowKeyHints(KeyHints variant, std::uint8_t row);

}  // namespace veloran
