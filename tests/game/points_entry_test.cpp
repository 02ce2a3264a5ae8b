/*
 * Types scripted keys into the dialog that EnterPoints opens on a headless screen, then checks the
 * order it leaves, the error boxes it showed and the screen it gave back. Keys are queued before
 * the call, since the dialog has already closed when the checks run. Two fixture hooks record what
 * happened in between: a copy of the screen at a key read, and the message row of an error box. A
 * table of cases covers acceptance and refusal, and separate tests cover drawing, pastes and the
 * screens opened by F1 and F10.
 */
#include "game/points_entry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/game_records.h"
#include "game/remaining_window.h"
#include "platform/keys.h"
#include "platform/screen_memory.h"
#include "tests/support/screen_text.h"
#include "tui/windows.h"

namespace veloran {
namespace {

using testing::Cp437ToUtf8;
using testing::RowText;
using testing::ScreenShows;
using testing::ScreenText;
using testing::TextOf;

const std::string NotAvailable = "Tolik bodu nemate k dispozici.";
const std::string NotMultiple = "Pocet bodu neni nasobkem kurzu.";

// 33 characters long, which is why the tests compare columns 1 to 33 of row 25.
const std::string DialogHints = Cp437ToUtf8("cislice,\x1b\x1a,Del,Ins,Bcksp editace,");

class PointsEntryTest : public ::testing::Test {
 public:
  GameRecords game;

 protected:
  PointsEntryTest() {
    InitWindows();
    game.State.RemainingPoints = FromInt(1000);
    // The message box pauses with the box on the screen, so each box is seen at one present.
    keys().OnPresent = [this] {
      if (RowText(9).find(" Chyba ") != std::string::npos) boxes.push_back(RowText(10));
    };
    // The copy is taken before the key acts, so screens[i] shows the result of the i keys read
    // earlier.
    keys().OnReadKey = [this] { screens.push_back(Screen()); };
  }

  HeadlessBackend& keys() { return screen_.Keys(); }

  // The order is a local copy that EnterPoints changes in place; returning it lets a test compare
  // the outcome in one expression. Column 60 and row 8 are the dialog's top left corner, so its
  // text row is 9.
  std::uint16_t Enter(std::uint16_t order, int step) {
    EnterPoints(game, 60, 8, order, FromInt(step));
    return order;
  }

