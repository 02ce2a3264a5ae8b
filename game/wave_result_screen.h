// " Vysledek privatizacni vlny ".
#pragma once

namespace veloran {

struct GameRecords;

// The result table of the wave, or the notice for a player who obtained no shares.
void ShowWaveResult(GameRecords& game);

}  // namespace veloran
