// The screens that close a game and the run: the replay prompt and the credits.
#pragma once

#include <array>
#include <string_view>

namespace veloran {

struct GameRecords;

extern const std::array<std::string_view, 4> CreditLines;

bool AskReplay(GameRecords& game);
// Waits for a key, then closes the backdrop: the screen is back as the program found it.
void ShowCredits(GameRecords& game);

}  // namespace veloran
