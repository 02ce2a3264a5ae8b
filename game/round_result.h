// " Vysledek N. kola ": which of the round's orders were accepted.
#pragma once

namespace veloran {

struct GameRecords;

// Lists the round's orders as accepted or refused; shows nothing when nothing was ordered.
void ShowRoundResult(GameRecords& game);

}  // namespace veloran
