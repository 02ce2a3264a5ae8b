/*
 * Runs the dialog in which the points of one order are typed. EditFields returns with a key; Enter
 * puts the number through CheckOrderPoints, and a refusal shows a message and keeps the dialog
 * open. The check uses RemainingPoints as they stand, so a caller changing a booked order has to
 * withdraw it first.
 */
#include "game/points_entry.h"

#include <string>

#include "core/real6_text.h"
#include "game/confirm_quit.h"
#include "game/enterprise_data.h"
#include "game/game_records.h"
#include "game/key_hints.h"
#include "market/place_order.h"
#include "platform/keys.h"
#include "platform/kit.h"
#include "tui/line_editor.h"
#include "tui/message_box.h"
#include "tui/windows.h"

namespace veloran {

namespace {

std::uint16_t ParseOrder(std::string_view text) {
  // A faulty or empty text reads as 0; only the low 16 bits are kept, as the field is four
  // digits wide anyway.
  return static_cast<std::uint16_t>(ParseInt(text).Value);
}

}  // namespace

void EnterPoints(GameRecords& game, std::uint8_t left, std::uint8_t top, std::uint16_t& order,
                 Real6 price) {
  // Enter writes even a refused number into order, so Esc needs this copy: with an order of 300,
  // typing 700, being refused and pressing Esc gives 300 again.
  const std::uint16_t original = order;

  ShowKeyHints(KeyHints::PointsEntry, KeyHintRow);
  TextWindow window;
  DefineWindow(left, top, 20, 3, 7, 0, FrameSingle, " Objednavka ", ShadowOn, window);
  OpenWindow(window);
  PlaceCursor(3, 2);
  WriteText("Pocet bodu:");

  // A zero order opens as an empty field, which ParseOrder reads back as 0.
  const std::string initial = order == 0 ? std::string() : FormatInt(order, 0);
  LineEditor editor;
  InitLineEditor(editor, NewInputField(15, 2, 4, initial, KindInteger, 0, nullptr));
  SetEditorColours(editor, 7, 0, 7, 0);

  std::uint8_t key = 0;
  do {
    key = EditFields(editor);
    if (key == ScanF1) {
      ShowEnterpriseData(game);
    } else if (key == ScanF10) {
      QuitIfConfirmed(game);
    } else if (key == KeyEnter) {
      order = ParseOrder(RemoveBlanks(CurrentFieldText(editor)));
      const OrderRefusal refusal = CheckOrderPoints(order, game.State.RemainingPoints, price);
      if (refusal == OrderRefusal::NotEnoughPoints) {
        ShowMessageBox(0, 9, "Tolik bodu nemate k dispozici.", 600);
        // Clearing the key keeps the loop from taking the refused Enter as its end.
        key = 0;
      } else if (refusal == OrderRefusal::NotBlockMultiple) {
        ShowMessageBox(0, 9, "Pocet bodu neni nasobkem kurzu.", 600);
        key = 0;
      }
    }
    ShowKeyHints(KeyHints::PointsEntry, KeyHintRow);
  } while (key != KeyEnter && key != KeyEsc);

  std::string text;
  TakeFirstField(editor, text);
  order = key == KeyEsc ? original : ParseOrder(text);
  CloseWindow(window);
}

}  // namespace veloran
