// The lab plays the game's waves: the orders a strategy books, typed key by key into the real
// order sheets of the whole game, leave the game in the very states the lab saw.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "core/real6_text.h"
#include "game/game_flow.h"
#include "game/game_records.h"
#include "game/order_record.h"
#include "lab/courses.h"
#include "lab/engine.h"
#include "lab/sheet_printer.h"
#include "lab/strategy.h"
#include "lab/strategy_file.h"
#include "platform/keys.h"
#include "tests/support/screen_text.h"

namespace veloran::lab {
namespace {

struct Booking {
  int Enterprise;
  std::uint16_t Points;
};

// What the lab did and saw, round by round.
struct LabWave : WaveObserver {
  std::vector<std::vector<Booking>> Bookings;
  std::vector<GameState> AtSheetEnd;
  std::vector<GameState> AfterClearing;
  GameState Final;

  void OrderBooked(const GameState& g, int s, std::uint16_t points) override {
    Bookings.resize(g.RoundNumber);
    Bookings[g.RoundNumber - 1u].push_back({s, points});
  }
  void SheetClosed(const GameState& g) override {
    Bookings.resize(g.RoundNumber);
    AtSheetEnd.push_back(g);
  }
  void RoundCleared(const GameState& g) override { AfterClearing.push_back(g); }
};

bool OnScreen(const std::string& text) {
  for (const std::string& row : veloran::testing::ScreenText()) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

// Plays the whole game once on the course, typing the lab's bookings into the sheets, and
// compares the game's state with the lab's at the end of every sheet, at every round result
// and at the wave result. Returns how many states were compared. A replay deals the course from
// the clock time the lab names, as `veloran --clock` does, while the clock shows another time.
int TypeIntoTheGame(const LabWave& lab, bool standard, TimeOfDay clock, bool replay,
                    OrderWatcher* watcher = nullptr,
                    std::vector<std::string>* resultScreen = nullptr) {
  veloran::testing::HeadlessScreen screen;
  HeadlessBackend& keys = screen.Keys();
  GameRecords game;
  game.Watcher = watcher;
  if (replay) {
    keys.SetClock(23, 59, 59, 99);
    game.CourseClock = clock;
  } else {
    keys.SetClock(clock.Hours, clock.Minutes, clock.Seconds, clock.Hundredths);
  }
  int compared = 0;
  int typedRound = 0;
  const auto same = [&](GameState expected, const char* where) {
    expected.EnteredPoints = game.State.EnteredPoints;  // the sheets' own hand-over field
    EXPECT_TRUE(game.State == expected)
        << where << " of round " << static_cast<int>(game.State.RoundNumber);
    ++compared;
  };
  keys.OnReadKey = [&] {
    if (keys.PendingKeys() != 0) return;
    const int round = game.State.RoundNumber;
    if (OnScreen("Opravdu chcete ukoncit hru") || OnScreen("Pocet bodu:")) {
      ADD_FAILURE() << "a key went astray in round " << round;
      keys.Type(KeyEsc);
    } else if (OnScreen("Chcete hrat znovu ? (A/N)")) {
      keys.Type('N');
    } else if (OnScreen("Vase objednavky      byly")) {
      same(lab.AfterClearing.at(static_cast<std::size_t>(round - 1)), "the round result");
      keys.Type(' ');
    } else if (OnScreen(" Vysledek privatizacni vlny ") ||
               OnScreen("Takhle se da prijit o 1000 Kcs !!")) {
      same(lab.Final, "the wave result");
      if (resultScreen != nullptr) *resultScreen = veloran::testing::ScreenText();
      keys.Type(' ');
    } else if (OnScreen(" Objednavka " + std::to_string(round) + ".kola ")) {
      if (typedRound != round) {
        typedRound = round;
        int bar = 1;
        for (const Booking& b : lab.Bookings.at(static_cast<std::size_t>(round - 1))) {
          for (; bar < b.Enterprise; ++bar) keys.TypeExtended(ScanDown);
          for (; bar > b.Enterprise; --bar) keys.TypeExtended(ScanUp);
          keys.Type(KeyEnter);
          keys.Type(KeyCtrlY);
          keys.TypeText(FormatInt(b.Points, 0) + "\r");
        }
        if (keys.PendingKeys() != 0) return;
      }
      // Every order typed: the sheet must hold what the lab booked.
      same(lab.AtSheetEnd.at(static_cast<std::size_t>(round - 1)), "the end of the sheet");
      keys.Type(KeyEsc);
    } else if (OnScreen(" Vyberte si : ")) {
      if (!standard) keys.TypeExtended(ScanDown);
      keys.Type(KeyEnter);
    } else if (OnScreen(" Ekonomicke udaje o podnicich ")) {
      keys.Type(KeyEsc);
    } else {
      keys.Type(' ');  // the intro and the credits
    }
  };
  EXPECT_EQ(RunGame(game), 0);
  keys.OnReadKey = nullptr;
  return compared;
}

TEST(LabAgainstTheGame, TheSameOrdersTypedIntoTheSheetsPlayTheSameWave) {
  const char* const strategies[] = {
      "round 1: Banka 300, Automobilka 300\nround 2+: follow-accepted",
      "round 1: Pivovar 2 blocks, 17 300\nthen: cheapest 3\nround 3: most-shares-per-point",
      "on-refusal: all-left\nround 1: Sklarny 700, Tiskarny 50%\nround 2+: cheapest 2 accepted",
      "hold until round 2\nround 2: Banka 300, Banka 1 block, Zelezarny all",
  };
  struct Course {
    bool Standard;
    TimeOfDay Clock;
    bool Replay;
  };
  const Course courses[] = {{true, {}, false},
                            {false, {13, 45, 12, 34}, false},
                            {false, {7, 1, 52, 15}, false},
                            {false, {7, 1, 52, 15}, true}};
  for (const char* text : strategies) {
    for (const Course& course : courses) {
      Random seeding;
      SeedFromClock(seeding, course.Clock);
      LabWave lab;
      PlayWave(ParseStrategy(text), course.Standard ? StandardSeed : seeding.RandomSeed, lab.Final,
               &lab);
      SCOPED_TRACE(std::string(text) + (course.Standard ? " on the standard course"
                                        : course.Replay ? " replayed from a clock time"
                                                        : " on a clock"));
      int bookings = 0;
      for (const auto& round : lab.Bookings) bookings += static_cast<int>(round.size());
      ASSERT_GT(bookings, 0) << "a strategy that books nothing tests nothing here";
      const int compared = TypeIntoTheGame(lab, course.Standard, course.Clock, course.Replay);
      EXPECT_GT(compared, static_cast<int>(lab.AtSheetEnd.size()));
    }
  }
}

// The orders typed into the game, recorded as a strategy file and played back by the lab on the
// same course, give the very wave the game played: every state at the end of every sheet and
// of every clearing, and the result.
TEST(LabAgainstTheGame, ARecordedGamePlaysBackToTheSameWave) {
  const std::string file = ::testing::TempDir() + "veloran_recorded_game.txt";
  struct Course {
    bool Standard;
    TimeOfDay Clock;
  };
  for (const Course& course : {Course{true, {}}, Course{false, {22, 20, 32, 1}}}) {
    // Entries changed on the sheet (Banka typed twice) and orders in several rounds.
    const char* played =
        "round 1: Banka 300, Banka 1 block, Pivovar 300\nround 2+: follow-accepted\n"
        "then: cheapest 2";
    Random seeding;
    SeedFromClock(seeding, course.Clock);
    const std::uint32_t seed = course.Standard ? StandardSeed : seeding.RandomSeed;
    LabWave typed;
    PlayWave(ParseStrategy(played), seed, typed.Final, &typed);
    OrderRecord record(file);
    ASSERT_TRUE(record.Open()) << record.Error();
    std::vector<std::string> resultScreen;
    TypeIntoTheGame(typed, course.Standard, course.Clock, false, &record, &resultScreen);
    EXPECT_EQ(record.Error(), "");

    const LoadedStrategy recorded = LoadStrategy(file);
    const std::string clock = ClockText(course.Clock);
    EXPECT_NE(recorded.Text.find(course.Standard ? "on the standard course" : "dealt at " + clock),
              std::string::npos)
        << recorded.Text;
    LabWave back;
    PlayWave(recorded.Rules, seed, back.Final, &back);
    EXPECT_TRUE(back.Final == typed.Final) << recorded.Text;
    ASSERT_EQ(back.AtSheetEnd.size(), typed.AtSheetEnd.size());
    for (std::size_t r = 0; r < typed.AtSheetEnd.size(); ++r) {
      EXPECT_TRUE(back.AtSheetEnd[r] == typed.AtSheetEnd[r]) << "round " << r + 1;
      EXPECT_TRUE(back.AfterClearing[r] == typed.AfterClearing[r]) << "round " << r + 1;
    }
    if (course.Standard) continue;

    // The round-by-round printout of `run FILE --clock T` ends with the game's own result table:
    // every row of it stands on the game's result screen, and so does the total.
    const CourseSet clockCourse = OneClock(course.Clock);
    std::ostringstream printed;
    SheetPrinter printer(printed);
    GameState g;
    PlayWave(recorded.Rules, CourseSeed(clockCourse, 0), g, &printer);
    printer.WaveResult(g);
    std::istringstream lines(printed.str());
    std::string line;
    int rows = 0;
    bool totalSeen = false;
    bool inTable = false;
    while (std::getline(lines, line)) {
      if (line.rfind("  Enterprise               A", 0) == 0) {
        inTable = true;
      } else if (line.rfind("  A shares,", 0) == 0) {
        inTable = false;
      } else if (inTable) {
        ++rows;
        EXPECT_TRUE(std::any_of(
            resultScreen.begin(), resultScreen.end(),
            [&](const std::string& r) { return r.find(line.substr(2)) != std::string::npos; }))
            << line;
      } else if (line.rfind("  Total: ", 0) == 0) {
        totalSeen = true;
        const std::string total = line.substr(9, line.find(' ', 9) - 9);
        EXPECT_TRUE(std::any_of(resultScreen.begin(), resultScreen.end(),
                                [&](const std::string& r) {
                                  return r.find("CELKEM :" + FormatReal(FromInt(std::stoi(total)),
                                                                        9, 0)) != std::string::npos;
                                }))
            << line;
      }
    }
    EXPECT_GT(rows, 0) << printed.str();
    EXPECT_TRUE(totalSeen) << printed.str();
  }
  // A game without orders is recorded as one that says so.
  EXPECT_EQ(ParseStrategy(OrderRecordText(std::nullopt, {{1, {}}, {2, {}}})).Rules.size(), 1u);
  std::remove(file.c_str());
}

}  // namespace
}  // namespace veloran::lab
