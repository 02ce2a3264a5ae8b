// Booking one order on the sheet: what the points dialog accepts, and what an order does to the
// points left. The order sheet, the strategy lab and the tests all book through here, so none of
// them can place an order a player could not.
#pragma once

#include <cstdint>

#include "core/game_state.h"

namespace veloran {

// Why the points dialog refuses a number of points; Accepted when it takes it.
enum class OrderRefusal : std::uint8_t { Accepted, NotEnoughPoints, NotBlockMultiple };

// The dialog's rule: no more than `available` points, and a whole multiple of the block
// (`blockPoints`, a whole number of points, never below 1).
OrderRefusal CheckOrderPoints(std::uint16_t points, Real6 available, Real6 blockPoints);

// Gives enterprise i's current order back to RemainingPoints before it is changed, and returns
// its points, which the dialog offers again.
std::uint16_t WithdrawOrder(GameState& state, int i);

// Books `points` (a whole number of blocks) on enterprise i after WithdrawOrder.
void BookOrder(GameState& state, int i, std::uint16_t points);

// The whole change of one order, as a player makes it on the sheet: withdraw, then book
// `points` when the dialog would accept them, else book the old order again (as Esc does).
OrderRefusal PlaceOrder(GameState& state, int i, std::uint16_t points);

}  // namespace veloran
