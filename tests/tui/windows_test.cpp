/*
 * Checks text windows on an in-memory screen by comparing cells and kit state before, during and
 * after a window's life. The tests run define, open, inspect, close, mostly over a patterned
 * background and against a copy of the screen taken earlier, so a cell left unrestored shows up.
 * Opening fills a window's save buffer and closing puts it back, so overlapping windows are closed
 * in reverse order of opening. Screen and kit state are global, shared by the helpers and the
 * window calls.
 */
#include "tui/windows.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/kit.h"
#include "platform/screen_memory.h"
#include "tests/support/screen_text.h"

namespace veloran {
namespace {

using testing::AttrAt;
using testing::HeadlessScreen;
using testing::RowText;

// A screen where every cell differs from its neighbours, so a misplaced restore shows.
void FillPattern() {
  // Characters run from '!' (33) to 33 + 89 = 122, so no cell is blank and a cleared cell can't
  // pass for background. Cell (1,1) gets 33 + 4 = '%' with attribute 7 + 13 = 20.
  for (int r = 1; r <= ScreenRows; ++r) {
    for (int c = 1; c <= ScreenColumns; ++c) {
      Screen().Write(c, r,
                     Cell{static_cast<std::uint8_t>('!' + (c * 3 + r) % 90),
                          static_cast<std::uint8_t>((c * 7 + r * 13) % 256)});
    }
  }
}

// Leaves the cursor out because closing a window doesn't put it back; the nested test checks the
// cursor separately.
struct KitSnapshot {
  std::uint16_t UpperLeft;
  std::uint16_t LowerRight;
  std::uint8_t Attr;
  friend bool operator==(const KitSnapshot&, const KitSnapshot&) = default;
};

KitSnapshot KitNow() {
  return {Kit().WindowUpperLeft, Kit().WindowLowerRight, Kit().TextAttribute};
}

// Packs a 1-based position the way the kit stores it: zero-based row in the high byte, zero-based
// column in the low byte. Corner(49, 14) gives 13 << 8 | 48 = 0x0D30.
std::uint16_t Corner(int column, int row) {
  return static_cast<std::uint16_t>(((row - 1) << 8) | (column - 1));
}

class WindowsTest : public ::testing::Test {
 protected:
  // Members are built before the constructor body runs, so the headless screen already exists when
  // InitWindows is called.
  WindowsTest() { InitWindows(); }
  HeadlessScreen screen_;
};

TEST_F(WindowsTest, NestedWindowsCloseInReverseOrderAndRestoreEverything) {
  FillPattern();
  // A window and colours unlike those of either test window, so the last comparison proves that
  // the caller's state came back.
  SetTextWindow(5, 4, 60, 20);
  SetBackColour(1);
  SetTextColour(14);
  const ScreenMemory before = Screen();
  const KitSnapshot kitBefore = KitNow();

  TextWindow outer;
  DefineWindow(10, 3, 40, 12, 7, 0, FrameDouble, " Vnejsi ", ShadowOn, outer);
  OpenWindow(outer);
  // The right edge is 10 + 40 - 1 = 49 and the bottom 3 + 12 - 1 = 14. The current window includes
  // the frame, which is why the text below starts at 2,2.
  EXPECT_EQ(KitNow(), (KitSnapshot{Corner(10, 3), Corner(49, 14), 0x70}));
  PlaceCursor(2, 2);
  WriteText("obsah vnejsiho okna");
  // Taken after the text is written: closing the inner window must bring back the outer one's
  // contents, not just its frame.
  const ScreenMemory withOuter = Screen();

  TextWindow inner;
  DefineWindow(30, 8, 30, 10, 4, 15, FrameSingle, " Vnitrni ", ShadowOn, inner);
  OpenWindow(inner);
  EXPECT_EQ(KitNow(), (KitSnapshot{Corner(30, 8), Corner(59, 17), 0x4F}));
  PlaceCursor(2, 2);
  WriteText("obsah vnitrniho");
  const int cursorColumn = Kit().Cursor.Column;
  const int cursorRow = Kit().Cursor.Row;

  CloseWindow(inner);
  EXPECT_TRUE(Screen().All() == withOuter.All());
  EXPECT_EQ(KitNow(), (KitSnapshot{Corner(10, 3), Corner(49, 14), 0x70}));
  // The state comes back by assignment: the cursor stays where the inner window left it.
  EXPECT_EQ(Kit().Cursor.Column, cursorColumn);
  EXPECT_EQ(Kit().Cursor.Row, cursorRow);
  // Closing empties the buffer as well as copying it back.
  EXPECT_TRUE(inner.SaveBuffer.empty());

  CloseWindow(outer);
  EXPECT_TRUE(Screen().All() == before.All());
  EXPECT_EQ(KitNow(), kitBefore);
}

TEST_F(WindowsTest, FrameSidesCornersAndInteriorInTheWindowColours) {
  FillPattern();
  TextWindow w;
  DefineWindow(5, 3, 10, 4, 1, 14, FrameSingle, "", ShadowOff, w);
  OpenWindow(w);
  EXPECT_EQ(RowText(3, 5, 14), "┌────────┐");
  EXPECT_EQ(RowText(4, 5, 14), "│        │");
  EXPECT_EQ(RowText(5, 5, 14), "│        │");
  EXPECT_EQ(RowText(6, 5, 14), "└────────┘");
  for (int r = 3; r <= 6; ++r) {
    for (int c = 5; c <= 14; ++c) EXPECT_EQ(AttrAt(c, r), 0x1E) << c << "," << r;
  }
  CloseWindow(w);
}

// Digits take one byte per column, so size() equals the width on screen, and a title that is
// shifted or cut reads differently.
std::string Digits(int length) {
  std::string s;
  for (int i = 0; i < length; ++i) s += static_cast<char>('0' + i % 10);
  return s;
}

// The top row of a 38-wide double frame with the title from window column start (0: none).
std::string TopRow(int start, const std::string& title) {
  std::string s = "╔";
  // The step is the title's length or one column. A nonzero start therefore needs a nonempty
  // title, or col would stop advancing; the empty title uses start 0, which no column matches.
  for (int col = 2; col <= 37;) {
    if (col == start) {
      s += title;
      col += static_cast<int>(title.size());
    } else {
      s += "═";
      ++col;
    }
  }
  return s + "╗";
}

TEST_F(WindowsTest, TitleIsCentredOrLeftOutWhenTooLong) {
  struct TitleCase {
    int Length;
    int Start;  // window column of the first title character; 0 when not drawn
  };
  // The start is 38 div 2 - length div 2 + 1: length 7 gives 19 - 3 + 1 = 17. Length 36 fills
  // columns 2 to 37 exactly; 37 would run over the right corner, so it is dropped whole, not cut.
  const TitleCase cases[] = {
      {0, 0}, {1, 20}, {7, 17}, {8, 16}, {35, 3}, {36, 2}, {37, 0}, {38, 0}, {60, 0},
  };
  for (const TitleCase& tc : cases) {
    const std::string title = Digits(tc.Length);
    FillPattern();
    const ScreenMemory before = Screen();
    TextWindow w;
    DefineWindow(41, 2, 38, 20, 7, 0, FrameDouble, title, ShadowOn, w);
    OpenWindow(w);
    EXPECT_EQ(RowText(2, 41, 78), TopRow(tc.Start, title)) << "title length " << tc.Length;
    for (int c = 41; c <= 78; ++c) EXPECT_EQ(AttrAt(c, 2), 0x70) << c;
    CloseWindow(w);
    EXPECT_TRUE(Screen().All() == before.All());
  }
}

TEST_F(WindowsTest, DefineCutsTheTitleTo78Characters) {
  TextWindow w;
  DefineWindow(1, 1, 80, 25, 7, 0, FrameBlank, std::string(100, 't'), ShadowOff, w);
  // 78 is the room between the corners of an 80-column window. Defining alone saves nothing, hence
  // the empty buffer.
  EXPECT_EQ(w.Title, std::string(78, 't'));
  EXPECT_TRUE(w.SaveBuffer.empty());
}

TEST_F(WindowsTest, ShadowFallsBelowAndRightAndTheWholeAreaComesBack) {
  FillPattern();
  const ScreenMemory before = Screen();
  TextWindow w;
  DefineWindow(41, 2, 38, 20, 7, 0, FrameDouble, "", ShadowOn, w);
  OpenWindow(w);
  // The saved area is the 20 by 38 window plus one row and one column for the shadow.
  EXPECT_EQ(w.SaveBuffer.size(), 21u * 39u);

  for (int r = 1; r <= ScreenRows; ++r) {
    for (int c = 1; c <= ScreenColumns; ++c) {
      const bool inWindow = c >= 41 && c <= 78 && r >= 2 && r <= 21;
      // The shadow is shifted by one cell both ways, so (79,2) and (41,22) keep their old look
      // although they lie in the saved rectangle.
      const bool shadow = (r == 22 && c >= 42 && c <= 79) || (c == 79 && r >= 3 && r <= 21);
      const Cell was = before.Read(c, r);
      const Cell now = Screen().Read(c, r);
      if (inWindow) {
        EXPECT_EQ(now.Attr, 0x70) << c << "," << r;
      } else if (shadow) {
        // The text beneath shows through in grey on black.
        EXPECT_EQ(now, (Cell{was.Char, 0x07})) << c << "," << r;
      } else {
        EXPECT_EQ(now, was) << c << "," << r;
      }
    }
  }

  CloseWindow(w);
  EXPECT_TRUE(Screen().All() == before.All());
}

TEST_F(WindowsTest, FullScreenBlankBackdropClearsAllAndRestoresAll) {
  FillPattern();
  const ScreenMemory before = Screen();
  TextWindow backdrop;
  DefineWindow(1, 1, 80, 25, 7, 0, FrameBlank, "", ShadowOff, backdrop);
  OpenWindow(backdrop);
  EXPECT_EQ(backdrop.SaveBuffer.size(), 2000u);
  for (int r = 1; r <= ScreenRows; ++r) {
    for (int c = 1; c <= ScreenColumns; ++c) {
      // ASSERT stops at the first wrong cell, where EXPECT could report 2000 failures.
      ASSERT_EQ(Screen().Read(c, r), (Cell{' ', 0x70})) << c << "," << r;
    }
  }
  CloseWindow(backdrop);
  EXPECT_TRUE(Screen().All() == before.All());
}

TEST_F(WindowsTest, BlankFrameStillShowsItsTitle) {
  TextWindow w;
  DefineWindow(1, 1, 20, 5, 0, 7, FrameBlank, " Ahoj ", ShadowOff, w);
  OpenWindow(w);
  // 20 div 2 - 6 div 2 + 1 = 8
  EXPECT_EQ(RowText(1, 1, 20), "        Ahoj        ");
  EXPECT_EQ(RowText(5, 1, 20), std::string(20, ' '));
  CloseWindow(w);
}

TEST_F(WindowsTest, ActivateWindowMakesItCurrentWithoutDrawing) {
  FillPattern();
  TextWindow lower;
  TextWindow upper;
  DefineWindow(3, 3, 40, 10, 7, 0, FrameDouble, " Dole ", ShadowOn, lower);
  DefineWindow(20, 8, 30, 8, 0, 15, FrameSingle, " Nahore ", ShadowOn, upper);
  OpenWindow(lower);
  OpenWindow(upper);
  const ScreenMemory before = Screen();

  ActivateWindow(lower);
  EXPECT_TRUE(Screen().All() == before.All());
  EXPECT_EQ(KitNow(), (KitSnapshot{Corner(3, 3), Corner(42, 12), 0x70}));
  // Activation puts the cursor on the window's top left cell, held here in screen coordinates.
  EXPECT_EQ(Kit().Cursor.Column, 3);
  EXPECT_EQ(Kit().Cursor.Row, 3);

  // The upper window is made current again, then closed first, because its buffer holds the lower
  // window's cells where the two overlap.
  ActivateWindow(upper);
  CloseWindow(upper);
  CloseWindow(lower);
}

TEST_F(WindowsTest, AClosedRecordOpensAgainFromItsDefinition) {
  FillPattern();
  const ScreenMemory before = Screen();
  TextWindow w;
  DefineWindow(10, 10, 20, 5, 7, 0, FrameDouble, " Znovu ", ShadowOn, w);
  OpenWindow(w);
  const ScreenMemory shown = Screen();
  CloseWindow(w);
  // No second DefineWindow: closing drops the saved cells but keeps position, colours, frame and
  // title.
  OpenWindow(w);
  EXPECT_TRUE(Screen().All() == shown.All());
  CloseWindow(w);
  EXPECT_TRUE(Screen().All() == before.All());
}

}  // namespace
}  // namespace veloran
