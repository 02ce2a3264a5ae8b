/*
 * Draws the screens around the game and reads the keys that answer them. The backdrop opens first
 * and closes last, in ShowCredits, with the other windows opened in between. The window records
 * are globals because some windows are opened in one function and closed in another. Key answers
 * pass through the shared LastKey.
 */
#include "core/opening_screens.h"

#include <cstdint>
#include <string>

#include "core/game_instance.h"
#include "core/real6_text.h"
#include "platform/kit.h"
#include "platform/keys.h"
#include "screens/confirm_quit.h"
#include "screens/key_hints.h"

namespace veloran {

TextWindow BackdropWindow;
TextWindow IntroWindow;
TextWindow RemainingWindow;
TextWindow ResultWindow;
TextWindow PromptWindow;
EnterpriseDataList DataList;

// ShowIntro's loop bound of 19 and its window height of 21 depend on the number of lines here, so
// change them together.
const std::array<std::string_view, 19> IntroText{
    "Tato hra nenahrazuje prirucku o kuponove privatizaci. Je urcena lidem,",
    "kteri uz znaji pravidla a uvedomuji si, ze budou-li predem znat take",
    "chovani systemu kuponove privatizace, mohou ziskat vic. ",
    "V simulacni hre si muzete predem vyzkouset ruzne strategie objednavani",
    "akcii a odhadnout pravdepodobnost jejich uspechu. Zbohatnuti Vam ovsem",
    "zarucit nemuzeme.",
    "Hra je asi 40-krat zmenseny model, zachovavajici vsechny podstatne rysy",
    "skutecne privatizacni vlny. Rozdavaji se akcie fiktivnich podniku, neni",
    "zatim uvazovano s investicnimi privatizacnimi fondy.",
    "",
    "ze casem zjistite, ze by byla velmi uzitecna verze se SKUTECNYMI podniky",
    "vcetne IPF. Tuto verzi se zdokonalenym modelem poptavky a tvorby cen si",
    "muzete objednat a my Vam ji posleme vcas na dobirku za 195 Kcs ihned po",
    "uverejneni definitivniho seznamu podniku, zarazenych do prvni privati- ",
    "zacni vlny. Diskety budeme posilat v poradi doslych objednavek !",
    "  Nase adresa: ",
    "  VL SOFT, ul. Vymyslena 12, 999 01 Horni Nikde",
    "  *********************************************************************  ",
    "Prejeme hodne uspechu v Novem roce 1992, hlavne pri kuponove privatizaci!",
};

const std::array<std::string_view, 4> CreditLines{
    "     Tuto hru pro Vas pripravil VIRN SOFTWARE PC,",
    "distributor 1700 disket free/shareware z USA,SRN a CSFR,",
    "            autor kancelarskeho systemu VL-KANCELAR",
    "            a kadrove evidence VL-KADRY.",
};

namespace {

constexpr std::uint8_t ShadeChar = 176;

// The last key read by these screens, an extended key as its scan code.
std::uint8_t LastKey = 0;

// Keeps only the code, so an extended key and a character with the same number look alike to the
// tests below.
void ReadLastKey() {
  LastKey = ReadKeyCode().Code;
}

// 'D' is 68, which is also the scan code of F10, so both F10 and a capital D match.
bool IsQuitKey(std::uint8_t key) {
  return key == KeyEsc || key == 'D';
}

bool IsReplayAnswer(std::uint8_t key) {
  return key == 'A' || key == 'N' || key == 'a' || key == 'n';
}

}  // namespace

void OpenBackdrop() {
  DefineWindow(1, 1, 80, 25, 0, 7, FrameBlank, "", ShadowOff, BackdropWindow);
  OpenWindow(BackdropWindow);
  SetBackColour(7);
  SetTextColour(0);
  const std::string shade(20, static_cast<char>(ShadeChar));
  // Four blocks of 20 characters, starting at columns 1, 21, 41 and 61, fill the 80 columns. Row
  // 25 is left unshaded for the key hints.
  for (int row = 1; row <= 24; ++row) {
    for (int block = 0; block <= 3; ++block) {
      PlaceCursor(block * 20 + 1, row);
      WriteText(shade);
    }
  }
}

void ShowIntro() {
  ShowKeyHints(1, 25);
  DefineWindow(2, 2, 77, 21, 7, 0, FrameDouble, " V E L O R A N ", ShadowOn, IntroWindow);
  OpenWindow(IntroWindow);
  CursorHidden();
  for (int i = 1; i <= 19; ++i) {
    // Line i goes to row i + 1, so the text takes rows 2 to 20 of 21 and leaves the first and last
    // to the frame.
    PlaceCursor(3, i + 1);
    WriteText(IntroText[static_cast<std::size_t>(i - 1)]);
  }
  // Any key but a quit key ends the introduction. If QuitIfConfirmed returns, LastKey still holds
  // the quit key, so the hints are drawn again and the loop waits for another key.
  do {
    ReadLastKey();
    if (IsQuitKey(LastKey)) QuitIfConfirmed();
    ShowKeyHints(1, 25);
  } while (IsQuitKey(LastKey));
  CloseWindow(IntroWindow);
}

void OpenRemainingWindow() {
  DefineWindow(2, 2, 9, 3, 7, 0, FrameSingle, " Zbyva ", ShadowOn, RemainingWindow);
  OpenWindow(RemainingWindow);
}

void CloseRemainingWindow() {
  CloseWindow(RemainingWindow);
}

// Needs OpenRemainingWindow to have run. The window is activated first because others may have
// been opened since, and the cursor position is meant for this one.
void ShowRemaining() {
  ActivateWindow(RemainingWindow);
  PlaceCursor(3, 2);
  WriteText(FormatReal(Game().RemainingPoints, 4, 0));
}

bool AskReplay() {
  DefineWindow(25, 11, 29, 3, 0, 7, FrameSingle, "", ShadowOff, PromptWindow);
  OpenWindow(PromptWindow);
  ShowKeyHints(8, 25);
  PlaceCursor(3, 2);
  WriteText("Chcete hrat znovu ? (A/N)");
  CursorHidden();
  // Every other key, Esc included, is ignored here; only A or N in either case ends the wait.
  do {
    ReadLastKey();
  } while (!IsReplayAnswer(LastKey));
  CloseWindow(PromptWindow);
  return LastKey == 'A' || LastKey == 'a';
}

// Reuses PromptWindow, which AskReplay has closed by the time RunGame gets here, and waits for one
// key before closing the backdrop too.
void ShowCredits() {
  DefineWindow(10, 8, 60, 6, 7, 0, FrameSingle, "", ShadowOn, PromptWindow);
  OpenWindow(PromptWindow);
  for (int i = 1; i <= 4; ++i) {
    PlaceCursor(3, i + 1);
    WriteText(CreditLines[static_cast<std::size_t>(i - 1)]);
  }
  ReadLastKey();
  CloseWindow(PromptWindow);
  CloseWindow(BackdropWindow);
}

}  // namespace veloran
