// The order sheets of the first round and of every later round.
#pragma once

namespace veloran {

void FirstRoundOrderSheet();
void LaterRoundOrderSheet();

}  // namespace veloran
