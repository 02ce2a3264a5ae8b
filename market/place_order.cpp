/*
 * Points move between RemainingPoints and OrderPoints: the old order goes back first, so the new
 * one is checked against everything then available.
 */
#include "market/place_order.h"

namespace veloran {

OrderRefusal CheckOrderPoints(std::uint16_t points, Real6 available, Real6 blockPoints) {
  const auto step = static_cast<std::uint16_t>(TruncToInt(blockPoints));
  if (FromInt(points) > available) return OrderRefusal::NotEnoughPoints;
  if (points % step != 0) return OrderRefusal::NotBlockMultiple;
  return OrderRefusal::Accepted;
}

std::uint16_t WithdrawOrder(GameState& state, int i) {
  // OrderPoints[i] keeps its value, so a second withdrawal with no booking between would credit
  // the same points twice.
  state.RemainingPoints = state.OrderPoints[i] + state.RemainingPoints;
  return static_cast<std::uint16_t>(TruncToInt(state.OrderPoints[i]));
}

void BookOrder(GameState& state, int i, std::uint16_t points) {
  state.OrderPoints[i] = FromInt(points);
  state.RemainingPoints = state.RemainingPoints - state.OrderPoints[i];
  // Blocks bought times shares per block: 600 points, at 200 points for 3 shares, give 9 shares.
  state.OrderShares[i] = (FromInt(points) / state.BlockPoints[i]) * state.BlockShares[i];
}

OrderRefusal PlaceOrder(GameState& state, int i, std::uint16_t points) {
  const std::uint16_t previous = WithdrawOrder(state, i);
  const OrderRefusal verdict =
      CheckOrderPoints(points, state.RemainingPoints, state.BlockPoints[i]);
  BookOrder(state, i, verdict == OrderRefusal::Accepted ? points : previous);
  return verdict;
}

}  // namespace veloran
