/*
 * Draws the shaded backdrop that the other windows lie on, then the intro text, and waits there
 * for a key. The backdrop stays open for the whole run, while the intro closes before ShowIntro
 * returns. Esc or F10 in the intro asks about quitting, and other keys go on.
 */
#include "game/opening_screens.h"

#include <cstdint>
#include <string>

#include "game/confirm_quit.h"
#include "game/game_records.h"
#include "game/key_hints.h"
#include "platform/keys.h"
#include "platform/kit.h"

namespace veloran {

// ShowIntro puts these 19 lines in rows 2 to 20 of a window 21 rows high. From column 3 a line has
// room for 74 characters before the right frame in column 77.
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

namespace {

// Kept as an unsigned byte because 176 does not fit a signed char; OpenBackdrop casts it when it
// builds the string.
constexpr std::uint8_t ShadeChar = 176;

// Extended keys reach LastKey as scan codes, and the scan code of F10, 68, equals the character
// code of 'D'.
bool IsQuitKey(std::uint8_t key) {
  return key == KeyEsc || key == 'D';
}

}  // namespace

void OpenBackdrop(GameRecords& game) {
  DefineWindow(1, 1, 80, 25, 0, 7, FrameBlank, "", ShadowOff, game.BackdropWindow);
  OpenWindow(game.BackdropWindow);
  SetBackColour(7);
  SetTextColour(0);
  const std::string shade(20, static_cast<char>(ShadeChar));
  // Row 25 is left out for the key hints. Four blocks of 20 characters, from columns 1, 21, 41 and
  // 61, fill the 80 columns.
  for (int row = 1; row <= 24; ++row) {
    for (int block = 0; block <= 3; ++block) {
      PlaceCursor(block * 20 + 1, row);
      WriteText(shade);
    }
  }
}

void ShowIntro(GameRecords& game) {
  ShowKeyHints(KeyHints::Intro, KeyHintRow);
  DefineWindow(2, 2, 77, 21, 7, 0, FrameDouble, " V E L O R A N ", ShadowOn, game.IntroWindow);
  OpenWindow(game.IntroWindow);
  CursorHidden();
  for (int i = 1; i <= 19; ++i) {
    PlaceCursor(3, i + 1);
    WriteText(IntroText[static_cast<std::size_t>(i - 1)]);
  }
  // ConfirmQuit keeps its answer in a key of its own, so after Esc and then N LastKey still holds
  // Esc and the loop waits for another key. A confirmed quit never gets back here.
  do {
    game.LastKey = ReadKeyCode().Code;
    if (IsQuitKey(game.LastKey)) QuitIfConfirmed(game);
    ShowKeyHints(KeyHints::Intro, KeyHintRow);
  } while (IsQuitKey(game.LastKey));
  CloseWindow(game.IntroWindow);
}

}  // namespace veloran
