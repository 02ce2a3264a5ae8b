// The order sheets of the first round and of every later round.
#pragma once

namespace veloran {

struct GameRecords;

void FirstRoundOrderSheet(GameRecords& game);
void LaterRoundOrderSheet(GameRecords& game);

}  // namespace veloran
