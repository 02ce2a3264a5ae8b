/*
 * Drives the backdrop, intro, points window, replay prompt and credits on a headless screen, with
 * the keys queued before each call. The intro, prompt and credits take their own windows down
 * before they return, so a hook on key reads captures the picture while they wait, and the checks
 * run on those captures afterwards. The drawing tests open the backdrop first, because rows are
 * compared across their full width, shade included. Text and attributes are checked separately,
 * which is how a shadow shows up: it recolours cells but leaves their characters alone.
 */
#include "game/opening_screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/closing_screens.h"
#include "game/game_records.h"
#include "game/remaining_window.h"
#include "platform/keys.h"
#include "platform/kit.h"
#include "platform/program_end.h"
#include "platform/screen_memory.h"
#include "tests/support/screen_text.h"
#include "tui/windows.h"

namespace veloran {
namespace {

using testing::Attrs;
using testing::Cp437ToUtf8;
using testing::FillWithPattern;
using testing::Padded;
using testing::Repeat;
using testing::RowAttrs;
using testing::RowText;
using testing::ScreenText;

// One screen column, but several bytes once it is UTF-8, so runs of it are built with Repeat
// instead of the std::string fill constructor.
const std::string Shade = Cp437ToUtf8("\xB0");

// Padded to 80 because row 25 is compared whole, including the blank column 80.
const std::string IntroHints = Padded(" F10,Esc konec,     jina klavesa pokracovani", 80);

class OpeningScreensTest : public ::testing::Test {
 public:
  GameRecords game;

 protected:
  // The body runs after the members are constructed, so the headless screen already exists when
  // InitWindows is called. The five window records are then reset, so no test starts with one that
  // looks open.
  OpeningScreensTest() {
    InitWindows();
    for (TextWindow* w : {&game.BackdropWindow, &game.IntroWindow, &game.RemainingWindow,
                          &game.ResultWindow, &game.PromptWindow}) {
      *w = TextWindow{};
    }
  }
  testing::HeadlessScreen screen_;
  HeadlessBackend& Keys() { return screen_.Keys(); }

