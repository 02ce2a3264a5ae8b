/*
 * Seeds the generator, resets the shared state and plays rounds for each wave, repeating while the
 * player asks for a replay. Start-up and the opening screens run once before the first wave, the
 * credits once after the last. A wave lasts until a round leaves WaveEnd non-zero.
 */
#include "core/game_flow.h"

#include "core/game_instance.h"
#include "core/game_state.h"
#include "core/opening_screens.h"
#include "core/random.h"
#include "market/clear_round.h"
#include "market/start_round.h"
#include "platform/kit.h"
#include "screens/course_choice.h"
#include "screens/enterprise_data.h"
#include "screens/order_sheets.h"
#include "screens/round_result.h"
#include "screens/wave_result_screen.h"
#include "tui/windows.h"

namespace veloran {

namespace {

void SeedForCourse(bool standard) {
  if (standard) {
    GameRandom().RandomSeed = StandardSeed;
    return;
  }
  const ClockTime now = TimeOfDayNow();
  SeedFromClock(GameRandom(), TimeOfDay{now.Hours, now.Minutes, now.Seconds, now.Hundredths});
}

void PlayRound(GameState& g) {
  StartRound(g);
  // NewGame sets RoundNumber to 0, so a 1 here comes from StartRound, which must run first.
  if (g.RoundNumber == 1) {
    FirstRoundOrderSheet();
  } else {
    LaterRoundOrderSheet();
  }
  ClearRound(g, GameRandom());
  ShowRemaining();  // refused orders have given their points back
  ShowRoundResult();
}

}  // namespace

int RunGame() {
  InitKit();
  InitWindows();
  OpenBackdrop();
  ShowIntro();
  ShowEnterpriseData(DataList);

  GameState& g = Game();
  do {
    SeedForCourse(ChooseCourse());
    OpenRemainingWindow();
    NewGame(g, GameRandom());
    ShowRemaining();
    // Tests WaveEnd only after a round, since NewGame does not reset it.
    do {
      PlayRound(g);
    } while (g.WaveEnd == 0);
    ShowWaveResult();
    CloseRemainingWindow();
  } while (AskReplay());

  ShowCredits();
  return 0;
}

}  // namespace veloran
