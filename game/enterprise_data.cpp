/*
 * Shows the economic figures of the enterprises as a list to page through under a fixed two-line
 * heading. Heading and list are two windows kept in the game's DataList, the second laid over the
 * lower part of the first to look like one table. Esc leaves the table, F10 asks about ending the
 * program.
 */
#include "game/enterprise_data.h"

#include <string>

#include "core/enterprise_table.h"
#include "game/confirm_quit.h"
#include "game/game_records.h"
#include "game/key_hints.h"
#include "platform/keys.h"
#include "platform/kit.h"

namespace veloran {

namespace {

constexpr std::string_view HeadingLine1 =
    "                    Celkovy  Maj.pro  Proc.   Udaje za 1.pol.1991    Poc.";
constexpr std::string_view HeadingLine2 =
    " Nazev              majetek  kup.pr.  k.p.   Trzby    Zisk   Uvery  prac.";

}  // namespace

void BuildEnterpriseDataList(EnterpriseDataList& data) {
  ShowKeyHints(KeyHints::EnterpriseData, KeyHintRow);
  DefineWindow(3, 2, 75, 6, 7, 0, FrameDouble, " Ekonomicke udaje o podnicich ", ShadowOn,
               data.Heading);
  ClearList(data.List);
  // The heading window spans screen rows 2 to 7 and the list starts in row 5, which leaves the
  // heading's top frame and its text in rows 3 and 4 in view.
  DefineList(3, 5, 75, 19, FrameDouble, "", ShadowOn, data.List);
  // The bar in the row colours: the list only pages, nothing is picked here.
  SetListColours(7, 0, 7, 0, data.List);
  for (int s = 1; s <= EnterpriseCount; ++s) {
    AddListItem(" " + Enterprises().EconomicDataLine[s], 0, data.List);
  }
}

void ShowEnterpriseData(GameRecords& game) {
  EnterpriseDataList& data = game.DataList;
  BuildEnterpriseDataList(data);
  OpenWindow(data.Heading);
  PlaceCursor(2, 2);
  WriteText(HeadingLine1);
  PlaceCursor(2, 3);
  WriteText(HeadingLine2);

  ShowList(data.List);
  PlaceCursor(1, 1);
  WriteText(JoiningLine(75));
  ActivateWindow(data.List.Window);

  std::uint8_t key = 0;
  do {
    BrowseList(data.List, key);
    if (key == ScanF10) QuitIfConfirmed(game);
    ShowKeyHints(KeyHints::EnterpriseData, KeyHintRow);
  } while (key != KeyEsc);

  // The list was opened over the heading, so it closes first.
  CloseList(data.List);
  CloseWindow(data.Heading);
}

}  // namespace veloran
