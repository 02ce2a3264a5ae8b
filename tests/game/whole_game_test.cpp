// Whole games played from RunGame, key by key, by a scripted player that reads the screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/enterprise_table.h"
#include "core/real6_text.h"
#include "game/game_flow.h"
#include "game/game_records.h"
#include "game/opening_screens.h"
#include "market/clear_round.h"
#include "market/place_order.h"
#include "market/start_round.h"
#include "platform/keys.h"
#include "platform/program_end.h"
#include "platform/screen_memory.h"
#include "tests/support/screen_text.h"

namespace veloran {
namespace {

using testing::FillWithPattern;
using testing::RowText;

// Looks at the live screen one row at a time, so a text broken over two rows is not found.
bool Shows(const std::string& text) {
  for (int row = 1; row <= ScreenRows; ++row) {
    if (RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// Which screen reads the key, topmost first.
std::string Identify(const GameState& g) {
  // The order of the tests matters: a window that opens over another may leave the lower one's
  // title visible, so the upper one is asked about first.
  if (Shows("Opravdu chcete ukoncit hru ? (A/N)")) return "quit";
  if (Shows("Chcete hrat znovu ? (A/N)")) return "replay";
  if (Shows("Tuto hru pro Vas pripravil")) return "credits";
  if (Shows("Pocet bodu:")) return "dialog";
  if (Shows(" Ekonomicke udaje o podnicich ")) return "data";
  if (Shows("Vase objednavky      byly")) return "notice" + std::to_string(g.RoundNumber);
  // The wave ends in a table, or in a notice when the player holds no shares; both count as the
  // same screen.
  if (Shows(" Vysledek privatizacni vlny ") || Shows("Takhle se da prijit o 1000 Kcs !!")) {
    return "wave";
  }
  // The title must carry the round number of the state, so a sheet that shows a stale round is not
  // recognised as a sheet.
  if (Shows(" Objednavka " + std::to_string(g.RoundNumber) + ".kola ")) {
    return "sheet" + std::to_string(g.RoundNumber);
  }
  if (Shows(" Vyberte si : ")) return "course";
  if (Shows(" V E L O R A N ")) return "intro";
  return "unknown";
}

// Width 0 gives the bare digits, ready to be typed into the dialog.
std::string Block(const GameState& g, int enterprise) {
  return FormatInt(TruncToInt(g.BlockPoints[enterprise]), 0);
}

// Game 1: the standard course; in round 1 one block of Banka (refused) and one of
// Automobilka, in round 2 another block of Automobilka, then nothing. Game 2: the random
// course, no orders at all. Then no third game.
struct Player {
  Player(HeadlessBackend& k, const GameState& g) : keys(k), state(g) {}
  HeadlessBackend& keys;
  // A reference to the running game, so block sizes and round numbers are the current ones
  // whenever the player looks.
  const GameState& state;
  int game = 1;
  int games = 2;
  // The screens at which the player had to decide on a move; those passed while queued keys were
  // being read are missing, such as the points dialog.
  std::vector<std::string> seen;
  // Runs before the move is queued, so a test sees the screen untouched and the number of the game
  // it belongs to.
  std::function<void(const std::string&)> onScreen;

  void Down(int times) {
    for (int i = 0; i < times; ++i) keys.TypeExtended(ScanDown);
  }
  // Counts the way down from enterprise 1, so the bar must be there when the keys are read.
  // Ordering enterprise 1 needs no Down and leaves the bar in place for a second call.
  void OrderOneBlock(int enterprise) {
    Down(enterprise - 1);
    keys.Type(KeyEnter);
    keys.TypeText(Block(state, enterprise) + "\r");
  }

  // Called by the key hook before the key is taken, so what it queues on an empty script serves
  // the very read that called it.
  void Act() {
    // Earlier keys must run out first; acting on every read would queue the same move again in the
    // middle of it.
    if (keys.PendingKeys() != 0) return;
    const std::string screen = Identify(state);
    seen.push_back(screen);
    if (onScreen) onScreen(screen);
    if (screen == "intro") {
      keys.Type(' ');
    } else if (screen == "data") {
      keys.Type(KeyEsc);
    } else if (screen == "course") {
      if (game == 2) keys.TypeExtended(ScanDown);
      keys.Type(KeyEnter);
    } else if (screen == "sheet1" && game == 1) {
      OrderOneBlock(1);
      OrderOneBlock(4);  // the bar is on 1: three rows down
      keys.Type(KeyEsc);
    } else if (screen == "sheet2" && game == 1) {
      OrderOneBlock(4);
      keys.Type(KeyEsc);
    } else if (screen.starts_with("sheet")) {
      keys.Type(KeyEsc);
    } else if (screen.starts_with("notice") || screen == "wave" || screen == "credits") {
      keys.Type(' ');
    } else if (screen == "replay") {
      // With games = 2 the first question gets A and the second N. The counter goes up after the
      // answer, so the next course menu already belongs to the new game.
      keys.Type(game < games ? 'A' : 'N');
      ++game;
    } else {
      ADD_FAILURE() << "no move for the screen " << screen;  // the empty script ends the game
    }
  }
};

// The wave of game 1 played on the model alone, with the same orders.
struct ModelWave {
  GameState state;
  int rounds = 0;
  bool bankaRefused = false;
  bool automobilkaRefused = false;
  // Copied after round 1 because the order in round 2 can change the holding again.
  Real6 sharesAfterRound1;
};

// Places one block directly, as OrderOneBlock does through the keyboard.
void Order(GameState& g, int s) {
  PlaceOrder(g, s, static_cast<std::uint16_t>(TruncToInt(g.BlockPoints[s])));
}

ModelWave PlayModelWave() {
  ModelWave wave;
  GameState& g = wave.state;
  // One generator serves NewGame and all calls of ClearRound. Its numbers depend on the order of
  // the calls, so an extra draw or a moved call would make the model part from the played game.
  Random random{StandardSeed};
  NewGame(g, random);
  do {
    StartRound(g);
    if (g.RoundNumber == 1) {
      Order(g, 1);
      Order(g, 4);
    } else if (g.RoundNumber == 2) {
      Order(g, 4);
    }
    ClearRound(g, random);
    // The refusal flags are read right after clearing, before the next round starts.
    if (g.RoundNumber == 1) {
      wave.bankaRefused = g.Refused[1];
      wave.automobilkaRefused = g.Refused[4];
      wave.sharesAfterRound1 = g.PlayerShares[4];
    }
  } while (g.WaveEnd == WaveGoesOn);
  wave.rounds = g.RoundNumber;
  return wave;
}

class WholeGameTest : public ::testing::Test {
 public:
  GameRecords game;

 protected:
  WholeGameTest() {
    // A patterned background makes cells that are not restored at the end stand out, which a blank
    // screen would hide.
    FillWithPattern();
    before = Screen();
    // A fixed clock keeps whatever reads the time the same from run to run.
    keys().SetClock(13, 45, 12, 34);
  }
  HeadlessBackend& keys() { return screen_.Keys(); }

  testing::HeadlessScreen screen_;
  ScreenMemory before;
};

TEST_F(WholeGameTest, TwoGamesFromIntroToCredits) {
  const ModelWave model = PlayModelWave();
  // The script and the checks below rest on this outcome of round 1, so the test stops here if the
  // model gives another.
  ASSERT_TRUE(model.bankaRefused) << "the standard course no longer refuses Banka in round 1";
  ASSERT_FALSE(model.automobilkaRefused);

  Player player(keys(), game.State);
  std::vector<std::string> noticeRound1;
  std::string zbyvaAtNotice1;
  std::vector<std::string> sheet2Rows;
  std::string sheet2Shares;
  bool waveMatchedModel = false;
  std::string secondGameStart;
  std::string secondWave;
  player.onScreen = [&](const std::string& screen) {
    if (player.game == 1 && screen == "notice1") {
      for (int row = 10; row <= 14; ++row) noticeRound1.push_back(RowText(row, 22, 56));
      zbyvaAtNotice1 = RowText(3, 4, 7);
    } else if (player.game == 1 && screen == "sheet2") {
      // Enterprise 1 is in row 6 and enterprise 4 in row 9; the second sheet shows how their
      // orders from round 1 ended.
      sheet2Rows = {RowText(6, 13, 77), RowText(9, 13, 77)};
      sheet2Shares = RowText(9, 62, 66);
    } else if (player.game == 1 && screen == "wave") {
      GameState expected = model.state;
      // The model places orders without the dialog, so this field is taken over from the played
      // game and the rest of the state has to match by itself.
      expected.EnteredPoints = game.State.EnteredPoints;
      // Compared inside the hook, because the second game overwrites the state before RunGame
      // returns.
      waveMatchedModel =
          game.State == expected && Shows(" Vysledek privatizacni vlny ") && Shows("Automobilka");
    } else if (player.game == 2 && screen == "sheet1") {
      secondGameStart = RowText(3, 4, 7);
    } else if (player.game == 2 && screen == "wave") {
      secondWave = RowText(11);
    }
  };
  keys().OnReadKey = [&] { player.Act(); };

  EXPECT_EQ(RunGame(game), 0);

  // Game 1 runs exactly the rounds of the model; a round without orders shows no notice.
  std::vector<std::string> expected = {"intro",   "data",   "course", "sheet1",
                                       "notice1", "sheet2", "notice2"};
  // From round 3 on nothing is ordered, so one sheet follows another without a notice between
  // them.
  for (int round = 3; round <= model.rounds; ++round)
    expected.push_back("sheet" + std::to_string(round));
  expected.insert(expected.end(), {"wave", "replay", "course", "sheet1"});
  // Guards the iterators below: the known beginning and the last three screens must both fit
  // without overlapping.
  ASSERT_GE(player.seen.size(), expected.size() + 3);
  EXPECT_EQ(
      std::vector<std::string>(player.seen.begin(),
                               player.seen.begin() + static_cast<std::ptrdiff_t>(expected.size())),
      expected);
  const std::vector<std::string> ending(player.seen.end() - 3, player.seen.end());
  EXPECT_EQ(ending, (std::vector<std::string>{"wave", "replay", "credits"}));
  // What lies between is the rest of game 2, whose number of rounds is not fixed here. Writing i +
  // 3 on the left avoids a subtraction on unsigned sizes.
  for (std::size_t i = expected.size(); i + 3 < player.seen.size(); ++i) {
    EXPECT_TRUE(player.seen[i].starts_with("sheet")) << player.seen[i];
  }

  ASSERT_EQ(noticeRound1.size(), 5u);
  EXPECT_NE(noticeRound1[0].find(" Vysledek 1. kola "), std::string::npos);
  EXPECT_NE(noticeRound1[2].find("Banka" + std::string(16, ' ') + "zruseny"), std::string::npos);
  EXPECT_NE(noticeRound1[3].find("Automobilka" + std::string(10, ' ') + "prijaty"),
            std::string::npos);
  // 1000 points less the 300 of the accepted Automobilka block; had the Banka block stayed booked,
  // less would remain.
  EXPECT_EQ(zbyvaAtNotice1, " 700");  // Banka's points came back
  ASSERT_EQ(sheet2Rows.size(), 2u);
  EXPECT_NE(sheet2Rows[0].find(" Zruseny "), std::string::npos) << sheet2Rows[0];
  EXPECT_NE(sheet2Rows[1].find(" Prijaty "), std::string::npos) << sheet2Rows[1];
  EXPECT_EQ(sheet2Shares, FormatReal(model.sharesAfterRound1, 5, 0));
  EXPECT_TRUE(waveMatchedModel);
  // The new game starts with the full points and not with what game 1 left over.
  EXPECT_EQ(secondGameStart, "1000");
  EXPECT_NE(secondWave.find("     Takhle se da prijit o 1000 Kcs !!"), std::string::npos);

  // The credits closed the backdrop: the screen is the one the program found.
  EXPECT_TRUE(Screen().All() == before.All());
  EXPECT_EQ(keys().PendingKeys(), 0u);
}

TEST_F(WholeGameTest, TheStandardCourseReplaysScreenForScreen) {
  // Plays one game on the standard course and returns the screen at each key read. The game
  // records are not reset between the two calls, so the second run also has to start properly from
  // a used state.
  auto play = [this] {
    FillWithPattern();
    Player player(keys(), game.State);
    player.games = 1;
    std::vector<ScreenMemory> screens;
    keys().OnReadKey = [&] {
      screens.push_back(Screen());
      player.Act();
    };
    EXPECT_EQ(RunGame(game), 0);
    // The hook refers to locals of this lambda and must be removed before they go out of scope.
    keys().OnReadKey = nullptr;
    return screens;
  };
  const std::vector<ScreenMemory> first = play();
  const std::vector<ScreenMemory> second = play();
  // Two runs that broke off early could agree by accident; this demands a game of some length.
  ASSERT_GT(first.size(), 20u);
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_TRUE(first[i].All() == second[i].All()) << "key read " << i;
  }
}

TEST_F(WholeGameTest, ConfirmedF10EndsTheProgramWithTheScreenRestored) {
  // Keys after the standard course has been chosen, up to the screen that gets F10.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"first sheet", ""},
      {"dialog", "\r"},
      {"round result", "\r300\r\x1b"},
      {"later sheet", "\r300\r\x1b "},
      {"data screen over the dialog", "\r30\x01"},  // \x01 stands for F1
  };
  // An empty script leaves the first sheet on the screen. "\r" opens the dialog, "300\r" enters an
  // order and \x1b leaves the sheet, which brings up the round result; the blank in the fourth
  // script closes that and leads to the next sheet. The last script types 30 and opens the data
  // screen with F1.
  for (const auto& [where, script] : cases) {
    FillWithPattern();
    keys().Type(' ');       // intro
    keys().Type(KeyEsc);    // data screen
    keys().Type(KeyEnter);  // standard course
    for (char c : script) {
      if (c == '\x01') {
        keys().TypeExtended(ScanF1);
      } else {
        // A plain char may be signed, so it is converted to the unsigned byte the keyboard takes.
        keys().Type(static_cast<std::uint8_t>(c));
      }
    }
    keys().TypeExtended(ScanF10);
    keys().Type('A');
    std::string seenAtQuit;
    keys().OnReadKey = [&] {
      // With one key pending the unread one is the final 'A', so this names the screen that is
      // about to receive the confirmation.
      if (keys().PendingKeys() == 1) seenAtQuit = Identify(game.State);
    };
    // Confirming leaves through the exception, out of whatever windows are open; a normal return
    // from RunGame therefore counts as a failure.
    try {
      RunGame(game);
      ADD_FAILURE() << where << ": the program did not end";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.ExitCode, 0) << where;
    }
    EXPECT_EQ(seenAtQuit, "quit") << where;
    EXPECT_EQ(keys().PendingKeys(), 0u) << where;
    EXPECT_TRUE(Screen().All() == before.All()) << where;
    game = GameRecords{};  // the next case plays a new run
  }
}

}  // namespace
}  // namespace veloran
