// The game's one set of records: the state of the wave, its random source and the window
// records that live for the whole run. RunGame's caller owns one; every screen is handed it,
// as the market is handed the state.
#pragma once

#include <cstdint>
#include <optional>

#include "core/game_state.h"
#include "core/random.h"
#include "game/enterprise_data.h"
#include "tui/windows.h"

namespace veloran {

// Sees the orders the player places, for a record of the game: the course as it is dealt (no
// clock time for the standard course), then each round's orders as its sheet closes.
class OrderWatcher {
 public:
  virtual ~OrderWatcher() = default;
  virtual void CourseDealt(const std::optional<TimeOfDay>& clock) = 0;
  virtual void SheetClosed(const GameState& state) = 0;
};

struct GameRecords {
  GameState State;
  Random Draws;  // the random source of the course
  TextWindow BackdropWindow;
  TextWindow IntroWindow;
  TextWindow RemainingWindow;
  TextWindow ResultWindow;
  TextWindow PromptWindow;
  EnterpriseDataList DataList;
  // The last key read by the intro, the replay prompt and the credits; an extended key as its
  // scan code.
  std::uint8_t LastKey = 0;
  // When set, the random course is dealt as at this time of day rather than now, so that a
  // course found in the strategy lab can be played again.
  std::optional<TimeOfDay> CourseClock;
  OrderWatcher* Watcher = nullptr;
};

}  // namespace veloran