  // The screen as it stood at each key read.
  std::vector<std::vector<std::string>> shots_;
};

TEST_F(OpeningScreensTest, BackdropShadesRowsOneToTwentyFourAndLeavesRowTwentyFiveBlack) {
  // The pattern makes the row 25 checks mean something: a blank black row must have been written
  // by OpenBackdrop, not left over from an empty screen.
  FillWithPattern();
  OpenBackdrop(game);
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(RowText(row), Repeat(Shade, 80)) << "row " << row;
    EXPECT_EQ(RowAttrs(row), Attrs({{80, 0x70}})) << "row " << row;
  }
  EXPECT_EQ(RowText(25), std::string(80, ' '));
  EXPECT_EQ(RowAttrs(25), Attrs({{80, 0x07}}));
  // The colour left current after the call is that of the shade, not the 0x07 of the black bottom
  // row.
  EXPECT_EQ(Kit().TextAttribute, 0x70);
}

TEST_F(OpeningScreensTest, IntroTextKeepsItsFixedLines) {
  for (std::string_view line : IntroText) EXPECT_LE(line.size(), 73u) << line;
  // Together with the next check this pins exactly one trailing space, which an editor that strips
  // line ends would remove unnoticed.
  EXPECT_EQ(IntroText[2].back(), ' ');
  EXPECT_NE(IntroText[2][IntroText[2].size() - 2], ' ');
  EXPECT_EQ(IntroText[13].back(), ' ');
  EXPECT_EQ(IntroText[9], "");
  EXPECT_EQ(IntroText[15], "  Nase adresa: ");
  EXPECT_EQ(IntroText[17], "  " + std::string(69, '*') + "  ");
}

TEST_F(OpeningScreensTest, IntroShowsFramedTextWithTitleShadowAndHints) {
  OpenBackdrop(game);
  Keys().Type('x');
  std::vector<std::string> atRead;
  std::vector<std::vector<std::uint8_t>> attrsAtRead;
  CursorShape shape = CursorShape::Normal;
  // Runs inside ShowIntro at the key read. After the call the window is gone and the backdrop is
  // back, so this is the one chance to see the frame, the colours and the cursor.
  Keys().OnReadKey = [&] {
    atRead = ScreenText();
    for (int r = 1; r <= 25; ++r) attrsAtRead.push_back(RowAttrs(r));
    shape = Keys().LastCursor().Shape;
  };
  ShowIntro(game);

  // Stops the test if no key was read; the indexing below would otherwise run past the end of an
  // empty vector.
  ASSERT_EQ(atRead.size(), 25u);
  EXPECT_EQ(shape, CursorShape::Hidden);
  const std::string dbl = Cp437ToUtf8("\xCD");
  const std::string side = Cp437ToUtf8("\xBA");
  EXPECT_EQ(atRead[0], Repeat(Shade, 80));
  // The widths add up to the full row: 1 + 1 + 30 + 15 + 30 + 1 + 2 = 80, which puts the frame in
  // columns 2 to 78.
  EXPECT_EQ(atRead[1], Shade + Cp437ToUtf8("\xC9") + Repeat(dbl, 30) + " V E L O R A N " +
                           Repeat(dbl, 30) + Cp437ToUtf8("\xBB") + Shade + Shade);
  for (int i = 1; i <= 19; ++i) {
    EXPECT_EQ(atRead[static_cast<std::size_t>(i + 1)],
              Shade + side + " " + Padded(IntroText[static_cast<std::size_t>(i - 1)], 74) + side +
                  Shade + Shade)
        << "line " << i;
  }
  EXPECT_EQ(atRead[21],
            Shade + Cp437ToUtf8("\xC8") + Repeat(dbl, 75) + Cp437ToUtf8("\xBC") + Shade + Shade);
  EXPECT_EQ(atRead[22], Repeat(Shade, 80));
  EXPECT_EQ(atRead[24], IntroHints);

  // The shadow is shifted one row down and one column right, so the title row has none. Rows 3 to
  // 22 have it in column 79, and row 23 in columns 3 to 79, where the shade characters stay and
  // just their colour turns to 0x07.
  EXPECT_EQ(attrsAtRead[1], Attrs({{1, 0x70}, {77, 0x70}, {2, 0x70}}));
  for (int row = 3; row <= 22; ++row) {
    EXPECT_EQ(attrsAtRead[static_cast<std::size_t>(row - 1)],
              Attrs({{1, 0x70}, {77, 0x70}, {1, 0x07}, {1, 0x70}}))
        << "row " << row;
  }
  EXPECT_EQ(attrsAtRead[22], Attrs({{2, 0x70}, {77, 0x07}, {1, 0x70}}));

  // Any other key leaves it: the backdrop is back, the hint row stays.
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(RowText(row), Repeat(Shade, 80));
  EXPECT_EQ(RowText(25), IntroHints);
  EXPECT_EQ(Keys().PendingKeys(), 0u);
}

// The queue alternates between a key that asks and an answer that declines: Esc then 'n', 'D' then
// Esc, F10 then 'N'. Esc therefore opens the question from the intro but means no inside it. The
// final Enter leaves the intro.
TEST_F(OpeningScreensTest, IntroQuitKeysAnsweredNoLeaveTheIntroAsItWas) {
  OpenBackdrop(game);
  Keys().Type(KeyEsc);
  Keys().Type('n');
  Keys().Type('D');  // the character of F10's scan code asks too
  Keys().Type(KeyEsc);
  Keys().TypeExtended(ScanF10);
  Keys().Type('N');
  Keys().Type(KeyEnter);
  std::vector<std::string> questions;
  Keys().OnReadKey = [&] {
    shots_.push_back(ScreenText());
    // Taken at intro reads too, so that questions and shots_ share one index. Columns 21 to 57 are
    // the prompt's 37 columns, borders included.
    questions.push_back(RowText(12, 21, 57));
  };
  ShowIntro(game);

  const std::string bar = Cp437ToUtf8("\xB3");
  // Reads: Esc, prompt, 'D', prompt, F10 (two reads of one key, one shot), prompt, Enter.
  ASSERT_EQ(shots_.size(), 7u);
  const std::vector<std::string>& intro = shots_[0];
  EXPECT_EQ(intro[24], IntroHints);
  // Even reads are the intro, odd ones the prompt. Comparing whole screens also proves that the
  // hint row, blanked during the question, is put back.
  for (std::size_t i : {2u, 4u, 6u}) EXPECT_EQ(shots_[i], intro) << "read " << i;
  for (std::size_t i : {1u, 3u, 5u}) {
    EXPECT_EQ(questions[i], bar + " Opravdu chcete ukoncit hru ? (A/N)" + bar);
    EXPECT_EQ(shots_[i][24], std::string(80, ' '));
  }
  EXPECT_EQ(RowText(3), Repeat(Shade, 80));
}

TEST_F(OpeningScreensTest, IntroQuitAnsweredYesRestoresTheScreenAndEnds) {
  FillWithPattern();
  // Taken before the backdrop opens, so the comparison at the end demands the screen from before
  // the game drew anything, row 25 included.
  const ScreenMemory before = Screen();
  OpenBackdrop(game);
  Keys().TypeExtended(ScanF10);
  Keys().Type('a');
  // Must stay unread: a confirmed quit ends at 'a', which leaves this one key pending.
  Keys().Type('x');
  try {
    // A confirmed quit leaves by throwing ProgramEnd, so a normal return is the failure here.
    ShowIntro(game);
    FAIL() << "the intro returned after a confirmed quit";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.ExitCode, 0);
  }
  EXPECT_TRUE(Screen().All() == before.All());
  EXPECT_EQ(Keys().PendingKeys(), 1u);
}

