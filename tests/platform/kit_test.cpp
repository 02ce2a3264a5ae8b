/*
 * Exercises the text-window kit on a headless screen: windows, cursor, wrapping, scrolling, key
 * reading, pauses, tones and colours. A test sets up the kit with free functions, then looks at
 * the cells, at the state behind Kit(), or at the events the headless backend logged. Keys are
 * queued before the call that reads them, since the queue is the whole input. Two coordinate
 * systems meet here, both counted from 1: PlaceCursor, CursorColumn and CursorRow are relative to
 * the window, while RowText, AttrAt and Kit().Cursor use screen positions.
 */
#include "platform/kit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless_backend.h"
#include "platform/keys.h"
#include "platform/program_end.h"
#include "platform/screen_memory.h"
#include "tests/support/screen_text.h"

namespace veloran {
namespace {

using testing::HeadlessScreen;
using testing::RowText;

// Corners in SetTextWindow's order of arguments, counted from 1, with the right column and bottom
// row belonging to the window.
struct Rect {
  int Left, Top, Right, Bottom;
};

// GoogleTest builds a new fixture for each test, so the event counts and the exact event lists
// below start with a new screen_.
class KitTest : public ::testing::Test {
 protected:
  HeadlessScreen screen_;
  // The same backend object takes the scripted input and keeps the log of what the kit asked of
  // it.
  HeadlessBackend& Keys() { return screen_.Keys(); }
  // Counts over the whole log so far, so a later check in the same test expects the running total,
  // not the events since the last check.
  int Count(BackendEvent::Kind kind) {
    int n = 0;
    for (const BackendEvent& e : Keys().Events()) n += e.What == kind ? 1 : 0;
    return n;
  }
};

TEST_F(KitTest, SetTextWindowIgnoresInsideOutAndOffScreenRectangles) {
  SetTextWindow(10, 5, 20, 8);
  // Away from the window's corner, so a refused call that still sent the cursor home would show.
  PlaceCursor(3, 2);
  // The first two are inside out, the next four miss the 80 by 25 screen by one column or row, and
  // the last two lie wholly outside it.
  const std::vector<Rect> refused = {
      {20, 5, 10, 8}, {10, 8, 20, 5},  {0, 5, 20, 8},  {10, 0, 20, 8},
      {10, 5, 81, 8}, {10, 5, 20, 26}, {-5, -5, 0, 0}, {81, 26, 90, 30},
  };
  for (const Rect& r : refused) {
    SetTextWindow(r.Left, r.Top, r.Right, r.Bottom);
    // The corners are packed from 0, row in the high byte and column in the low one: column 10,
    // row 5 gives 0x0409, and column 20, row 8 gives 0x0713.
    EXPECT_EQ(Kit().WindowUpperLeft, 0x0409) << r.Left << "," << r.Top << "," << r.Right;
    EXPECT_EQ(Kit().WindowLowerRight, 0x0713);
    EXPECT_EQ(CursorColumn(), 3);
    EXPECT_EQ(CursorRow(), 2);
  }
  // The smallest and the largest windows are fine, and the cursor goes to their corner.
  SetTextWindow(80, 25, 80, 25);
  EXPECT_EQ(Kit().WindowUpperLeft, 0x184F);
  EXPECT_EQ(Kit().Cursor.Column, 80);
  SetTextWindow(1, 1, 80, 25);
  EXPECT_EQ(Kit().WindowUpperLeft, 0x0000);
  EXPECT_EQ(Kit().WindowLowerRight, 0x184F);
  EXPECT_EQ(Kit().Cursor.Column, 1);
  EXPECT_EQ(Kit().Cursor.Row, 1);
}

TEST_F(KitTest, ClearTextWindowBlanksOnlyTheWindowInTheCurrentAttribute) {
  Screen().Fill(Cell{'x', 0x1E});
  SetTextWindow(3, 2, 6, 4);
  SetBackColour(4);
  SetTextColour(15);
  // Off the corner, so that the checks at the end prove that clearing moves the cursor to 1,1 of
  // the window.
  PlaceCursor(2, 2);
  ClearTextWindow();
  EXPECT_EQ(RowText(1, 1, 8), "xxxxxxxx");
  for (int row = 2; row <= 4; ++row) {
    EXPECT_EQ(RowText(row, 1, 8), "xx    xx") << row;
    // Background 4 in the high half and text colour 15 in the low half make 0x4F; column 7, just
    // past the window, keeps the fill's 0x1E.
    EXPECT_EQ(testing::AttrAt(3, row), 0x4F);
    EXPECT_EQ(testing::AttrAt(7, row), 0x1E);
  }
  EXPECT_EQ(RowText(5, 1, 8), "xxxxxxxx");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
}

TEST_F(KitTest, PlaceCursorIsIgnoredOutsideTheWindow) {
  SetTextWindow(10, 5, 20, 8);  // 11 columns, 4 rows
  PlaceCursor(11, 4);
  // Window column 11 is screen column 10 + 11 - 1 = 20, and window row 4 is screen row 5 + 4 - 1 =
  // 8.
  EXPECT_EQ(Kit().Cursor.Column, 20);
  EXPECT_EQ(Kit().Cursor.Row, 8);
  const std::vector<std::pair<int, int>> outside = {{0, 1}, {1, 0}, {12, 1}, {1, 5}, {-1, -1}};
  for (auto [column, row] : outside) {
    PlaceCursor(column, row);
    EXPECT_EQ(CursorColumn(), 11) << column << "," << row;
    EXPECT_EQ(CursorRow(), 4);
  }
}

TEST_F(KitTest, WriteTextWrapsAtTheRightEdgeAndScrollsOnlyTheWindow) {
  Screen().Fill(Cell{'.', 0x07});
  SetTextWindow(5, 3, 8, 4);  // 4 columns, 2 rows
  SetBackColour(1);
  WriteText("abcdef");
  // Columns 4 to 9 take in one column on either side of the window, so a write that spills over an
  // edge would replace a dot.
  EXPECT_EQ(RowText(3, 4, 9), ".abcd.");
  EXPECT_EQ(RowText(4, 4, 9), ".ef...");
  EXPECT_EQ(CursorColumn(), 3);
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(testing::AttrAt(5, 3), 0x17);

  WriteText("ghijk");  // fills row 2, scrolls, k starts the new bottom row
  EXPECT_EQ(RowText(3, 4, 9), ".efgh.");
  EXPECT_EQ(RowText(4, 4, 9), ".ijk .");  // the row scrolled in was blank
  // The return goes to column 1 first; the line feed on the bottom row then scrolls, so "ijk"
  // moves up and "efgh" is lost.
  WriteText("\r\n");
  EXPECT_EQ(RowText(3, 4, 9), ".ijk .");
  EXPECT_EQ(RowText(4, 4, 9), ".    .");
  EXPECT_EQ(testing::AttrAt(8, 4), 0x17);  // the new row is blank in the current attribute
  // Nothing outside the window moved.
  EXPECT_EQ(RowText(2), std::string(80, '.'));
  EXPECT_EQ(RowText(5), std::string(80, '.'));
  EXPECT_EQ(RowText(3, 1, 4), "....");
  EXPECT_EQ(RowText(3, 9, 80), std::string(72, '.'));
}

TEST_F(KitTest, ControlCharactersBellBackspaceReturnAndLineFeed) {
  SetTextWindow(10, 5, 30, 10);
  WriteText("ab\x07");
  EXPECT_EQ(Count(BackendEvent::Bell), 1);
  EXPECT_EQ(RowText(5, 10, 13), "ab  ");  // the bell writes nothing and does not move
  EXPECT_EQ(CursorColumn(), 3);
  // From column 3 the three backspaces go to 2, 1 and 1 again, so X replaces the a and the b
  // stays.
  WriteText("\x08\x08\x08X");  // backspace stops at the left edge and erases nothing
  EXPECT_EQ(RowText(5, 10, 13), "Xb  ");
  WriteText("\nY");  // line feed keeps the column
  EXPECT_EQ(RowText(6, 10, 13), " Y  ");
  WriteText("\rZ");
  EXPECT_EQ(RowText(6, 10, 13), "ZY  ");
}

TEST_F(KitTest, WritingTheLastCellOfTheWholeScreenScrollsIt) {
  // A marker on row 2: finding it on row 1 afterwards shows that the screen scrolled by exactly
  // one row.
  Screen().WriteChar(1, 2, 'q');
  PlaceCursor(80, 25);
  WriteText("X");
  EXPECT_EQ(RowText(1, 1, 1), "q");
  EXPECT_EQ(RowText(24, 80, 80), "X");
  EXPECT_EQ(RowText(25), std::string(80, ' '));
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 25);
}

TEST_F(KitTest, NextKeyReturnsZeroThenTheScanCodeAndPresentsBeforeReading) {
  Keys().TypeExtended(ScanF10);
  Keys().Type('a');
  CursorBlock();
  EXPECT_EQ(NextKey(), 0);
  // An extended key is one entry in the queue although it takes two NextKey calls, so just the 'a'
  // is left after the first.
  EXPECT_EQ(Keys().PendingKeys(), 1u);
  EXPECT_EQ(Count(BackendEvent::Present), 1);
  EXPECT_EQ(Keys().LastCursor().Shape, CursorShape::Block);
  EXPECT_EQ(NextKey(), ScanF10);  // from the kit, no key read and no present
  EXPECT_EQ(Keys().PendingKeys(), 1u);
  EXPECT_EQ(Count(BackendEvent::Present), 1);
  EXPECT_EQ(NextKey(), 'a');
  EXPECT_EQ(Count(BackendEvent::Present), 2);
}

TEST_F(KitTest, MouseReportsGoOnlyToReadersThatTakeThem) {
  const KeyPress click{0, ScanMouseClick, 7, 9};
  const KeyPress wheel{0, ScanWheelDown, 3, 4};
  Keys().Type({click, wheel});
  Keys().Type('a');
  // The reverse order of the first pair, with different cells, so that a position left over from
  // an earlier report could not pass for the right one.
  Keys().Type({wheel, click});
  EXPECT_EQ(NextKey(), 'a');  // both passed over without a sound
  EXPECT_EQ(Count(BackendEvent::Bell), 0);
  const KeyCode first = ReadKeyOrMouse();
  EXPECT_EQ(first.Code, ScanWheelDown);
  EXPECT_TRUE(first.Extended);
  EXPECT_EQ(Kit().Mouse.Column, 3);
  EXPECT_EQ(Kit().Mouse.Row, 4);
  const KeyCode second = ReadKeyOrMouse();
  EXPECT_EQ(second.Code, ScanMouseClick);
  EXPECT_EQ(Kit().Mouse.Column, 7);
  EXPECT_EQ(Kit().Mouse.Row, 9);
  // Keys come through as ReadKeyCode gives them.
  Keys().TypeExtended(ScanF10);
  Keys().Type('b');
  const KeyCode f10 = ReadKeyOrMouse();
  EXPECT_EQ(f10.Code, ScanF10);
  EXPECT_TRUE(f10.Extended);
  EXPECT_EQ(ReadKeyOrMouse().Code, 'b');
}

TEST_F(KitTest, APasteGoesOnlyToAReaderThatTakesText) {
  Keys().Paste("D;a");
  Keys().Type('x');
  EXPECT_EQ(NextKey(), 'x');  // the whole paste passed over
  Keys().Paste("12");
  Keys().TypeExtended(ScanF10);
  EXPECT_EQ(ReadKeyCode().Code, ScanF10);
  Keys().Paste("34");
  Keys().Paste("56");
  const KeyCode first = ReadKeyOrPaste();
  EXPECT_EQ(first.Code, '3');
  EXPECT_TRUE(first.Pasted);
  // Drops the '4' alone: the paste "56" has its own number, and its '5' is the next key read.
  DropPaste();  // the rest of that paste, not the next one
  const KeyCode next = ReadKeyOrPaste();
  EXPECT_EQ(next.Code, '5');
  EXPECT_TRUE(next.Pasted);
  Keys().Type('7');
  EXPECT_EQ(ReadKeyOrPaste().Code, '6');
  EXPECT_FALSE(ReadKeyOrPaste().Pasted);
}

TEST_F(KitTest, CtrlCDrainsTheKeysWritesTheCaretAndEndsTheProgram) {
  SetTextWindow(1, 1, 80, 25);
  PlaceCursor(5, 3);
  // \x03 is Ctrl+C; the text behind it must be discarded, not left for a later reader.
  Keys().TypeText("\x03typed ahead");
  try {
    NextKey();
    FAIL() << "Ctrl+C did not end the program";
  } catch (const ProgramEnd& end) {
    // 130 is the shell's convention for a program ended by an interrupt: 128 plus signal number 2.
    EXPECT_EQ(end.ExitCode, 130);
  }
  EXPECT_EQ(Keys().PendingKeys(), 0u);
  EXPECT_EQ(Count(BackendEvent::Drain), 1);
  EXPECT_EQ(RowText(3, 5, 7), "^C ");
  // The two characters stood at columns 5 and 6 of row 3, and the cursor then went to the start of
  // the next row.
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 4);
  ASSERT_FALSE(Keys().Events().empty());
  EXPECT_EQ(Keys().Events().back().What, BackendEvent::Present);  // the caret is shown
}

