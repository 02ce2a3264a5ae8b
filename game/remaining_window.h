// The " Zbyva " window: the player's remaining points, open under every screen of a wave.
#pragma once

namespace veloran {

struct GameRecords;

void OpenRemainingWindow(GameRecords& game);
void CloseRemainingWindow(GameRecords& game);
void ShowRemaining(GameRecords& game);

}  // namespace veloran
