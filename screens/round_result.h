#pragma once

namespace veloran {

// Lists the round's orders as accepted or refused; shows nothing when nothing was ordered.
void ShowRoundResult();

}  // namespace veloran
