/*
 * Shows how the player's orders of the round turned out, one line for each enterprise with a
 * nonzero order, and waits for a key. A first pass counts the lines to size the window and a
 * second writes them, so both must use the same test. F1 and F10 lead back to the wait; another
 * key closes the window.
 */
#include "game/round_result.h"

#include <string>

#include "core/enterprise_table.h"
#include "core/real6_text.h"
#include "game/confirm_quit.h"
#include "game/enterprise_data.h"
#include "game/game_records.h"
#include "game/key_hints.h"
#include "platform/keys.h"
#include "platform/kit.h"
#include "tui/windows.h"

namespace veloran {

void ShowRoundResult(GameRecords& game) {
  const GameState& g = game.State;
  ShowKeyHints(KeyHints::RoundResult, KeyHintRow);

  int ordered = 0;
  for (int i = 1; i <= EnterpriseCount; ++i) {
    if (!g.OrderPoints[i].IsZero()) ++ordered;
  }
  if (ordered == 0) return;

  TextWindow window;
  DefineWindow(22, static_cast<std::uint8_t>((22 - ordered) / 2), 35,
               static_cast<std::uint8_t>(ordered + 3), 7, 0, FrameSingle,
               " Vysledek " + FormatInt(g.RoundNumber, 0) + ". kola ", ShadowOn, window);
  OpenWindow(window);
  PlaceCursor(3, 2);
  WriteText("Vase objednavky      byly");
  // Four orders fill rows 3 to 6, and row 7, the height of ordered + 3, is the bottom frame.
  int row = 3;
  for (int i = 1; i <= EnterpriseCount; ++i) {
    if (g.OrderPoints[i].IsZero()) continue;
    PlaceCursor(5, row);
    WriteText(Enterprises().EnterpriseName[i]);
    PlaceCursor(26, row);
    WriteText(g.Refused[i] ? "zruseny" : "prijaty");
    ++row;
  }
  CursorHidden();

  std::uint8_t key = 0;
  do {
    key = ReadKeyCode().Code;
    if (key == ScanF1) {
      ShowEnterpriseData(game);
    } else if (key == ScanF10) {
      QuitIfConfirmed(game);
    }
    ShowKeyHints(KeyHints::RoundResult, KeyHintRow);
  } while (key == ScanF1 || key == ScanF10);

  CloseWindow(window);
}

}  // namespace veloran
