/*
 * Shows the player's remaining points in a window kept in the game records, so ShowRemaining
 * belongs between the opening and the closing.
 */
#include "game/remaining_window.h"

#include "core/real6_text.h"
#include "game/game_records.h"
#include "platform/kit.h"
#include "tui/windows.h"

namespace veloran {

void OpenRemainingWindow(GameRecords& game) {
  DefineWindow(2, 2, 9, 3, 7, 0, FrameSingle, " Zbyva ", ShadowOn, game.RemainingWindow);
  OpenWindow(game.RemainingWindow);
}

void CloseRemainingWindow(GameRecords& game) {
  CloseWindow(game.RemainingWindow);
}

// Leaves this window active; callers must activate their own before writing on.
void ShowRemaining(GameRecords& game) {
  ActivateWindow(game.RemainingWindow);
  PlaceCursor(3, 2);
  WriteText(FormatReal(game.State.RemainingPoints, 4, 0));
}

}  // namespace veloran
