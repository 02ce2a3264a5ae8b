// The screens that frame every game, and the long-lived window records of the game.
#pragma once

#include <array>
#include <string_view>

#include "screens/enterprise_data.h"
#include "tui/windows.h"

namespace veloran {

extern TextWindow BackdropWindow;
extern TextWindow IntroWindow;
extern TextWindow RemainingWindow;
extern TextWindow ResultWindow;
extern TextWindow PromptWindow;
extern EnterpriseDataList DataList;

extern const std::array<std::string_view, 19> IntroText;
extern const std::array<std::string_view, 4> CreditLines;

void OpenBackdrop();
void ShowIntro();
void OpenRemainingWindow();
void CloseRemainingWindow();
void ShowRemaining();
bool AskReplay();
void ShowCredits();

}  // namespace veloran
