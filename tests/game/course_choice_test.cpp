/*
 * Drives the choice between the standard and the random course with queued keys, and checks both
 * the answer, true for the standard one, and the window drawn on a headless screen. Keys are
 * queued before ChooseCourse is called, since it reads them until Enter. What the window looks
 * like is gathered by a hook that runs at each key read, before that key takes effect, so the
 * first picture shows the starting state and the last one the state that Enter accepts.
 */
#include "game/course_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_records.h"
#include "platform/keys.h"
#include "platform/kit.h"
#include "tests/support/screen_text.h"
#include "tui/windows.h"

namespace veloran {
namespace {

using testing::AttrAt;
using testing::HeadlessScreen;
using testing::RowText;

// A character, or 0 and the scan code of an extended key.
using Key = KeyPress;
const Key kEnter{KeyEnter, 0};
const Key kEsc{KeyEsc, 0};
const Key kUp{0, ScanUp};
const Key kDown{0, ScanDown};
const Key kF1{0, ScanF1};
const Key kF10{0, ScanF10};

class CourseChoiceTest : public ::testing::Test {
 public:
  GameRecords game;

 protected:
  CourseChoiceTest() { InitWindows(); }

  void Press(const std::vector<Key>& keys) { screen.Keys().Type(keys); }

  HeadlessScreen screen;
};

TEST_F(CourseChoiceTest, KeysChooseTheCourse) {
  struct Case {
    const char* Name;
    std::vector<Key> Keys;
    bool Standard;
  };
  // With two choices Up and Down both switch to the other one, so Up from the first wraps round
  // and Down twice comes back.
  const std::vector<Case> cases{
      {"EnterAtOnce", {kEnter}, true},
      {"DownThenEnter", {kDown, kEnter}, false},
      {"UpThenEnter", {kUp, kEnter}, false},
      {"DownTwice", {kDown, kDown, kEnter}, true},
      {"EscDoesNotLeave", {kEsc, kEnter}, true},
      {"F1DoesNotLeave", {kF1, kDown, kEsc, kEnter}, false},
      {"LettersAndDigitsChangeNothing", {{'a', 0}, {'1', 0}, {'Z', 0}, {' ', 0}, kEnter}, true},
      {"TypingOnTheRandomCourse", {kDown, {'x', 0}, {'9', 0}, kEnter}, false},
      {"EditingKeysChangeOnlyTheText",
       {{KeyBackspace, 0}, {0, ScanDel}, {KeyCtrlY, 0}, kDown, {0, ScanDel}, kEnter},
       false},
  };
  // All cases share one screen and one set of records. UpThenEnter gives false right after
  // DownThenEnter did, which holds only if each call starts on the standard course again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Press(c.Keys);
    EXPECT_EQ(ChooseCourse(game), c.Standard);
    // A key left in the queue would be read by the next case and spoil its result.
    EXPECT_EQ(screen.Keys().PendingKeys(), 0u);
  }
}

TEST_F(CourseChoiceTest, WindowShowsTheExplanationAndTheChoice) {
  // Row 10 lies within the window's rows 8 to 15, so its text from before the call shows at the
  // end whether the window put back what it covered.
  const std::string below = RowText(10);
  std::vector<std::string> rows;
  std::string hints, corner, standard, random;
  screen.Keys().OnReadKey = [&] {
    // Keeps the first picture only, so that rows holds exactly the eight rows of the window.
    if (!rows.empty()) return;
    for (int row = 8; row <= 15; ++row) rows.push_back(RowText(row));
    hints = RowText(25);
    corner = RowText(8, 2, 2);
    // The ranges fit the captions with a blank on either side: 19 characters in columns 3 to 21
    // here, 16 in columns 3 to 18 below.
    standard = RowText(9, 3, 21);
    random = RowText(12, 3, 18);
  };
  Press({kEnter});
  ChooseCourse(game);
  ASSERT_EQ(rows.size(), 8u);

  EXPECT_NE(rows[0].find(" Vyberte si : "), std::string::npos);
  EXPECT_EQ(corner, "\u2554");
  const std::vector<std::string> lines{
      "STANDARTNI PRUBEH znamena, ze Vase okoli ve hre je vzdy stejne. Generuje",
      "        se stejny pocet ucastniku a jejich poptavka po akciich je tataz.",
      "        Muzete tedy korektne srovnavat vysledky Vasich ruznych strategii.",
      "NAHODNY PRUBEH znamena, ze Vase okoli se v kazde hre chova jinak. Muzete",
      "        tak testovat odolnost Vami zvolene strategie na zmeny okoli.",
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Column 4 of the screen is window column 3; the frame's bar is 3 bytes in UTF-8.
    EXPECT_EQ(rows[i + 1].substr(1 + 3 + 1, lines[i].size()), lines[i]) << i;
  }
  EXPECT_EQ(standard, " STANDARTNI PRUBEH ");
  EXPECT_EQ(random, " NAHODNY PRUBEH ");
  EXPECT_NE(hints.find(" nastaveni,"), std::string::npos);
  EXPECT_NE(hints.find(" volba,"), std::string::npos);

  // Afterwards the window has gone and the screen is as before.
  EXPECT_EQ(RowText(10), below);
}

TEST_F(CourseChoiceTest, CurrentChoiceIsWhiteOnBlack) {
  std::vector<std::string> shown;
  std::vector<std::uint8_t> textAttrs;
  screen.Keys().OnReadKey = [&] {
    // Both ends of a caption must be white on black (0x0F), so a bar that is too short does not
    // count as lit.
    const bool standard = AttrAt(3, 9) == 0x0F && AttrAt(21, 9) == 0x0F;
    const bool random = AttrAt(3, 12) == 0x0F && AttrAt(18, 12) == 0x0F;
    // If both captions are lit, or neither, the result is "?", which matches no expected entry.
    shown.push_back(standard == random ? "?" : standard ? "standard" : "random");
    textAttrs.push_back(AttrAt(22, 9));
  };
  // Four reads show standard, random after Down, standard after Up and random after the second Up,
  // which Enter then takes.
  Press({kDown, kUp, kUp, kEnter});
  EXPECT_FALSE(ChooseCourse(game));
  EXPECT_EQ(shown, (std::vector<std::string>{"standard", "random", "standard", "random"}));
  // The idle choice and the explanation around it are black on light grey.
  EXPECT_EQ(textAttrs, std::vector<std::uint8_t>(4, 0x70));
}

TEST_F(CourseChoiceTest, F10AnsweredNoKeepsTheSameChoice) {
  for (const bool startOnRandom : {false, true}) {
    SCOPED_TRACE(startOnRandom);
    std::vector<std::string> shown;
    // Set anew in each pass, because the hook refers to that pass's own list.
    screen.Keys().OnReadKey = [&] {
      const bool standard = AttrAt(3, 9) == 0x0F;
      const bool random = AttrAt(3, 12) == 0x0F;
      shown.push_back(standard == random ? "?" : standard ? "standard" : "random");
    };
    if (startOnRandom) Press({kDown});
    Press({kF10, {'n', 0}, kEnter});
    EXPECT_EQ(ChooseCourse(game), !startOnRandom);
    const std::string current = startOnRandom ? "random" : "standard";
    // The last read is the key after the prompt has gone.
    ASSERT_FALSE(shown.empty());
    // The earlier entries are not compared, as one of them is taken while the question is up.
    EXPECT_EQ(shown.back(), current);
    EXPECT_EQ(RowText(12).find("Opravdu"), std::string::npos);
  }
}

TEST_F(CourseChoiceTest, F10PromptIsShownOverTheWindow) {
  std::vector<std::string> promptRows;
  screen.Keys().OnReadKey = [&] { promptRows.push_back(RowText(12)); };
  Press({kF10, {'N', 0}, kEnter});
  EXPECT_TRUE(ChooseCourse(game));
  // One read each for F10, for the answer to the question and for Enter. Row 12 is the question's
  // text line and also the random course's line, so the third picture shows the one gone and the
  // other back.
  ASSERT_EQ(promptRows.size(), 3u);
  EXPECT_NE(promptRows[1].find("Opravdu chcete ukoncit hru ? (A/N)"), std::string::npos);
  EXPECT_EQ(promptRows[2].find("Opravdu"), std::string::npos);
  EXPECT_NE(promptRows[2].find("NAHODNY PRUBEH"), std::string::npos);
}

}  // namespace
}  // namespace veloran
