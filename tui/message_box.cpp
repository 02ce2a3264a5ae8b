/*
 * Shows a short error box over whatever is on the screen and sounds a warble. The box saves the
 * kit window, works in full-screen coordinates, waits, then puts everything back, so callers can
 * go on drawing in their own window.
 */
#include "tui/message_box.h"

#include <string>

#include "platform/kit.h"
#include "tui/windows.h"

namespace veloran {

void ShowMessageBox(std::uint8_t column, std::uint8_t row, std::string_view message,
                    std::uint16_t milliseconds) {
  CursorHidden();
  const KitWindow saved = CurrentKitWindow();
  SetTextWindow(1, 1, 80, 25);

  const int length = static_cast<int>(message.size());
  // Three columns right of the screen's centre, where the game has its refusals.
  if (column == 0) column = static_cast<std::uint8_t>((84 - length) / 2);

  // The width leaves room for the frame and one blank on either side of the message.
  TextWindow box;
  DefineWindow(column, row, static_cast<std::uint8_t>(length + 4), 3, 4, 15, FrameDouble, " Chyba ",
               ShadowOff, box);
  OpenWindow(box);
  PlaceCursor(3, 2);
  WriteText(message);
  WriteText("\x07");
  Pause(milliseconds);
  CloseWindow(box);

  RestoreKitWindow(saved);
  CursorNormal();
}

void ErrorWarble() {
  // Odd steps sound 1100 Hz and even ones 100 Hz, 20 ms each.
  for (int i = 1; i <= 6; ++i) {
    ToneOn((i % 2) * 1000 + 100);
    Pause(20);
  }
  ToneOff();
}

}  // namespace veloran
