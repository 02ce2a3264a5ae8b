#include "game/confirm_quit.h"

#include <cstdint>

#include "game/game_records.h"
#include "game/key_hints.h"
#include "platform/keys.h"
#include "platform/kit.h"
#include "platform/program_end.h"
#include "tui/windows.h"

namespace veloran {

namespace {

bool IsAnswer(std::uint8_t key) {
  return key == KeyEsc || key == 'A' || key == 'N' || key == 'a' || key == 'n';
}

}  // namespace

bool ConfirmQuit() {
  ShowKeyHints(KeyHints::Prompt, KeyHintRow);
  TextWindow prompt;
  DefineWindow(21, 11, 37, 3, 0, 7, FrameSingle, "", ShadowOff, prompt);
  OpenWindow(prompt);
  PlaceCursor(3, 2);
  WriteText("Opravdu chcete ukoncit hru ? (A/N)");
  CursorHidden();
  std::uint8_t key = 0;
  do {
    key = ReadKeyCode().Code;
  } while (!IsAnswer(key));
  CloseWindow(prompt);
  return key == 'A' || key == 'a';
}

void QuitIfConfirmed(GameRecords& game) {
  if (!ConfirmQuit()) return;
  // The backdrop was opened first and covers the whole screen, so closing it alone brings
  // back the screen as the program found it; the windows above it are left to the exit.
  CloseWindow(game.BackdropWindow);
  throw ProgramEnd{0};
}

}  // namespace veloran
