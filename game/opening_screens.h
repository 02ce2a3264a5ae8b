// The screens that open the run: the backdrop under everything and the intro.
#pragma once

#include <array>
#include <string_view>

namespace veloran {

struct GameRecords;

extern const std::array<std::string_view, 19> IntroText;

void OpenBackdrop(GameRecords& game);
void ShowIntro(GameRecords& game);

}  // namespace veloran
