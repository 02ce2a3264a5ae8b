/*
 * Asks for another game and shows the farewell, both through the PromptWindow and LastKey of the
 * game's records, so one must be closed before the other opens.
 */
#include "game/closing_screens.h"

#include <cstdint>

#include "game/game_records.h"
#include "game/key_hints.h"
#include "platform/kit.h"

namespace veloran {

const std::array<std::string_view, 4> CreditLines{
    "     Tuto hru pro Vas pripravil VIRN SOFTWARE PC,",
    "distributor 1700 disket free/shareware z USA,SRN a CSFR,",
    "            autor kancelarskeho systemu VL-KANCELAR",
    "            a kadrove evidence VL-KADRY.",
};

namespace {

bool IsReplayAnswer(std::uint8_t key) {
  return key == 'A' || key == 'N' || key == 'a' || key == 'n';
}

}  // namespace

bool AskReplay(GameRecords& game) {
  DefineWindow(25, 11, 29, 3, 0, 7, FrameSingle, "", ShadowOff, game.PromptWindow);
  OpenWindow(game.PromptWindow);
  ShowKeyHints(KeyHints::Prompt, KeyHintRow);
  PlaceCursor(3, 2);
  WriteText("Chcete hrat znovu ? (A/N)");
  CursorHidden();
  // Only A or N, in either case, ends the wait; Esc is no answer here, unlike in ConfirmQuit.
  do {
    game.LastKey = ReadKeyCode().Code;
  } while (!IsReplayAnswer(game.LastKey));
  CloseWindow(game.PromptWindow);
  return game.LastKey == 'A' || game.LastKey == 'a';
}

void ShowCredits(GameRecords& game) {
  DefineWindow(10, 8, 60, 6, 7, 0, FrameSingle, "", ShadowOn, game.PromptWindow);
  OpenWindow(game.PromptWindow);
  for (int i = 1; i <= 4; ++i) {
    PlaceCursor(3, i + 1);
    WriteText(CreditLines[static_cast<std::size_t>(i - 1)]);
  }
  game.LastKey = ReadKeyCode().Code;
  CloseWindow(game.PromptWindow);
  // The backdrop lies under the other windows, so it closes last and no screen can follow this
  // one.
  CloseWindow(game.BackdropWindow);
}

}  // namespace veloran
