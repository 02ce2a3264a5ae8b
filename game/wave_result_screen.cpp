/*
 * Values the player's holdings after a wave and shows the outcome until a key is pressed.
 * ValueWave does the reckoning, and its rows decide between the table and, when there are none,
 * the notice. Both helpers open the one ResultWindow of the game records, and ShowWaveResult
 * closes it whichever was drawn.
 */
#include "game/wave_result_screen.h"

#include <cstdint>
#include <string>

#include "core/enterprise_table.h"
#include "core/real6_text.h"
#include "game/game_records.h"
#include "game/key_hints.h"
#include "market/wave_valuation.h"
#include "platform/kit.h"
#include "tui/windows.h"

namespace veloran {

namespace {

void ShowNoSharesNotice(TextWindow& window) {
  DefineWindow(16, 9, 47, 7, 7, 0, FrameDouble, "", ShadowOn, window);
  OpenWindow(window);
  WriteAt(3, 3, "     Takhle se da prijit o 1000 Kcs !!");
  WriteAt(3, 4, "Nebyt nasi hry, prisel by jste o ne opravdu.");
  WriteAt(3, 5, "        Kez je to pro Vas pouceni !");
}

// With n holdings the table rows run from 4 to n + 3, the totals and the legend follow down to n +
// 12, and the bottom frame is row n + 13. For n = 5 that is rows 4 to 8 in a height of 18. A line
// added below needs the height raised too.
void ShowResultTable(TextWindow& window, const WaveValuation& valuation, Real6 pointValue) {
  const int n = static_cast<int>(valuation.Rows.size());
  DefineWindow(9, static_cast<std::uint8_t>((13 - n) / 2), 70, static_cast<std::uint8_t>(n + 13), 7,
               0, FrameDouble, " Vysledek privatizacni vlny ", ShadowOn, window);
  OpenWindow(window);
  WriteAt(2, 2, " Nazev                   A         B         C         D         E");
  WriteAt(1, 3, JoiningLine(70));

  int resultRow = 1;
  for (const HoldingRow& holding : valuation.Rows) {
    PlaceCursor(3, resultRow + 3);
    ++resultRow;
    std::string name(Enterprises().EnterpriseName[holding.Enterprise]);
    // The figures follow straight after the name, so it is padded to keep them in columns; a
    // longer name is left whole.
    if (name.size() < 20) name.resize(20, ' ');
    WriteText(name);
    WriteText(FormatReal(holding.Shares, 5, 0));
    WriteText(FormatReal(holding.PlayerAveragePrice, 12, 2));
    WriteText(FormatReal(holding.AveragePrice, 10, 2));
    WriteText(FormatReal(holding.LastPrice, 10, 2));
    WriteText(FormatReal(holding.Value, 9, 0));
  }

  WriteAt(60, n + 4, "---------");
  // The label takes columns 52 to 59, so the nine characters of the total lie in 60 to 68, under
  // the dashes and column E.
  WriteAt(52, n + 5, "CELKEM :" + FormatReal(valuation.PortfolioValue, 9, 0));
  WriteAt(3, n + 6,
          "Aktualni ucetni hodnota Vasich akcii (bod=" + FormatReal(pointValue, 6, 2) +
              "Kcs) : " + FormatReal(valuation.CrownValue, 7, 0) + " Kcs");
  WriteAt(1, n + 7, JoiningLine(70));
  WriteAt(3, n + 8, "A - pocet akcii, ktere jste ziskal");
  WriteAt(3, n + 9, "B - prumerna cena Vaseho nakupu v bodech");
  WriteAt(3, n + 10, "C - prumerna cena nakupu ostatnich ucastniku v bodech");
  WriteAt(3, n + 11, "D - cena, za kterou se akcie naposled prodaly (aktualni trzni cena)");
  WriteAt(3, n + 12, "E - aktualni trzni hodnota Vasich akcii v bodech");
}

}  // namespace

void ShowWaveResult(GameRecords& game) {
  const WaveValuation valuation = ValueWave(game.State);
  ShowKeyHints(KeyHints::WaveResult, KeyHintRow);
  if (valuation.Rows.empty()) {
    ShowNoSharesNotice(game.ResultWindow);
  } else {
    ShowResultTable(game.ResultWindow, valuation, game.State.PointValue);
  }
  CursorHidden();
  ReadKeyCode();
  CloseWindow(game.ResultWindow);
}

}  // namespace veloran