  testing::HeadlessScreen screen_;
  std::vector<std::string> boxes;
  std::vector<ScreenMemory> screens;
};

TEST_F(PointsEntryTest, DrawsTheDialogAndRestoresTheScreen) {
  const std::vector<std::string> before = ScreenText();
  keys().Type(KeyEsc);
  Enter(300, 300);
  ASSERT_EQ(screens.size(), 1u);
  const ScreenMemory& shown = screens[0];
  EXPECT_EQ(TextOf(shown, 8, 60, 79), Cp437ToUtf8("\xDA\xC4\xC4\xC4 Objednavka \xC4\xC4\xC4\xBF"));
  EXPECT_EQ(TextOf(shown, 9, 60, 79), Cp437ToUtf8("\xB3 Pocet bodu: 300  \xB3"));
  EXPECT_EQ(TextOf(shown, 10, 60, 79), Cp437ToUtf8("\xC0" + std::string(18, '\xC4') + "\xD9"));
  // The frame ends at column 79, so column 80 lies outside it and takes the shadow's attribute.
  EXPECT_EQ(shown.Read(80, 9).Attr, 0x07);  // shadow
  EXPECT_EQ(shown.Read(70, 9).Attr, 0x70);
  EXPECT_EQ(TextOf(shown, 25, 1, 33), DialogHints);
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(RowText(row), before[row - 1]) << row;
}

// An empty field counts as 0 and is accepted without a box, whatever the step.
TEST_F(PointsEntryTest, NoOrderOpensAnEmptyFieldAndEnterWithdraws) {
  keys().Type(KeyEnter);
  EXPECT_EQ(Enter(0, 300), 0);
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(TextOf(screens[0], 9, 60, 79), Cp437ToUtf8("\xB3 Pocet bodu:      \xB3"));

  // An order that is there is withdrawn by clearing the field.
  keys().Type(KeyCtrlY);
  keys().Type(KeyEnter);
  EXPECT_EQ(Enter(600, 300), 0);
  EXPECT_TRUE(boxes.empty());
}

struct EntryCase {
  const char* name;
  int remaining;
  int step;
  std::uint16_t order;
  const char* typed;  // after the field has been cleared with Ctrl+Y
  std::uint16_t expected;
  std::vector<std::string> messages;
  // Makes a failing case print its name instead of the raw bytes of the struct.
  friend void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }
};

class PointsEntryCases : public PointsEntryTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(PointsEntryCases, AcceptsOrRefuses) {
  const EntryCase& c = GetParam();
  game.State.RemainingPoints = FromInt(c.remaining);
  // The dialog opens with the current order in the field, so it must be cleared or the typed
  // digits would join it.
  keys().Type(KeyCtrlY);
  keys().TypeText(c.typed);
  EXPECT_EQ(Enter(c.order, c.step), c.expected);
  // Stops the test on a mismatch, because the loop uses one index for both lists.
  ASSERT_EQ(boxes.size(), c.messages.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_NE(boxes[i].find(c.messages[i]), std::string::npos) << boxes[i];
  }
  // No key may be left over: the Esc or Enter that ends a script has to reach the dialog and not
  // be skipped.
  EXPECT_EQ(keys().PendingKeys(), 0u);
}

// With 500 points left and a step of 300, 650 breaks both rules but gives NotAvailable alone, so
// the amount is checked before the multiple. In EscAfterTwoRefusals 500 exceeds 400, three
// backspaces clear it, 300 fits but is no multiple of 200, and Esc keeps the old order of 200. The
// literals are split after \x19 and \x08 because a hex escape would otherwise take in the digits
// that follow.
INSTANTIATE_TEST_SUITE_P(
    Orders, PointsEntryCases,
    ::testing::Values(
        EntryCase{"ExactlyTheRemainingPoints", 600, 300, 0, "600\r", 600, {}},
        EntryCase{"AMultipleOfTheBlock", 1000, 300, 0, "600\r", 600, {}},
        EntryCase{"NotAMultipleThenEsc", 1000, 300, 300, "650\r\x1b", 300, {NotMultiple}},
        EntryCase{"OneMoreThanRemaining", 600, 100, 0, "700\r\x1b", 0, {NotAvailable}},
        EntryCase{"TooLargeAndNotAMultiple", 500, 300, 0, "650\r\x1b", 0, {NotAvailable}},
        EntryCase{"RefusedThenCorrected",
                  1000,
                  300,
                  0,
                  "650\r\x19"
                  "900\r",
                  900,
                  {NotMultiple}},
        EntryCase{"EscAfterTwoRefusals",
                  400,
                  200,
                  200,
                  "500\r"
                  "\x08\x08\x08"
                  "300\r\x1b",
                  200,
                  {NotAvailable, NotMultiple}},
        EntryCase{"LettersAreNotTyped", 1000, 100, 0, "D;3xD0;0\r", 300, {}}),
    [](const ::testing::TestParamInfo<EntryCase>& test) { return test.param.name; });

// The characters ';' and 'D' have the codes 0x3B and 0x44, the same numbers as the scan codes of
// F1 and F10, so a reader that mixed up the two would open the wrong screen here.
TEST_F(PointsEntryTest, TypedSemicolonAndDAreNotF1AndF10) {
  keys().TypeText(";D");
  keys().Type(KeyEsc);
  EXPECT_EQ(Enter(0, 100), 0);
  for (const auto& shown : screens) {
    EXPECT_FALSE(ScreenShows(shown, "Ekonomicke udaje"));
    EXPECT_FALSE(ScreenShows(shown, "Opravdu chcete ukoncit hru"));
  }
}

// A paste is text: the field takes its digits up to its width and refuses the rest once, with
// one warble; no character of it is a command.
TEST_F(PointsEntryTest, APasteTypesWhatTheFieldTakesAndRefusesTheRestOnce) {
  const auto countWarbles = [this] {
    int high = 0;
    for (const BackendEvent& e : keys().Events()) {
      high += e == BackendEvent{BackendEvent::ToneOn, 1100} ? 1 : 0;
    }
    return high / 3;  // three high tones a warble
  };
  // The digits 3, 0 and 0 remain and fit the field. The pasted Enter and Esc neither confirm nor
  // cancel; the Enter typed afterwards does.
  keys().Paste("D;3 0\r0\x1b");
  keys().Type(KeyEnter);
  EXPECT_EQ(Enter(0, 100), 300);
  EXPECT_EQ(countWarbles(), 0);
  for (const auto& shown : screens) {
    EXPECT_FALSE(ScreenShows(shown, "Ekonomicke udaje"));
    EXPECT_FALSE(ScreenShows(shown, "Opravdu chcete ukoncit hru"));
  }

  // Three and 199 zeros: 3000, refused as more than there is, not silently 0.
  keys().ClearEvents();
  boxes.clear();
  // The field takes four digits, 3000, and the other 196 give one warble. The separate paste of 5
  // gives the second. Backspace then leaves 300, which Enter accepts.
  keys().Paste("3" + std::string(199, '0'));
  keys().Paste("5");  // a paste of its own, refused on its own
  keys().TypeText("\x08\r");
  EXPECT_EQ(Enter(0, 100), 300);
  EXPECT_EQ(countWarbles(), 2);
  ASSERT_EQ(boxes.size(), 0u);
  EXPECT_EQ(keys().PendingKeys(), 0u);

  keys().ClearEvents();
  // Without the Backspace 3000 stays in the field, exceeds the 1000 points left and is refused
  // with a box; Esc then keeps the order at 0.
  keys().Paste("3" + std::string(199, '0'));
  keys().TypeText("\r\x1b");
  EXPECT_EQ(Enter(0, 100), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(NotAvailable), std::string::npos);
}

TEST_F(PointsEntryTest, F1AndRefusedF10KeepTheTypedText) {
  keys().TypeText("30");
  keys().TypeExtended(ScanF1);
  keys().Type(KeyEsc);  // leaves the data screen
  keys().TypeExtended(ScanF10);
  keys().Type('n');
  keys().TypeText("0\r");
  // The last 0 joins the kept "30" to give 300, so the cursor position must survive both
  // interruptions as well as the text.
  EXPECT_EQ(Enter(0, 100), 300);

  // Reads 3 and 5 are the data screen's and the question's; after each the dialog is back
  // with "30" and hint line 5.
  ASSERT_EQ(screens.size(), 8u);
  EXPECT_TRUE(ScreenShows(screens[3], " Ekonomicke udaje o podnicich "));
  EXPECT_TRUE(ScreenShows(screens[5], "Opravdu chcete ukoncit hru ? (A/N)"));
  for (std::size_t i : {4u, 6u}) {
    EXPECT_EQ(TextOf(screens[i], 9, 60, 79), Cp437ToUtf8("\xB3 Pocet bodu: 30   \xB3")) << i;
    EXPECT_EQ(TextOf(screens[i], 25, 1, 33), DialogHints) << i;
    EXPECT_FALSE(ScreenShows(screens[i], "Ekonomicke")) << i;
  }
}

}  // namespace
}  // namespace veloran
