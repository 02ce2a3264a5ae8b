/*
 * Writes a wave as text tables, one per round and one for the result. A round takes two calls in a
 * fixed order: when the sheet closes, the points ordered, the points left and the trend marks are
 * saved; when the round clears, the rows are printed from those saved values together with the
 * cleared state. The final table comes from a separate call, made after the wave has ended.
 */
#include "lab/sheet_printer.h"

#include "core/enterprise_table.h"
#include "core/real6_text.h"
#include "lab/report_format.h"
#include "market/wave_valuation.h"

namespace veloran::lab {

std::string TrendText(const TrendMarkText& mark) {
  std::string text;
  for (char c : mark) {
    // Codes 24 and 25 become the up and down arrows. In UTF-8 an arrow takes three bytes but one
    // column, so the text's size is no longer its width.
    if (c == 24) {
      text += "\u2191";
    } else if (c == 25) {
      text += "\u2193";
    } else {
      text += c;
    }
  }
  return text;
}

void SheetPrinter::SheetClosed(const GameState& g) {
  out_ << "Round " << static_cast<int>(g.RoundNumber) << '\n';
  out_ << "  Enterprise            Price  Change  Order  Shares  Result    Held\n";
  for (int s = 1; s <= EnterpriseCount; ++s) {
    ordered_[s] = static_cast<std::uint16_t>(TruncToInt(g.OrderPoints[s]));
  }
  // Saved now because RoundCleared prints it beside the RemainingPoints it finds after the
  // clearing.
  leftAfterOrders_ = g.RemainingPoints;
  marks_ = g.TrendMark;
  firstRound_ = g.RoundNumber == 1;
}

void SheetPrinter::RoundCleared(const GameState& g) {
  bool any = false;
  for (int s = 1; s <= EnterpriseCount; ++s) {
    // A refused order still gets its row, since ordered_ is not 0; shares held without a new order
    // get one with a blank result.
    if (ordered_[s] == 0 && g.PlayerShares[s].IsZero()) continue;
    any = true;
    const std::string price = FormatReal(g.BlockShares[s], 3, 0) + "/" +
                              Pad(FormatReal(g.BlockPoints[s], 0, 0), 5, false);
    out_ << "  " << Pad(std::string(Enterprises().EnterpriseName[s]), 20, false) << price << ' '
         << (firstRound_ ? std::string(5, ' ') : TrendText(marks_[s])) << ' '
         << FormatReal(g.OrderPoints[s], 6, 0) << FormatReal(g.OrderShares[s], 8, 0) << "  "
         << (ordered_[s] == 0 ? "        "
             : g.Refused[s]   ? "refused "
                              : "accepted")
         << FormatReal(g.PlayerShares[s], 6, 0) << '\n';
  }
  if (!any) out_ << "  (no orders, no shares)\n";
  out_ << "  Points left after the orders: " << FormatReal(leftAfterOrders_, 0, 0)
       << ", after the clearing: " << FormatReal(g.RemainingPoints, 0, 0) << '\n';
}

void SheetPrinter::WaveResult(const GameState& g) {
  const WaveValuation v = ValueWave(g);
  // Call this only for a wave that has ended: whatever is not WavePointsExhausted prints as the
  // shares being exhausted.
  const char* end =
      g.WaveEnd == WavePointsExhausted ? "the points are exhausted" : "the shares are exhausted";
  out_ << "\nThe wave ends after " << static_cast<int>(g.RoundNumber) << " rounds: " << end
       << ".\n";
  if (v.Rows.empty()) {
    out_ << "No shares obtained: the 1000 points are lost.\n";
    return;
  }
  out_ << "  Enterprise               A           B         C         D        E\n";
  for (const HoldingRow& row : v.Rows) {
    out_ << "  " << Pad(std::string(Enterprises().EnterpriseName[row.Enterprise]), 20, false)
         << FormatReal(row.Shares, 5, 0) << FormatReal(row.PlayerAveragePrice, 12, 2)
         << FormatReal(row.AveragePrice, 10, 2) << FormatReal(row.LastPrice, 10, 2)
         << FormatReal(row.Value, 9, 0) << '\n';
  }
  out_ << "  A shares, B your average price, C everybody's average price, D last price, E value\n";
  out_ << "  Total: " << FormatReal(v.PortfolioValue, 0, 0)
       << " points = " << FormatReal(v.CrownValue, 0, 0)
       << " Kcs (1 point = " << FormatReal(g.PointValue, 0, 2) << " Kcs)\n";
}

}  // namespace veloran::lab