TEST_F(OpeningScreensTest, RemainingWindowShowsPointsRightAlignedInFourColumns) {
  OpenBackdrop(game);
  OpenRemainingWindow(game);
  const std::string single = Cp437ToUtf8("\xC4");
  const std::string bar = Cp437ToUtf8("\xB3");
  // The frame covers columns 2 to 10, which leaves 70 columns of shade to its right.
  const std::string rest = Repeat(Shade, 70);
  EXPECT_EQ(RowText(2), Shade + Cp437ToUtf8("\xDA") + " Zbyva " + Cp437ToUtf8("\xBF") + rest);
  EXPECT_EQ(RowText(4),
            Shade + Cp437ToUtf8("\xC0") + Repeat(single, 7) + Cp437ToUtf8("\xD9") + rest);
  EXPECT_EQ(RowText(5), Repeat(Shade, 80));
  EXPECT_EQ(RowAttrs(3), Attrs({{1, 0x70}, {9, 0x70}, {1, 0x07}, {69, 0x70}}));
  EXPECT_EQ(RowAttrs(5), Attrs({{2, 0x70}, {9, 0x07}, {69, 0x70}}));

  struct Case {
    int points;
    const char* shown;
  };
  // Going from four digits down to one also shows that a shorter number blanks the digits of the
  // longer one before it.
  for (Case c : {Case{1000, "1000"}, Case{700, " 700"}, Case{0, "   0"}}) {
    game.State.RemainingPoints = FromInt(c.points);
    ShowRemaining(game);
    EXPECT_EQ(RowText(3), Shade + bar + " " + c.shown + "  " + bar + rest) << c.points;
    EXPECT_EQ(RowAttrs(3), Attrs({{1, 0x70}, {9, 0x70}, {1, 0x07}, {69, 0x70}}));
  }
  // The window stays current for the caller.
  EXPECT_EQ(Kit().WindowUpperLeft, 0x0101);
  // The corners hold a zero-based row in the high byte and column in the low one: 0x0309 is row 4,
  // column 10, the lower right corner of the frame itself.
  EXPECT_EQ(Kit().WindowLowerRight, 0x0309);

  CloseRemainingWindow(game);
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(RowText(row), Repeat(Shade, 80));
  // Row 5 held nothing of the window but its shadow, so this checks that the colours come back as
  // well as the text.
  EXPECT_EQ(RowAttrs(5), Attrs({{80, 0x70}}));
}