TEST_F(KitTest, PauseSleepsAfterPresentingAndLeavesKeysBuffered) {
  Keys().TypeText("xy");
  Pause(600);
  // The whole log is compared, so the order counts: the screen is shown before the wait, and
  // nothing else is asked of the backend.
  const std::vector<BackendEvent> expected = {{BackendEvent::Present}, {BackendEvent::Sleep, 600}};
  EXPECT_EQ(Keys().Events(), expected);
  EXPECT_EQ(Keys().PendingKeys(), 2u);
  EXPECT_EQ(NextKey(), 'x');
}

TEST_F(KitTest, TonesBelowNineteenHertzAreIgnored) {
  ToneOn(18);
  ToneOn(19);
  ToneOff();
  // 19 is the lowest tone that gets through; the call with 18 leaves no event at all.
  const std::vector<BackendEvent> expected = {{BackendEvent::ToneOn, 19}, {BackendEvent::ToneOff}};
  EXPECT_EQ(Keys().Events(), expected);
}

TEST_F(KitTest, TextAndBackColoursSetTheirBitsOfTheAttribute) {
  struct Step {
    bool Text;
    int Colour;
    std::uint8_t Attribute;
  };
  // The steps build on one another. Text 20 turns 0x4F into 0xC4: low half 4, blink bit 0x80 set,
  // background 4 kept. Text 3 clears the blink again. Background 9 keeps just its low three bits,
  // 1, giving 0x13, and background 0 leaves the blink of 0x9F standing, giving 0x8F.
  const std::vector<Step> steps = {
      {true, 15, 0x0F}, {false, 4, 0x4F}, {true, 20, 0xC4},  // 16 and above blink
      {true, 3, 0x43},  {false, 9, 0x13}, {true, 31, 0x9F},
      {false, 0, 0x8F}, {true, 0, 0x00},  {false, 7, 0x70},
  };
  for (const Step& step : steps) {
    if (step.Text) {
      SetTextColour(step.Colour);
    } else {
      SetBackColour(step.Colour);
    }
    EXPECT_EQ(Kit().TextAttribute, step.Attribute)
        << (step.Text ? "text " : "back ") << step.Colour;
  }
}

TEST_F(KitTest, WritesOutsideTheScreenAreDropped) {
  ScreenMemory& cells = Screen();
  const Cell before = cells.Read(80, 25);
  // Column 81 of row 1 matters most: in a plain row-by-row array it would land on column 1 of row
  // 2 if the column were not checked by itself.
  const std::vector<std::pair<int, int>> outside = {{0, 1}, {81, 1}, {1, 0}, {1, 26}, {81, 25}};
  for (auto [column, row] : outside) {
    cells.Write(column, row, Cell{'!', 0x4F});
    cells.WriteChar(column, row, '!');
    cells.WriteAttr(column, row, 0x4F);
    // Reading outside the screen yields a grey-on-black space, not the '!' just written.
    EXPECT_EQ(cells.Read(column, row), (Cell{' ', 0x07})) << column << "," << row;
  }
  EXPECT_EQ(cells.Read(80, 25), before);
  // Looks through the whole screen, because a stray write could land in a cell other than the one
  // compared above.
  for (const Cell& cell : cells.All()) ASSERT_EQ(cell, Cell{});
}

}  // namespace
}  // namespace veloran
