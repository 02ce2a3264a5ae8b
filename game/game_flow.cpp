/*
 * Runs the program from start to exit: the opening screens once, then games until the player
 * declines another, then the credits. A game seeds the random source, sets up the state and plays
 * rounds until WaveEnd changes, with the screens and the market working on the same GameRecords. A
 * confirmed quit leaves by the ProgramEnd exception, past the loops and the credits.
 */
#include "game/game_flow.h"

#include "core/game_state.h"
#include "core/random.h"
#include "game/closing_screens.h"
#include "game/course_choice.h"
#include "game/enterprise_data.h"
#include "game/opening_screens.h"
#include "game/order_sheets.h"
#include "game/remaining_window.h"
#include "game/round_result.h"
#include "game/wave_result_screen.h"
#include "market/clear_round.h"
#include "market/start_round.h"
#include "platform/kit.h"
#include "tui/windows.h"

namespace veloran {

namespace {

// Returns the clock time the random course was dealt at.
std::optional<TimeOfDay> SeedForCourse(Random& random, bool standard,
                                       const std::optional<TimeOfDay>& clock) {
  if (standard) {
    random.RandomSeed = StandardSeed;
    return std::nullopt;
  }
  // The clock is read once, so the time returned is the very one the seed was made from.
  const TimeOfDay dealt = clock ? *clock : ClockTimeAt(TimeOfDayNow());
  SeedFromClock(random, dealt);
  return dealt;
}

void PlayRound(GameRecords& game) {
  GameState& g = game.State;
  StartRound(g);
  if (g.RoundNumber == 1) {
    FirstRoundOrderSheet(game);
  } else {
    LaterRoundOrderSheet(game);
  }
  // The watcher has to see the points as ordered, before ClearRound gives back those of refused
  // orders.
  if (game.Watcher != nullptr) game.Watcher->SheetClosed(g);
  ClearRound(g, game.Draws);
  ShowRemaining(game);  // refused orders have given their points back
  ShowRoundResult(game);
}

}  // namespace

int RunGame(GameRecords& game) {
  InitKit();
  InitWindows();
  OpenBackdrop(game);
  ShowIntro(game);
  ShowEnterpriseData(game);

  GameState& g = game.State;
  do {
    // The seed must be set before NewGame, which is handed the same random source.
    const std::optional<TimeOfDay> dealt =
        SeedForCourse(game.Draws, ChooseCourse(game), game.CourseClock);
    if (game.Watcher != nullptr) game.Watcher->CourseDealt(dealt);
    OpenRemainingWindow(game);
    NewGame(g, game.Draws);
    ShowRemaining(game);
    do {
      PlayRound(game);
    } while (g.WaveEnd == WaveGoesOn);
    ShowWaveResult(game);
    CloseRemainingWindow(game);
  } while (AskReplay(game));

  ShowCredits(game);
  return 0;
}

}  // namespace veloran