// The keys that should end the prompt and the result expected from AskReplay. A Char of 0 marks an
// extended key, identified by its Scan.
struct ReplayCase {
  std::vector<KeyPress> answer;
  bool yes;
};

class ReplayTest : public OpeningScreensTest, public ::testing::WithParamInterface<ReplayCase> {};

// Six keys that are no answer come first and the parameter's key last. Seven reads then mean that
// the prompt passed over each wrong key and stopped at the answer. Unlike the quit question, Esc
// does not decline here.
TEST_P(ReplayTest, OnlyReplayAnswersEndThePromptAndNothingElseSounds) {
  OpenBackdrop(game);
  const std::vector<std::string> backdrop = ScreenText();
  Keys().TypeExtended(ScanF10);
  Keys().Type(KeyEsc);
  Keys().Type(KeyEnter);
  Keys().Type(' ');
  Keys().Type('y');
  Keys().TypeExtended(ScanF1);
  for (KeyPress k : GetParam().answer) {
    if (k.Char == 0) {
      Keys().TypeExtended(k.Scan);
    } else {
      Keys().Type(k.Char);
    }
  }
  CursorShape shape = CursorShape::Normal;
  Keys().OnReadKey = [&] {
    shots_.push_back(ScreenText());
    shape = Keys().LastCursor().Shape;
  };
  // Drops events recorded while the backdrop was set up, so that the search for a bell covers the
  // prompt alone.
  Keys().ClearEvents();

  EXPECT_EQ(AskReplay(game), GetParam().yes);

  ASSERT_EQ(shots_.size(), 7u);
  const std::vector<std::string>& prompt = shots_[0];
  // Identical pictures show that a refused key leaves no trace on the screen.
  for (const auto& shot : shots_) EXPECT_EQ(shot, prompt);
  const std::string single = Cp437ToUtf8("\xC4");
  const std::string bar = Cp437ToUtf8("\xB3");
  EXPECT_EQ(prompt[10], Repeat(Shade, 24) + Cp437ToUtf8("\xDA") + Repeat(single, 27) +
                            Cp437ToUtf8("\xBF") + Repeat(Shade, 27));
  EXPECT_EQ(prompt[11],
            Repeat(Shade, 24) + bar + " Chcete hrat znovu ? (A/N) " + bar + Repeat(Shade, 27));
  EXPECT_EQ(prompt[12], Repeat(Shade, 24) + Cp437ToUtf8("\xC0") + Repeat(single, 27) +
                            Cp437ToUtf8("\xD9") + Repeat(Shade, 27));
  EXPECT_EQ(prompt[13], Repeat(Shade, 80));
  EXPECT_EQ(prompt[24], std::string(80, ' '));
  EXPECT_EQ(shape, CursorShape::Hidden);

  for (const BackendEvent& e : Keys().Events()) EXPECT_NE(e.What, BackendEvent::Bell);
  EXPECT_EQ(Keys().PendingKeys(), 0u);
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(RowText(row), backdrop[static_cast<std::size_t>(row - 1)]) << "row " << row;
  }
  EXPECT_EQ(RowAttrs(12), Attrs({{80, 0x70}}));
}

// F7 means yes because its scan code, 65, is also the character code of 'A'.
INSTANTIATE_TEST_SUITE_P(Answers, ReplayTest,
                         ::testing::Values(ReplayCase{{{'A', 0}}, true},
                                           ReplayCase{{{'a', 0}}, true},
                                           ReplayCase{{{'N', 0}}, false},
                                           ReplayCase{{{'n', 0}}, false},
                                           ReplayCase{{{0, ScanF7}}, true}));

