/*
 * Puts the question asked before the game is left through its answers on a headless screen. The
 * fixture fills the screen with a pattern and copies it; a test then queues its keys before the
 * call, because the prompt reads them inside it, and may set a hook that looks at the screen at
 * each key read, while the question is still up. Afterwards the screen and the kit's window and
 * colours are compared with what they were. The last two tests cover the caller of the prompt,
 * which ends the program by an exception on a yes and returns on a no.
 */
#include "game/confirm_quit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_records.h"
#include "game/opening_screens.h"
#include "game/remaining_window.h"
#include "platform/keys.h"
#include "platform/kit.h"
#include "platform/program_end.h"
#include "platform/screen_memory.h"
#include "tests/support/screen_text.h"
#include "tui/windows.h"

namespace veloran {
namespace {

using testing::Cp437ToUtf8;
using testing::FillWithPattern;
using testing::Repeat;
using testing::RowText;

class ConfirmQuitTest : public ::testing::Test {
 public:
  GameRecords game;

 protected:
  ConfirmQuitTest() {
    InitWindows();
    game.BackdropWindow = TextWindow{};
    game.RemainingWindow = TextWindow{};
    FillWithPattern();
    // Copied last, so that it holds the pattern: a cell the prompt fails to put back shows up as a
    // difference.
    before_ = Screen();
  }
  testing::HeadlessScreen screen_;
  HeadlessBackend& Keys() { return screen_.Keys(); }
  ScreenMemory before_;

  void Type(KeyPress k) {
    // A Char of 0 marks an extended key, which is told by its scan code alone.
    if (k.Char == 0) {
      Keys().TypeExtended(k.Scan);
    } else {
      Keys().Type(k.Char);
    }
  }

