/*
 * Lets the player pick the standard or the random course from two choice fields laid over an
 * explanatory text. The fields form a chain held by a LineEditor, which is run again until it
 * reports Enter. F10 leads to the quit question on the way.
 */
#include "game/course_choice.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "game/confirm_quit.h"
#include "game/key_hints.h"
#include "platform/keys.h"
#include "platform/kit.h"
#include "tui/line_editor.h"
#include "tui/windows.h"

namespace veloran {

namespace {

// The two course names in lines 1 and 4 are where the choice fields lie.
constexpr std::array<std::string_view, 5> kExplanation{
    "STANDARTNI PRUBEH znamena, ze Vase okoli ve hre je vzdy stejne. Generuje",
    "        se stejny pocet ucastniku a jejich poptavka po akciich je tataz.",
    "        Muzete tedy korektne srovnavat vysledky Vasich ruznych strategii.",
    "NAHODNY PRUBEH znamena, ze Vase okoli se v kazde hre chova jinak. Muzete",
    "        tak testovat odolnost Vami zvolene strategie na zmeny okoli.",
};

}  // namespace

bool ChooseCourse(GameRecords& game) {
  ShowKeyHints(KeyHints::CourseChoice, KeyHintRow);
  TextWindow window;
  DefineWindow(2, 8, 78, 7, 7, 0, FrameDouble, " Vyberte si : ", ShadowOn, window);
  OpenWindow(window);
  for (std::size_t i = 0; i < kExplanation.size(); ++i) {
    PlaceCursor(3, static_cast<int>(i) + 2);
    WriteText(kExplanation[i]);
  }

  LineEditor editor;
  InitLineEditor(editor,
                 NewInputField(2, 2, 19, " STANDARTNI PRUBEH", KindChoice, 0,
                               NewInputField(2, 5, 16, " NAHODNY PRUBEH", KindChoice, 1, nullptr)));
  SetEditorColours(editor, 7, 0, 0, 15);
  DrawAllFields(editor);

  std::uint8_t key = 0;
  do {
    key = EditFields(editor);
    if (key == ScanF10) QuitIfConfirmed(game);
    // ConfirmQuit empties the hint row, so after a declined quit it has to be drawn again.
    ShowKeyHints(KeyHints::CourseChoice, KeyHintRow);
  } while (key != KeyEnter);

  // Enter has already moved on to the other choice, so its value stands for the one chosen.
  const bool standardCourse = CurrentFieldValue(editor) != 0;
  ReleaseFields(editor);
  CloseWindow(window);
  return standardCourse;
}

}  // namespace veloran