TEST_F(OpeningScreensTest, PromptAttributesAreGreyOnBlackWithoutShadow) {
  OpenBackdrop(game);
  Keys().Type('n');
  std::vector<std::vector<std::uint8_t>> attrs;
  Keys().OnReadKey = [&] {
    for (int r = 10; r <= 14; ++r) attrs.push_back(RowAttrs(r));
  };
  AskReplay(game);
  // Five rows are added per key read, so this also confirms that 'n' ended the prompt at its first
  // read.
  ASSERT_EQ(attrs.size(), 5u);
  EXPECT_EQ(attrs[0], Attrs({{80, 0x70}}));
  // Indexes 1 to 3 are rows 11 to 13. A shadow would show as 0x07 in column 54 or on row 14.
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(attrs[static_cast<std::size_t>(i)], Attrs({{24, 0x70}, {29, 0x07}, {27, 0x70}}));
  }
  EXPECT_EQ(attrs[4], Attrs({{80, 0x70}}));
}

TEST_F(OpeningScreensTest, CreditsShowTheirLinesThenGiveBackTheScreenAsFound) {
  FillWithPattern();
  const ScreenMemory before = Screen();
  // Saved before OpenBackdrop, because ShowCredits has to undo the backdrop as well as its own
  // window.
  const KitState kitBefore = Kit();
  OpenBackdrop(game);
  Keys().TypeExtended(ScanF10);  // one key, both of its codes
  Keys().Type('z');
  std::vector<std::string> shot;
  std::vector<std::vector<std::uint8_t>> attrs;
  Keys().OnReadKey = [&] {
    shot = ScreenText();
    for (int r = 1; r <= 25; ++r) attrs.push_back(RowAttrs(r));
  };
  ShowCredits(game);

  ASSERT_EQ(shot.size(), 25u);
  const std::string single = Cp437ToUtf8("\xC4");
  const std::string bar = Cp437ToUtf8("\xB3");
  const std::string left = Repeat(Shade, 9);
  EXPECT_EQ(shot[7], left + Cp437ToUtf8("\xDA") + Repeat(single, 58) + Cp437ToUtf8("\xBF") +
                         Repeat(Shade, 11));
  for (int i = 1; i <= 4; ++i) {
    std::string_view line = CreditLines[static_cast<std::size_t>(i - 1)];
    ASSERT_LE(line.size(), 57u) << line;
    EXPECT_EQ(shot[static_cast<std::size_t>(i + 7)],
              left + bar + " " + Padded(line, 57) + bar + Repeat(Shade, 11))
        << "line " << i;
  }
  EXPECT_EQ(CreditLines[0], "     Tuto hru pro Vas pripravil VIRN SOFTWARE PC,");
  EXPECT_EQ(CreditLines[1], "distributor 1700 disket free/shareware z USA,SRN a CSFR,");
  // The last two lines are held to their twelve-space indent, not to their wording.
  for (std::size_t i : {2u, 3u}) {
    EXPECT_EQ(CreditLines[i].substr(0, 12), std::string(12, ' '));
    EXPECT_NE(CreditLines[i][12], ' ');
  }
  EXPECT_EQ(shot[12], left + Cp437ToUtf8("\xC0") + Repeat(single, 58) + Cp437ToUtf8("\xD9") +
                          Repeat(Shade, 11));
  EXPECT_EQ(attrs[7], Attrs({{9, 0x70}, {60, 0x70}, {11, 0x70}}));
  for (int row = 9; row <= 13; ++row) {
    EXPECT_EQ(attrs[static_cast<std::size_t>(row - 1)],
              Attrs({{9, 0x70}, {60, 0x70}, {1, 0x07}, {10, 0x70}}));
  }
  // The shadow's bottom row, columns 11 to 70: one column right of the frame, which spans 10 to
  // 69.
  EXPECT_EQ(attrs[13], Attrs({{10, 0x70}, {60, 0x07}, {10, 0x70}}));

  EXPECT_TRUE(Screen().All() == before.All());
  EXPECT_EQ(Kit().WindowUpperLeft, kitBefore.WindowUpperLeft);
  EXPECT_EQ(Kit().WindowLowerRight, kitBefore.WindowLowerRight);
  EXPECT_EQ(Kit().TextAttribute, kitBefore.TextAttribute);
  // F10 was taken whole: the next read gets the next key, not its scan code.
  EXPECT_EQ(NextKey(), 'z');
}

}  // namespace
}  // namespace veloran