  // Everything but the hint row, which the prompt leaves empty.
  void ExpectRestoredAboveHintRow() {
    // ASSERT_EQ leaves this helper at the first wrong cell, so a spoilt screen gives one message
    // rather than up to 24 * 80 = 1920; the calling test still goes on.
    for (int row = 1; row <= 24; ++row) {
      for (int col = 1; col <= ScreenColumns; ++col) {
        ASSERT_EQ(Screen().Read(col, row), before_.Read(col, row)) << col << "," << row;
      }
    }
    // The blanks stop at column 79; the last cell of the row must keep the pattern.
    for (int col = 1; col <= 79; ++col) EXPECT_EQ(Screen().Read(col, 25), (Cell{' ', 0x07}));
    EXPECT_EQ(Screen().Read(80, 25), before_.Read(80, 25));
  }
};

TEST_F(ConfirmQuitTest, AsksInAFramedGreyOnBlackWindowOverAnEmptyHintRow) {
  Keys().Type('n');
  std::vector<std::string> rows;
  std::vector<std::uint8_t> attrs;
  CursorShape shape = CursorShape::Normal;
  bool shadowFree = true;
  // The window is gone once ConfirmQuit returns, so its look has to be collected during the one
  // key read.
  Keys().OnReadKey = [&] {
    for (int r = 11; r <= 13; ++r) rows.push_back(RowText(r, 21, 57));
    for (int r = 11; r <= 13; ++r) {
      for (int c = 21; c <= 57; ++c) attrs.push_back(testing::AttrAt(c, r));
    }
    rows.push_back(RowText(25));
    shape = Keys().LastCursor().Shape;
    // A shadow of the window in columns 21 to 57, rows 11 to 13, would fall one column right and
    // one row down: on row 14, columns 22 to 58, and on column 58.
    for (int c = 22; c <= 58; ++c)
      shadowFree = shadowFree && Screen().Read(c, 14) == before_.Read(c, 14);
    for (int r = 12; r <= 13; ++r)
      shadowFree = shadowFree && Screen().Read(58, r) == before_.Read(58, r);
  };
  EXPECT_FALSE(ConfirmQuit());

  ASSERT_EQ(rows.size(), 4u);
  const std::string single = Cp437ToUtf8("\xC4");
  const std::string bar = Cp437ToUtf8("\xB3");
  // Corner, 35 bars and corner make the 37 columns from 21 to 57; the question with its leading
  // space is 35 characters too.
  EXPECT_EQ(rows[0], Cp437ToUtf8("\xDA") + Repeat(single, 35) + Cp437ToUtf8("\xBF"));
  EXPECT_EQ(rows[1], bar + " Opravdu chcete ukoncit hru ? (A/N)" + bar);
  EXPECT_EQ(rows[2], Cp437ToUtf8("\xC0") + Repeat(single, 35) + Cp437ToUtf8("\xD9"));
  EXPECT_EQ(rows[3].substr(0, 79), std::string(79, ' '));
  EXPECT_EQ(attrs, std::vector<std::uint8_t>(3 * 37, 0x07));
  EXPECT_EQ(shape, CursorShape::Hidden);
  EXPECT_TRUE(shadowFree) << "the prompt has no shadow";
  ExpectRestoredAboveHintRow();
}

struct AnswerCase {
  const char* name;
  KeyPress key;
  bool yes;
};

class ConfirmQuitAnswerTest : public ConfirmQuitTest,
                              public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ConfirmQuitAnswerTest, OtherKeysAreIgnoredUntilAnAnswer) {
  // The 'y' belongs here because the question takes A for yes, not Y.
  for (KeyPress k : {KeyPress{KeyEnter, 0}, KeyPress{' ', 0}, KeyPress{'x', 0}, KeyPress{0, ScanF1},
                     KeyPress{0, ScanF10}, KeyPress{'y', 0}}) {
    Type(k);
  }
  Type(GetParam().key);
  std::vector<std::vector<std::string>> shots;
  Keys().OnReadKey = [&] { shots.push_back(testing::ScreenText()); };
  // Clears what was recorded so far, so that a bell found below can only come from the prompt.
  Keys().ClearEvents();
  const KitState kitBefore = Kit();

  EXPECT_EQ(ConfirmQuit(), GetParam().yes);

  // Six ignored keys and the answer make seven reads, and the picture must be the same at each.
  ASSERT_EQ(shots.size(), 7u);
  for (const auto& shot : shots) EXPECT_EQ(shot, shots[0]);
  for (const BackendEvent& e : Keys().Events()) EXPECT_NE(e.What, BackendEvent::Bell);
  EXPECT_EQ(Keys().PendingKeys(), 0u);
  ExpectRestoredAboveHintRow();
  EXPECT_EQ(Kit().WindowUpperLeft, kitBefore.WindowUpperLeft);
  EXPECT_EQ(Kit().WindowLowerRight, kitBefore.WindowLowerRight);
  EXPECT_EQ(Kit().TextAttribute, kitBefore.TextAttribute);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ConfirmQuitAnswerTest,
    ::testing::Values(AnswerCase{"n", {'n', 0}, false}, AnswerCase{"N", {'N', 0}, false},
                      AnswerCase{"Esc", {KeyEsc, 0}, false}, AnswerCase{"A", {'A', 0}, true},
                      AnswerCase{"a", {'a', 0}, true}, AnswerCase{"F7", {0, ScanF7}, true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ConfirmQuitTest, YesClosesTheBackdropOverOpenWindowsAndEndsWithExitCodeZero) {
  // The second pass opens the same windows again, which relies on the first having closed them.
  for (KeyPress yes : {KeyPress{'A', 0}, KeyPress{0, ScanF7}}) {
    OpenBackdrop(game);
    OpenRemainingWindow(game);
    TextWindow above;
    DefineWindow(30, 5, 20, 8, 7, 0, FrameDouble, " X ", ShadowOn, above);
    OpenWindow(above);
    Type(yes);
    bool ended = false;
    try {
      QuitIfConfirmed(game);
    } catch (const ProgramEnd& end) {
      ended = true;
      EXPECT_EQ(end.ExitCode, 0);
    }
    EXPECT_TRUE(ended);
    // Here row 25 is compared as well, unlike after a plain ConfirmQuit, which leaves its hint row
    // blank.
    EXPECT_TRUE(Screen().All() == before_.All());
    EXPECT_EQ(Kit().WindowUpperLeft, 0x0000);
    // The high byte is the row and the low byte the column, both from 0: 0x18 is 24 and 0x4F is
    // 79, the whole 80 by 25 screen.
    EXPECT_EQ(Kit().WindowLowerRight, 0x184F);
    EXPECT_EQ(Kit().TextAttribute, 0x07);
  }
}

TEST_F(ConfirmQuitTest, NoReturnsWithTheBackdropStillOpen) {
  OpenBackdrop(game);
  const ScreenMemory backdrop = Screen();
  Keys().Type(KeyEsc);
  QuitIfConfirmed(game);
  for (int row = 1; row <= 24; ++row) {
    for (int col = 1; col <= ScreenColumns; ++col) {
      ASSERT_EQ(Screen().Read(col, row), backdrop.Read(col, row)) << col << "," << row;
    }
  }
  // A window that is still open holds the screen it covers in SaveBuffer.
  EXPECT_FALSE(game.BackdropWindow.SaveBuffer.empty());
}

}  // namespace
}  // namespace veloran
