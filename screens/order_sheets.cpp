#include "screens/order_sheets.h"

#include <string>
#include <string_view>

#include "core/enterprise_table.h"
#include "core/game_instance.h"
#include "core/opening_screens.h"
#include "core/real6_text.h"
#include "market/place_order.h"
#include "platform/kit.h"
#include "platform/keys.h"
#include "screens/confirm_quit.h"
#include "screens/enterprise_data.h"
#include "screens/key_hints.h"
#include "screens/points_entry.h"
#include "tui/scroll_list.h"
#include "tui/windows.h"

namespace veloran {

namespace {

using OrderLineBuilder = std::string (*)(int enterprise);

std::string PadRight(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Name, then the price as shares per block of points: the start of both sheets' lines.
std::string NameAndPrice(int i) {
  const GameState& g = Game();
  return " " + PadRight(std::string(Enterprises().EnterpriseName[i]), 20) +
         FormatReal(g.BlockShares[i], 3, 0) + "/" + PadRight(FormatReal(g.BlockPoints[i], 0, 0), 5);
}

std::string FirstRoundLine(int i) {
  return NameAndPrice(i) + FormatReal(Game().OrderPoints[i], 5, 0) + " ";
}

std::string LaterRoundLine(int i) {
  const GameState& g = Game();
  const TrendMarkText& mark = g.TrendMark[i];
  return NameAndPrice(i) + std::string(mark.begin(), mark.end()) + "  " +
         (g.Refused[i] ? " Zruseny " : " Prijaty ") + "   " + FormatReal(g.PlayerShares[i], 5, 0) +
         "    " + FormatReal(g.OrderPoints[i], 5, 0) + " ";
}

// A confirmed quit unwinds through the sheet with the list still filled. Its rows are
// released then, but not by CloseList: the quit has already put the screen back as the
// program found it, and closing the list window would draw over that.
struct ListRowsReleaser {
  ScrollList& list;
  ~ListRowsReleaser() {
    while (list.First != nullptr) {
      ListItem* next = list.First->Next;
      delete list.First;
      list.First = next;
    }
  }
};

// Fills the list with the 32 order lines, shows it and joins it to the heading above with a
// single line over its top frame row.
void ShowOrderList(ScrollList& list, std::uint8_t left, std::uint8_t top, std::uint8_t width,
                   OrderLineBuilder line) {
  ClearList(list);
  DefineList(left, top, width, 19, FrameDouble, "", ShadowOn, list);
  SetListColours(7, 0, 0, 15, list);
  for (int i = 1; i <= EnterpriseCount; ++i) {
    AddListItem(line(i), static_cast<std::int16_t>(i), list);
  }
  ShowList(list);
  PlaceCursor(1, 1);
  WriteText("\xC7" + std::string(width - 2, '\xC4') + "\xB6");
}

void ChangeOrder(ScrollList& list, int i, OrderLineBuilder line) {
  GameState& g = Game();
  HighlightCurrent(list);
  // The order being changed goes back to the player first, so the dialog can offer it again.
  g.EnteredPoints = WithdrawOrder(g, i);
  EnterPoints(60, 8, g.EnteredPoints, g.BlockPoints[i]);
  BookOrder(g, i, g.EnteredPoints);
  ShowRemaining();
  ActivateWindow(list.Window);
  SetCurrentItemText(line(i), list);
}

void OrderKeyLoop(ScrollList& list, OrderLineBuilder line) {
  std::uint8_t key = 0;
  do {
    ListItem* item = BrowseList(list, key);
    if (key == KeyEnter) {
      ChangeOrder(list, item->Value, line);
    } else if (key == ScanF1) {
      ShowEnterpriseData(DataList);
    } else if (key == ScanF10) {
      QuitIfConfirmed();
    }
    ShowKeyHints(4, 25);
  } while (key != KeyEsc);
}

// The list of one sheet from its showing to its closing, with the orders taken on it.
void TakeOrders(std::uint8_t left, std::uint8_t top, std::uint8_t width, OrderLineBuilder line) {
  ScrollList list;
  const ListRowsReleaser releaser{list};
  ShowOrderList(list, left, top, width, line);
  ShowRemaining();
  ActivateWindow(list.Window);
  OrderKeyLoop(list, line);
  CloseList(list);
}

void WriteAt(int column, int row, std::string_view text) {
  PlaceCursor(column, row);
  WriteText(text);
}

}  // namespace

void FirstRoundOrderSheet() {
  const GameState& g = Game();
  ShowKeyHints(4, 25);

  TextWindow info;
  DefineWindow(2, 8, 37, 5, 7, 0, FrameSingle, "", ShadowOn, info);
  OpenWindow(info);
  WriteAt(2, 2, "Zaregistrovalo se " + FormatReal(g.ParticipantCount, 0, 0) + " ucastniku.");
  WriteAt(2, 3,
          "To odpovida " + FormatReal(g.ParticipantCount * FromInt(40), 0, 0) + " ve skutecnosti.");
  WriteAt(2, 4,
          "Ucetni hodnota: 1 bod = " +
              FormatReal((g.TotalShares * FromInt(1000)) / g.TotalPoints, 6, 2) + " Kcs");

  TextWindow orders;
  DefineWindow(41, 2, 38, 20, 7, 0, FrameDouble, " Objednavka 1.kola ", ShadowOn, orders);
  OpenWindow(orders);
  WriteAt(2, 2, " Nazev                Kurs    Body ");

  TakeOrders(41, 4, 38, FirstRoundLine);
  CloseWindow(orders);
  CloseWindow(info);
}

void LaterRoundOrderSheet() {
  const std::string round = FormatInt(Game().RoundNumber, 0);
  ShowKeyHints(4, 25);

  TextWindow orders;
  DefineWindow(12, 2, 67, 20, 7, 0, FrameDouble, " Objednavka " + round + ".kola ", ShadowOn,
               orders);
  OpenWindow(orders);
  WriteAt(2, 2, "                       Novy   Zmena   Objed. v   Ziskane   Nova  ");
  WriteAt(2, 3, " Nazev                 kurs   kursu   min.kole    akcie    objed.");

  TakeOrders(12, 5, 67, LaterRoundLine);
  CloseWindow(orders);
}

}  // namespace veloran
