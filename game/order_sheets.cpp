/*
 * Shows the order sheet of a round and lets the player change orders on it until Esc. Each public
 * function opens its heading window and hands TakeOrders a line builder; TakeOrders lays a list of
 * the enterprises over the heading and runs the key loop. The same builder draws a line at first
 * and again after its order changes. The orders live in game.State, and the remaining-points
 * window must already be open, since ShowRemaining writes into it.
 */
#include "game/order_sheets.h"

#include <string>
#include <string_view>

#include "core/enterprise_table.h"
#include "core/real6_text.h"
#include "game/confirm_quit.h"
#include "game/enterprise_data.h"
#include "game/game_records.h"
#include "game/key_hints.h"
#include "game/points_entry.h"
#include "game/remaining_window.h"
#include "market/place_order.h"
#include "platform/keys.h"
#include "platform/kit.h"
#include "tui/scroll_list.h"
#include "tui/windows.h"

namespace veloran {

namespace {

using OrderLineBuilder = std::string (*)(const GameState& g, int enterprise);

// Text already as long as the width comes back whole, not cut, so a longer name would push the
// later columns right.
std::string PadRight(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Name, then the price as shares per block of points: the start of both sheets' lines.
std::string NameAndPrice(const GameState& g, int i) {
  return " " + PadRight(std::string(Enterprises().EnterpriseName[i]), 20) +
         FormatReal(g.BlockShares[i], 3, 0) + "/" + PadRight(FormatReal(g.BlockPoints[i], 0, 0), 5);
}

std::string FirstRoundLine(const GameState& g, int i) {
  // With numbers that fit their widths, 30 characters from NameAndPrice, 5 for the points and a
  // blank make 36, the inside of the 38-wide list.
  return NameAndPrice(g, i) + FormatReal(g.OrderPoints[i], 5, 0) + " ";
}

std::string LaterRoundLine(const GameState& g, int i) {
  const TrendMarkText& mark = g.TrendMark[i];
  // Both verdicts are nine characters long, so the columns after them stay aligned.
  return NameAndPrice(g, i) + std::string(mark.begin(), mark.end()) + "  " +
         (g.Refused[i] ? " Zruseny " : " Prijaty ") + "   " + FormatReal(g.PlayerShares[i], 5, 0) +
         "    " + FormatReal(g.OrderPoints[i], 5, 0) + " ";
}

// Fills the list with the 32 order lines, shows it and joins it to the heading above with a
// single line over its top frame row.
void ShowOrderList(const GameState& g, ScrollList& list, std::uint8_t left, std::uint8_t top,
                   std::uint8_t width, OrderLineBuilder line) {
  ClearList(list);
  DefineList(left, top, width, 19, FrameDouble, "", ShadowOn, list);
  SetListColours(7, 0, 0, 15, list);
  for (int i = 1; i <= EnterpriseCount; ++i) {
    // The item's value is the enterprise number, which OrderKeyLoop hands on to ChangeOrder.
    AddListItem(line(g, i), static_cast<std::int16_t>(i), list);
  }
  ShowList(list);
  WriteAt(1, 1, JoiningLine(width));
}

// Enterprise i must be the list's current item, since the new line replaces that item's text. With
// 700 points left and 300 ordered here, the dialog checks the new entry against 1000; on Esc
// EnterPoints puts 300 back into EnteredPoints, so BookOrder books the old order again.
void ChangeOrder(GameRecords& game, ScrollList& list, int i, OrderLineBuilder line) {
  GameState& g = game.State;
  HighlightCurrent(list);
  // The order being changed goes back to the player first, so the dialog can offer it again.
  g.EnteredPoints = WithdrawOrder(g, i);
  EnterPoints(game, 60, 8, g.EnteredPoints, g.BlockPoints[i]);
  BookOrder(g, i, g.EnteredPoints);
  ShowRemaining(game);
  // ShowRemaining has made its own window the active one.
  ActivateWindow(list.Window);
  SetCurrentItemText(line(g, i), list);
}

void OrderKeyLoop(GameRecords& game, ScrollList& list, OrderLineBuilder line) {
  std::uint8_t key = 0;
  do {
    ListItem* item = BrowseList(list, key);
    if (key == KeyEnter) {
      ChangeOrder(game, list, item->Value, line);
    } else if (key == ScanF1) {
      ShowEnterpriseData(game);
    } else if (key == ScanF10) {
      QuitIfConfirmed(game);
    }
    // The points dialog writes its own hints to the same row, so the sheet's must be put back.
    ShowKeyHints(KeyHints::OrderSheet, KeyHintRow);
  } while (key != KeyEsc);
}

// The list of one sheet from its showing to its closing, with the orders taken on it.
void TakeOrders(GameRecords& game, std::uint8_t left, std::uint8_t top, std::uint8_t width,
                OrderLineBuilder line) {
  ScrollList list;
  ShowOrderList(game.State, list, left, top, width, line);
  ShowRemaining(game);
  ActivateWindow(list.Window);
  OrderKeyLoop(game, list, line);
  CloseList(list);
}

}  // namespace

void FirstRoundOrderSheet(GameRecords& game) {
  const GameState& g = game.State;
  ShowKeyHints(KeyHints::OrderSheet, KeyHintRow);

  TextWindow info;
  DefineWindow(2, 8, 37, 5, 7, 0, FrameSingle, "", ShadowOn, info);
  OpenWindow(info);
  WriteAt(2, 2, "Zaregistrovalo se " + FormatReal(g.ParticipantCount, 0, 0) + " ucastniku.");
  WriteAt(2, 3,
          "To odpovida " + FormatReal(g.ParticipantCount * FromInt(40), 0, 0) + " ve skutecnosti.");
  // Each share counts 1000 crowns: 3 shares for every 100 points would give 30.00.
  WriteAt(2, 4,
          "Ucetni hodnota: 1 bod = " +
              FormatReal((g.TotalShares * FromInt(1000)) / g.TotalPoints, 6, 2) + " Kcs");

  TextWindow orders;
  DefineWindow(41, 2, 38, 20, 7, 0, FrameDouble, " Objednavka 1.kola ", ShadowOn, orders);
  OpenWindow(orders);
  WriteAt(2, 2, " Nazev                Kurs    Body ");

  TakeOrders(game, 41, 4, 38, FirstRoundLine);
  CloseWindow(orders);
  CloseWindow(info);
}

void LaterRoundOrderSheet(GameRecords& game) {
  const std::string round = FormatInt(game.State.RoundNumber, 0);
  ShowKeyHints(KeyHints::OrderSheet, KeyHintRow);

  TextWindow orders;
  DefineWindow(12, 2, 67, 20, 7, 0, FrameDouble, " Objednavka " + round + ".kola ", ShadowOn,
               orders);
  OpenWindow(orders);
  WriteAt(2, 2, "                       Novy   Zmena   Objed. v   Ziskane   Nova  ");
  WriteAt(2, 3, " Nazev                 kurs   kursu   min.kole    akcie    objed.");

  // Row 5 leaves both heading rows visible; the first sheet has one and starts its list at row 4.
  TakeOrders(game, 12, 5, 67, LaterRoundLine);
  CloseWindow(orders);
}

}  // namespace veloran
