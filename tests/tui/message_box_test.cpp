/*
 * Checks the error message box and the error warble against an in-memory screen with a scripted
 * key and sound backend. ShowMessageBox has put the old screen back by the time it returns, so the
 * fixture's OnPresent hook copies screen and cursor while the box is still up. The tests compare
 * that copy with the expected frame. They compare the live screen, kit state, key queue and event
 * log with what the caller had or should get afterwards.
 */
#include "tui/message_box.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/screen_memory.h"
#include "tests/support/screen_text.h"
#include "tui/windows.h"

namespace veloran {
namespace {

using testing::HeadlessScreen;
using testing::Repeat;

// Character and attribute both change from cell to cell, so a cell restored from the wrong place
// shows up in a comparison.
void FillPattern() {
  for (int r = 1; r <= ScreenRows; ++r) {
    for (int c = 1; c <= ScreenColumns; ++c) {
      Screen().Write(c, r,
                     Cell{static_cast<std::uint8_t>('a' + (c + r * 5) % 26),
                          static_cast<std::uint8_t>((c * 11 + r * 3) % 256)});
    }
  }
}

// Columns first to last are inclusive. The cells hold CP437 codes, converted to UTF-8 so that
// expected rows can be written as box-drawing literals.
std::string Row(const ScreenMemory& screen, int row, int first, int last) {
  std::string bytes;
  for (int c = first; c <= last; ++c) bytes.push_back(static_cast<char>(screen.Read(c, row).Char));
  return testing::Cp437ToUtf8(bytes);
}

class MessageBoxTest : public ::testing::Test {
 protected:
  MessageBoxTest() {
    InitWindows();
    // The screen as the player sees it while the box is up: the only present is the pause's.
    screen_.Keys().OnPresent = [this] {
      shown_ = Screen();
      shownCursor_ = Kit().Cursor;
    };
  }
  HeadlessScreen screen_;
  std::optional<ScreenMemory> shown_;
  CursorView shownCursor_;
};

// Column 0 asks for a centred box, any other value is its left edge, as with 12. In the centred
// cases Left equals 42 - (length + 1) / 2: 30 characters give 27, 31 give 26.
struct Placement {
  std::string Message;
  int Column;       // argument
  int Left;         // first screen column of the box
  // The title is " Chyba " with its blanks, so this is the column of the leading blank.
  int TitleColumn;  // screen column of the title's first character; 0 when none
};

TEST_F(MessageBoxTest, BoxStandsWhereTheColumnAndLengthPutItAndGoesAgain) {
  const Placement cases[] = {
      {"Tolik bodu nemate k dispozici.", 0, 27, 41},
      {"Pocet bodu neni nasobkem kurzu.", 0, 26, 40},
      {"", 0, 42, 0},
      {"abcd", 0, 40, 0},    // too narrow for the title
      {"abcde", 0, 39, 40},  // just wide enough
      {"Chybne datum.", 12, 12, 17},
      {std::string(71, 'm'), 0, 6, 40},
  };
  for (const Placement& p : cases) {
    SCOPED_TRACE("message \"" + p.Message + "\" column " + std::to_string(p.Column));
    FillPattern();
    const ScreenMemory before = Screen();
    // Emptied for each case, so that a copy left from the previous one cannot pass for this box.
    shown_.reset();
    ShowMessageBox(static_cast<std::uint8_t>(p.Column), 9, p.Message, 600);
    ASSERT_TRUE(shown_.has_value());

    const int length = static_cast<int>(p.Message.size());
    const int right = p.Left + length + 3;
    std::string top = "╔" + Repeat("═", length + 2) + "╗";
    if (p.TitleColumn != 0) {
      // Every frame character is three bytes of UTF-8, the title one byte a character.
      const int offset = p.TitleColumn - p.Left - 1;
      // The title takes 7 of the length + 2 columns between the corners, so it needs 5 characters
      // of message. With 30 characters at column 27, offset is 41 - 27 - 1 = 13, leaving 32 - 13 -
      // 7 = 12 bars on the right.
      top = "╔" + Repeat("═", offset) + " Chyba " + Repeat("═", length + 2 - offset - 7) + "╗";
    }
    EXPECT_EQ(Row(*shown_, 9, p.Left, right), top);
    EXPECT_EQ(Row(*shown_, 10, p.Left, right), "║ " + p.Message + " ║");
    EXPECT_EQ(Row(*shown_, 11, p.Left, right), "╚" + Repeat("═", length + 2) + "╝");
    for (int r = 1; r <= ScreenRows; ++r) {
      for (int c = 1; c <= ScreenColumns; ++c) {
        if (r >= 9 && r <= 11 && c >= p.Left && c <= right) {
          EXPECT_EQ(shown_->Read(c, r).Attr, 0x4F) << c << "," << r;
        } else {
          // No shadow and nothing else touched.
          EXPECT_EQ(shown_->Read(c, r), before.Read(c, r)) << c << "," << r;
        }
      }
    }
    EXPECT_EQ(shownCursor_.Shape, CursorShape::Hidden);
    EXPECT_TRUE(Screen().All() == before.All());
  }
}

TEST_F(MessageBoxTest, BellsThenWaitsTheGivenTime) {
  for (int ms : {600, 0}) {
    screen_.Keys().ClearEvents();
    ShowMessageBox(0, 9, "Tolik bodu nemate k dispozici.", static_cast<std::uint16_t>(ms));
    // A zero time still logs its Sleep event, so the sequence is the same for both durations.
    const std::vector<BackendEvent> expected = {
        {BackendEvent::Bell}, {BackendEvent::Present}, {BackendEvent::Sleep, ms}};
    EXPECT_EQ(screen_.Keys().Events(), expected) << ms;
  }
}

TEST_F(MessageBoxTest, KeysTypedBeforeAndDuringTheBoxStayForTheCaller) {
  screen_.Keys().Type('1');
  // Replaces the fixture's hook to queue F1 at the moment the box is on screen.
  screen_.Keys().OnPresent = [this] { screen_.Keys().TypeExtended(59); };
  ShowMessageBox(0, 9, "Tolik bodu nemate k dispozici.", 600);
  screen_.Keys().OnPresent = nullptr;
  // An extended key is one pending key but takes two NextKey calls: 0 first, then the scan code.
  EXPECT_EQ(screen_.Keys().PendingKeys(), 2u);
  EXPECT_EQ(NextKey(), '1');
  EXPECT_EQ(NextKey(), 0);
  EXPECT_EQ(NextKey(), 59);
}

TEST_F(MessageBoxTest, CallersWindowColoursAndCursorShapeAfterwards) {
  FillPattern();
  TextWindow sheet;
  DefineWindow(12, 5, 67, 19, 7, 0, FrameDouble, " Objednavky ", ShadowOn, sheet);
  OpenWindow(sheet);
  TextWindow dialog;
  DefineWindow(20, 8, 30, 5, 0, 15, FrameSingle, "", ShadowOn, dialog);
  OpenWindow(dialog);
  PlaceCursor(4, 3);
  CursorBlock();
  const ScreenMemory before = Screen();
  const KitState kit = Kit();

  // Overlaps the sheet, the dialog and its shadow.
  ShowMessageBox(0, 12, "Pocet bodu neni nasobkem kurzu.", 600);

  EXPECT_TRUE(Screen().All() == before.All());
  EXPECT_EQ(Kit().WindowUpperLeft, kit.WindowUpperLeft);
  EXPECT_EQ(Kit().WindowLowerRight, kit.WindowLowerRight);
  EXPECT_EQ(Kit().TextAttribute, kit.TextAttribute);
  // The shape ends as Normal although CursorBlock ran before the call; unlike the window and
  // colours, it is not compared with the saved kit.
  EXPECT_EQ(Kit().Cursor.Shape, CursorShape::Normal);
  // Not moved back: the cursor stays just after the message, where the box was.
  EXPECT_EQ(Kit().Cursor.Column, 26 + 2 + 31);
  EXPECT_EQ(Kit().Cursor.Row, 13);

  CloseWindow(dialog);
  CloseWindow(sheet);
}

// Presents are filtered out because the test is about sound order only. Six tones of 20 ms follow
// each other without a ToneOff between them; a single one ends the series.
TEST_F(MessageBoxTest, WarbleAlternatesTwoTonesAndStops) {
  ErrorWarble();
  std::vector<BackendEvent> sounds;
  for (const BackendEvent& e : screen_.Keys().Events()) {
    if (e.What != BackendEvent::Present) sounds.push_back(e);
  }
  std::vector<BackendEvent> expected;
  for (int hz : {1100, 100, 1100, 100, 1100, 100}) {
    expected.push_back({BackendEvent::ToneOn, hz});
    expected.push_back({BackendEvent::Sleep, 20});
  }
  expected.push_back({BackendEvent::ToneOff});
  EXPECT_EQ(sounds, expected);
}

}  // namespace
}  // namespace veloran
