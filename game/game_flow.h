// The program's course from start-up to exit.
#pragma once

#include "game/game_records.h"

namespace veloran {

// Plays on the given records, a fresh GameRecords for a new run; returns the exit code.
int RunGame(GameRecords& game);

}  // namespace veloran
