// "Opravdu chcete ukoncit hru ? (A/N)".
#pragma once

namespace veloran {

struct GameRecords;

bool ConfirmQuit();
// On yes closes the backdrop, which brings back the screen as the program found it, and ends
// the program with exit code 0 (throws ProgramEnd).
void QuitIfConfirmed(GameRecords& game);

}  // namespace veloran
