// The conditions every clearing must leave behind, for tests and fuzzers that play waves.
#pragma once

#include <cstdint>
#include <string>

#include "core/enterprise_table.h"
#include "core/game_state.h"
#include "core/real6.h"

namespace veloran {

namespace wave_invariants_detail {

// Converts to an integer only below 2147483647 in magnitude; a larger value is shown by its raw
// bits instead, so that a broken state can still be reported.
inline std::string Show(Real6 x) {
  if (Abs(x) < FromInt(2147483647)) {
    std::string text = std::to_string(TruncToInt(x));
    if (IntPart(x) != x) text += " (not whole)";
    return text;
  }
  return "<bits " + std::to_string(x.Bits()) + ">";
}

inline bool Whole(Real6 x) {
  return IntPart(x) == x;
}

}  // namespace wave_invariants_detail

// Empty when the state is sound after a clearing, else a description of the first broken
// invariant. Every sum here adds whole numbers far below 2^39, so it is exact.
inline std::string CheckWaveInvariants(const GameState& g) {
  using wave_invariants_detail::Show;
  using wave_invariants_detail::Whole;
  const EnterpriseTable& table = Enterprises();
  const auto at = [](int s) { return " of enterprise " + std::to_string(s); };

  Real6 pointsPaid = FromInt(0);
  Real6 playerPointsPaid = FromInt(0);
  for (int s = 1; s <= EnterpriseCount; ++s) {
    // Index k pairs each value with its name below, so both arrays must keep the same order.
    const Real6 counts[] = {g.SharesLeft[s], g.SharesSold[s], g.PointsPaid[s], g.PlayerShares[s],
                            g.PlayerPointsPaid[s]};
    const char* names[] = {"SharesLeft", "SharesSold", "PointsPaid", "PlayerShares",
                           "PlayerPointsPaid"};
    for (int k = 0; k < 5; ++k) {
      // Running this first means the sums and comparisons below work on whole, non-negative
      // numbers only.
      if (!Whole(counts[k]) || counts[k] < FromInt(0)) {
        return std::string(names[k]) + at(s) + " is " + Show(counts[k]);
      }
    }
    // Shares only move between left and sold: with 500 offered and 120 sold, exactly 380 must be
    // left.
    if (g.SharesLeft[s] + g.SharesSold[s] != table.CapitalOffered[s]) {
      return "SharesLeft " + Show(g.SharesLeft[s]) + " + SharesSold " + Show(g.SharesSold[s]) +
             at(s) + " is not CapitalOffered " + Show(table.CapitalOffered[s]);
    }
    // An enterprise never sells out completely; at least one share stays.
    if (g.SharesLeft[s] < FromInt(1)) {
      return "SharesLeft" + at(s) + " is " + Show(g.SharesLeft[s]) + ", below 1";
    }
    // The player's shares and points are part of the enterprise's totals, so neither may exceed
    // them.
    if (g.PlayerShares[s] > g.SharesSold[s]) {
      return "PlayerShares " + Show(g.PlayerShares[s]) + at(s) + " exceeds SharesSold " +
             Show(g.SharesSold[s]);
    }
    if (g.PlayerPointsPaid[s] > g.PointsPaid[s]) {
      return "PlayerPointsPaid " + Show(g.PlayerPointsPaid[s]) + at(s) + " exceeds PointsPaid " +
             Show(g.PointsPaid[s]);
    }
    pointsPaid = g.PointsPaid[s] + pointsPaid;
    playerPointsPaid = g.PlayerPointsPaid[s] + playerPointsPaid;
  }
  // Checked after the loop because it needs the points paid summed over all the enterprises.
  if (g.PointsLeft != g.TotalPoints - pointsPaid) {
    return "PointsLeft " + Show(g.PointsLeft) + " is not TotalPoints " + Show(g.TotalPoints) +
           " less the points paid " + Show(pointsPaid);
  }
  // The player's points are spent or still held, and together they make 1000: with 300 paid, 700
  // must remain.
  if (g.RemainingPoints + playerPointsPaid != FromInt(1000)) {
    return "RemainingPoints " + Show(g.RemainingPoints) + " + the player's points paid " +
           Show(playerPointsPaid) + " is not 1000";
  }
  return {};
}

}  // namespace veloran
