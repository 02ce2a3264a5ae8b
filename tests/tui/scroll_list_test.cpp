/*
 * Drives the scrolling list with queued keys and clicks and checks both its indices and what it
 * draws. Show builds a numbered list, Browse queues keys plus a closing Esc and runs BrowseList,
 * and Read turns the screen back into item numbers, bar row and scroll marks. BrowseList removes
 * the bar before it returns, so the fixture copies the screen at each key read and the bar is
 * judged from the last copy. The table-driven tests pass these results to ExpectCase; the rest
 * cover ending keys, the mouse, the cursor, redrawing, limits and restoring the screen.
 */
#include "tui/scroll_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "platform/kit.h"
#include "platform/screen_memory.h"
#include "tests/support/screen_text.h"
#include "tui/windows.h"

namespace veloran {
namespace {

using testing::HeadlessScreen;

// The first-round sheet's list: columns 41..78, rows 4..22, item rows 5..21.
constexpr int ListLeft = 41;
// These follow from the DefineList call in Show and must change with it: 41 + 38 - 1 = 78, and a
// height of 19 less two frame rows leaves 17 item rows.
constexpr int ListRight = 78;
constexpr int FirstItemRow = 5;
constexpr int PageRows = 17;
// Background in the high half, text in the low half: SetListColours(7, 0, 0, 15) gives 0x70 for
// rows and 0x0F for the bar.
constexpr std::uint8_t RowAttr = 0x70;
constexpr std::uint8_t BarAttr = 0x0F;
constexpr std::uint8_t UpMark = 30;
constexpr std::uint8_t DownMark = 31;
constexpr std::uint8_t Frame = 186;

// Two digits keep each text 10 characters long up to item 99, which ItemLength and the bar's
// expected width rely on.
std::string ItemText(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "Polozka %02d", n);
  return text;
}
constexpr int ItemLength = 10;

// What one screen shows of the list.
struct Seen {
  std::vector<int> Rows;  // item number per page row, 0 for a blank row
  int BarRow = 0;         // page row under the bar, 0 when there is none
  std::uint8_t Up[2];     // left and right frame beside the first item row
  std::uint8_t Down[2];   // and beside the last one
};

// Besides collecting the result, this checks the drawing itself: texts padded with blanks to the
// inner width of 36, at most one bar, and the right colours in each cell. It suits only lists made
// by Show, since a row that is neither blank nor an ItemText fails.
Seen Read(const ScreenMemory& screen) {
  Seen seen;
  for (int k = 1; k <= PageRows; ++k) {
    const int row = FirstItemRow + k - 1;
    std::string text;
    for (int c = ListLeft + 1; c <= ListRight - 1; ++c) {
      text.push_back(static_cast<char>(screen.Read(c, row).Char));
    }
    int n = 0;
    if (text != std::string(36, ' ')) {
      // %d reads decimal even after a leading zero, so "08" gives 8.
      EXPECT_EQ(std::sscanf(text.c_str(), "Polozka %d", &n), 1) << text;
      EXPECT_EQ(text, ItemText(n) + std::string(36 - ItemLength, ' '));
    }
    seen.Rows.push_back(n);

    // The bar covers the text only; the rest of the row keeps the row colours.
    const std::uint8_t first = screen.Read(ListLeft + 1, row).Attr;
    // The first text cell decides whether this is the bar row; the loop below then expects the bar
    // colours in columns 42 to 51 and row colours up to 77.
    if (first == BarAttr) {
      EXPECT_EQ(seen.BarRow, 0) << "two bars";
      seen.BarRow = k;
    } else {
      EXPECT_EQ(first, RowAttr) << "row " << k;
    }
    for (int c = ListLeft + 1; c <= ListRight - 1; ++c) {
      const std::uint8_t want =
          (first == BarAttr && c <= ListLeft + ItemLength) ? BarAttr : RowAttr;
      EXPECT_EQ(screen.Read(c, row).Attr, want) << "row " << k << " column " << c;
    }
  }
  const int last = FirstItemRow + PageRows - 1;
  // The marks replace frame characters on both sides, so each end is read twice and the two must
  // agree.
  seen.Up[0] = screen.Read(ListLeft, FirstItemRow).Char;
  seen.Up[1] = screen.Read(ListRight, FirstItemRow).Char;
  seen.Down[0] = screen.Read(ListLeft, last).Char;
  seen.Down[1] = screen.Read(ListRight, last).Char;
  return seen;
}

using Keys = std::vector<std::pair<std::uint8_t, int>>;  // scan code, times

class ScrollListTest : public ::testing::Test {
 protected:
  ScrollListTest() {
    InitWindows();
    // Overwritten at each read, so after browsing it holds the screen as it was when the ending
    // key was fetched.
    screen_.Keys().OnReadKey = [this] { lastRead_ = Screen(); };
  }
  ~ScrollListTest() override {
    // Runs while list_ and screen_ still exist. A test that closes the list itself must leave
    // shown_ false, or it would be closed twice.
    if (shown_) CloseList(list_);
  }

  // Each item's Value is its own number, which lets ExpectCase compare Value with CurrentIndex.
  // ClearList comes first because the same list_ is filled again for each case.
  void Show(int count) {
    ClearList(list_);
    DefineList(41, 4, 38, 19, FrameDouble, "", ShadowOn, list_);
    SetListColours(7, 0, 0, 15, list_);
    for (int i = 1; i <= count; ++i) AddListItem(ItemText(i), static_cast<std::int16_t>(i), list_);
    ShowList(list_);
    shown_ = true;
  }

  void Type(const Keys& keys) {
    for (auto [scan, times] : keys) {
      for (int i = 0; i < times; ++i) screen_.Keys().TypeExtended(scan);
    }
  }

  // Plays the keys, ends browsing with Esc and returns what the screen showed at the Esc.
  Seen Browse(const Keys& keys) {
    Type(keys);
    // Without an ending key BrowseList would run out of input and throw KeysExhausted.
    screen_.Keys().Type(KeyEsc);
    std::uint8_t key = 0;
    ListItem* item = BrowseList(list_, key);
    EXPECT_EQ(key, KeyEsc);
    EXPECT_EQ(item, list_.Current);
    EXPECT_EQ(screen_.Keys().PendingKeys(), 0u);
    return Read(lastRead_);
  }

  HeadlessScreen screen_;
  ScrollList list_;
  bool shown_ = false;
  ScreenMemory lastRead_;
};

// Items top to bottom, then 0 for blank rows up to the page height: Page(1, 5) is 1 to 5 followed
// by twelve zeros.
std::vector<int> Page(int top, int bottom) {
  std::vector<int> rows;
  for (int n = top; n <= bottom; ++n) rows.push_back(n);
  rows.resize(PageRows, 0);
  return rows;
}

// Top, Current and Bottom are item numbers counted from 1; Up and Down are the characters expected
// in the frame beside the first and last item rows.
struct BrowseCase {
  const char* Name;
  Keys Pressed;
  int Top, Current, Bottom;
  std::uint8_t Up, Down;
};

void ExpectCase(const BrowseCase& c, const Seen& seen, const ScrollList& list) {
  EXPECT_EQ(list.TopIndex, c.Top);
  EXPECT_EQ(list.CurrentIndex, c.Current);
  EXPECT_EQ(list.BottomIndex, c.Bottom);
  EXPECT_EQ(list.Current->Value, c.Current);
  EXPECT_EQ(seen.Rows, Page(c.Top, c.Bottom));
  // Page rows count from 1 as well: item 19 on a page starting at 16 has its bar on row 4.
  EXPECT_EQ(seen.BarRow, c.Current - c.Top + 1);
  EXPECT_EQ(seen.Up[0], c.Up);
  EXPECT_EQ(seen.Up[1], c.Up);
  EXPECT_EQ(seen.Down[0], c.Down);
  EXPECT_EQ(seen.Down[1], c.Down);
}

TEST_F(ScrollListTest, KeysMoveTheBarAndThePageOfALongList) {
  // With 32 items the last page starts at 32 - 17 + 1 = 16, so one page down from 1 stops there
  // instead of at 17. Page keys put the bar on the page's top row, even when the page cannot move
  // further. For 18 wheel steps down, 15 scroll the page from 1 to 16 and carry the bar from item
  // 1 to 16; the remaining 3 move the bar to 19.
  const BrowseCase cases[] = {
      {"first page", {}, 1, 1, 17, Frame, DownMark},
      {"down within the page", {{ScanDown, 16}}, 1, 17, 17, Frame, DownMark},
      {"down from the last row scrolls one", {{ScanDown, 17}}, 2, 18, 18, UpMark, DownMark},
      {"up at the top row scrolls back", {{ScanDown, 17}, {ScanUp, 17}}, 1, 1, 17, Frame, DownMark},
      {"up on row 1", {{ScanUp, 1}}, 1, 1, 17, Frame, DownMark},
      {"page down", {{ScanPgDn, 1}}, 16, 16, 32, UpMark, Frame},
      {"page down on the last page",
       {{ScanPgDn, 1}, {ScanDown, 3}, {ScanPgDn, 1}},
       16,
       16,
       32,
       UpMark,
       Frame},
      {"page down from the middle", {{ScanDown, 20}, {ScanPgDn, 1}}, 16, 16, 32, UpMark, Frame},
      {"page up", {{ScanPgDn, 1}, {ScanPgUp, 1}}, 1, 1, 17, Frame, DownMark},
      {"page up by sixteen rows",
       {{ScanEnd, 1}, {ScanUp, 17}, {ScanPgUp, 1}},
       1,
       1,
       17,
       Frame,
       DownMark},
      {"page up stops at row 1", {{ScanDown, 20}, {ScanPgUp, 1}}, 1, 1, 17, Frame, DownMark},
      {"page down, down, page up",
       {{ScanDown, 17}, {ScanDown, 4}, {ScanPgUp, 1}, {ScanPgDn, 1}},
       16,
       16,
       32,
       UpMark,
       Frame},
      {"end", {{ScanEnd, 1}}, 16, 32, 32, UpMark, Frame},
      {"down on row 32", {{ScanEnd, 1}, {ScanDown, 1}}, 16, 32, 32, UpMark, Frame},
      {"up from row 16 of the last page",
       {{ScanEnd, 1}, {ScanUp, 17}},
       15,
       15,
       31,
       UpMark,
       DownMark},
      {"home", {{ScanEnd, 1}, {ScanHome, 1}}, 1, 1, 17, Frame, DownMark},
      // The wheel scrolls the page, the bar staying on its row, until an end is shown; from
      // there on it moves the bar as the arrows do.
      {"wheel down", {{ScanWheelDown, 1}}, 2, 2, 18, UpMark, DownMark},
      {"wheel down past the end", {{ScanWheelDown, 18}}, 16, 19, 32, UpMark, Frame},
      {"wheel up",
       {{ScanDown, 5}, {ScanWheelDown, 3}, {ScanWheelUp, 1}},
       3,
       8,
       19,
       UpMark,
       DownMark},
      {"wheel up past the top", {{ScanDown, 5}, {ScanWheelUp, 2}}, 1, 4, 17, Frame, DownMark},
  };
  for (const BrowseCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The list from the previous case is still on screen; it is closed before Show clears and
    // refills it.
    if (shown_) CloseList(list_);
    Show(32);
    ExpectCase(c, Browse(c.Pressed), list_);
  }
}

// A 17-row page moving by 16 keeps one item in view: 17 ends the first page and starts the second.
// With 50 items the last page starts at 34, so the third page down goes from 33 to 34 and not to
// 49. Upwards from there the tops are 18, 2 and 1.
TEST_F(ScrollListTest, PagesMoveBySixteenRowsAndStopAtTheEnds) {
  const BrowseCase cases[] = {
      {"page down", {{ScanPgDn, 1}}, 17, 17, 33, UpMark, DownMark},
      {"page down twice", {{ScanPgDn, 2}}, 33, 33, 49, UpMark, DownMark},
      {"page down to the end", {{ScanPgDn, 3}}, 34, 34, 50, UpMark, Frame},
      {"page up from the end", {{ScanEnd, 1}, {ScanPgUp, 1}}, 18, 18, 34, UpMark, DownMark},
      {"page up twice from the end", {{ScanEnd, 1}, {ScanPgUp, 2}}, 2, 2, 18, UpMark, DownMark},
      {"page up to the start", {{ScanEnd, 1}, {ScanPgUp, 3}}, 1, 1, 17, Frame, DownMark},
  };
  for (const BrowseCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (shown_) CloseList(list_);
    Show(50);
    ExpectCase(c, Browse(c.Pressed), list_);
  }
}

// Here the page keys leave the bar where it is, unlike on a long list: after two downs it stays on
// item 3. Home, End and the arrows still move it, within items 1 to 5.
TEST_F(ScrollListTest, AListShorterThanAPageNeverScrolls) {
  const BrowseCase cases[] = {
      {"first page", {}, 1, 1, 5, Frame, Frame},
      {"page down", {{ScanPgDn, 1}}, 1, 1, 5, Frame, Frame},
      {"page up", {{ScanDown, 2}, {ScanPgUp, 1}}, 1, 3, 5, Frame, Frame},
      {"page down after down", {{ScanDown, 2}, {ScanPgDn, 1}}, 1, 3, 5, Frame, Frame},
      {"end", {{ScanEnd, 1}}, 1, 5, 5, Frame, Frame},
      {"down past the end", {{ScanDown, 9}}, 1, 5, 5, Frame, Frame},
      {"home", {{ScanEnd, 1}, {ScanHome, 1}}, 1, 1, 5, Frame, Frame},
  };
  for (const BrowseCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (shown_) CloseList(list_);
    Show(5);
    ExpectCase(c, Browse(c.Pressed), list_);
  }
}

// The bar belongs to browsing, so none is drawn until BrowseList or HighlightCurrent runs.
TEST_F(ScrollListTest, ShowListDrawsTheFirstPageWithoutABar) {
  Show(32);
  const Seen seen = Read(Screen());
  EXPECT_EQ(seen.Rows, Page(1, 17));
  EXPECT_EQ(seen.BarRow, 0);
  EXPECT_EQ(testing::RowText(4, 41, 78), "╔════════════════════════════════════╗");
  EXPECT_EQ(testing::RowText(22, 41, 78), "╚════════════════════════════════════╝");
}

// Returned is a single byte, the character or, for an extended key, its scan code. The caller
// cannot tell the two apart from it: Left gives 75, which is also 'K'.
struct EndingKey {
  const char* Name;
  KeyPress Key;
  std::uint8_t Returned;
};

TEST_F(ScrollListTest, AnyOtherKeyEndsBrowsingWithTheItemUnderTheBar) {
  const EndingKey endings[] = {
      {"Enter", {KeyEnter, 0}, 13},
      {"F1", {0, ScanF1}, 59},
      {"F10", {0, ScanF10}, 68},
      {"Left", {0, ScanLeft}, 75},
      // Typed characters that share a code with the scan codes of the list's keys.
      {"G is not Home", {'G', 0}, 71},
      {"H is not Up", {'H', 0}, 72},
      {"O is not End", {'O', 0}, 79},
  };
  for (const EndingKey& e : endings) {
    SCOPED_TRACE(e.Name);
    if (shown_) CloseList(list_);
    Show(32);
    // Twenty downs put the bar on item 21 in the last page row, so the page starts at 21 - 17 + 1
    // = 5.
    Type({{ScanDown, 20}});
    // A zero Char marks an extended key, which has to be queued by its scan code.
    if (e.Key.Char == 0) {
      screen_.Keys().TypeExtended(e.Key.Scan);
    } else {
      screen_.Keys().Type(e.Key.Char);
    }
    std::uint8_t key = 0;
    ListItem* item = BrowseList(list_, key);
    EXPECT_EQ(key, e.Returned);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Value, 21);
    EXPECT_EQ(item->Text, ItemText(21));
    EXPECT_EQ(list_.TopIndex, 5);
    EXPECT_EQ(list_.BottomIndex, 21);
    EXPECT_EQ(screen_.Keys().PendingKeys(), 0u);

    // The bar is gone and the cursor back to normal once browsing ends.
    const Seen after = Read(Screen());
    EXPECT_EQ(after.BarRow, 0);
    EXPECT_EQ(after.Rows, Page(5, 21));
    EXPECT_EQ(Kit().Cursor.Shape, CursorShape::Normal);
  }
}

// A click travels through the key queue as an extended key that also carries its screen position.
KeyPress Click(int column, int row) {
  return KeyPress{0, ScanMouseClick, static_cast<std::uint8_t>(column),
                  static_cast<std::uint8_t>(row)};
}

TEST_F(ScrollListTest, AClickMovesTheBarThereAndAClickOnTheBarChoosesIt) {
  Show(32);
  Type({{ScanDown, 20}});  // item 21 under the bar, items 5..21 shown
  // Clicks on the frame, beside the list and past its last row do nothing; a click on the
  // third row moves the bar to item 7, a second one there chooses it.
  screen_.Keys().Type({Click(ListLeft, FirstItemRow + 2), Click(ListRight, FirstItemRow + 2),
                       Click(10, 10), Click(50, FirstItemRow + PageRows),
                       Click(50, FirstItemRow + 2)});
  std::uint8_t key = 0;
  screen_.Keys().OnReadKey = [this] { lastRead_ = Screen(); };
  // Another column of the same row as the click before it: the row alone decides that the bar was
  // hit. The choice is reported as KeyEnter.
  screen_.Keys().Type({Click(ListLeft + 1, FirstItemRow + 2)});
  ListItem* item = BrowseList(list_, key);
  EXPECT_EQ(key, KeyEnter);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Value, 7);
  EXPECT_EQ(screen_.Keys().PendingKeys(), 0u);
  // The last copy dates from the second click's read, so it shows the bar already moved by the
  // first; the page did not scroll.
  EXPECT_EQ(Read(lastRead_).BarRow, 3);
  EXPECT_EQ(Read(lastRead_).Rows, Page(5, 21));
}

TEST_F(ScrollListTest, TheCursorIsHiddenWhileBrowsing) {
  Show(32);
  screen_.Keys().TypeExtended(ScanDown);
  screen_.Keys().Type(KeyEsc);
  std::vector<CursorShape> shapes;
  // Takes the place of the fixture's screen copy and notes the shape at each read. Two keys are
  // queued, so two Hidden entries are expected.
  screen_.Keys().OnReadKey = [&] { shapes.push_back(Kit().Cursor.Shape); };
  CursorBlock();
  std::uint8_t key = 0;
  BrowseList(list_, key);
  EXPECT_EQ(shapes, (std::vector<CursorShape>{CursorShape::Hidden, CursorShape::Hidden}));
  // Browsing ends with the Normal shape, whatever CursorBlock had set before.
  EXPECT_EQ(Kit().Cursor.Shape, CursorShape::Normal);
}

TEST_F(ScrollListTest, ChosenRowStaysMarkedAndShowsItsNewTextWhenRedrawn) {
  Show(32);
  screen_.Keys().TypeExtended(ScanDown);
  screen_.Keys().TypeExtended(ScanDown);
  screen_.Keys().Type(KeyEnter);
  std::uint8_t key = 0;
  BrowseList(list_, key);
  ASSERT_EQ(key, KeyEnter);

  // BrowseList has taken the bar away on Enter; this draws it again on page row 3, where two downs
  // left it.
  HighlightCurrent(list_);
  EXPECT_EQ(Read(Screen()).BarRow, 3);

  // Changes the stored text only. Row 7, which shows item 3, keeps the old text until something
  // redraws it.
  SetCurrentItemText("Nova", list_);
  EXPECT_EQ(list_.Current->Text, "Nova");
  EXPECT_EQ(testing::RowText(7, 42, 51), "Polozka 03");  // nothing drawn yet

  // The next browse starts on the same row; leaving it redraws it padded with blanks.
  screen_.Keys().TypeExtended(ScanDown);
  screen_.Keys().Type(KeyEsc);
  BrowseList(list_, key);
  // "Nova" plus 32 blanks fills the 36 inner columns, so nothing of the longer old text remains.
  EXPECT_EQ(testing::RowText(7, 42, 77), "Nova" + std::string(32, ' '));
  EXPECT_EQ(list_.CurrentIndex, 4);
}

// Both colour pairs are 7 and 0, so the bar cannot be seen and the position is checked through
// CurrentIndex and the scrolled text. The window spans columns 3 to 77 and rows 5 to 23, which
// leaves the items columns 4 to 76 and rows 6 to 22.
TEST_F(ScrollListTest, BarInTheRowColoursShowsNothingButBehavesTheSame) {
  ClearList(list_);
  DefineList(3, 5, 75, 19, FrameDouble, "", ShadowOn, list_);
  SetListColours(7, 0, 7, 0, list_);
  for (int i = 1; i <= 32; ++i) AddListItem(ItemText(i), 0, list_);
  ShowList(list_);
  // Set by hand because Show was not used; the destructor then closes this list too.
  shown_ = true;
  screen_.Keys().TypeExtended(ScanEnd);
  screen_.Keys().Type(KeyEsc);
  std::uint8_t key = 0;
  BrowseList(list_, key);
  for (int row = 6; row <= 22; ++row) {
    for (int c = 4; c <= 76; ++c) ASSERT_EQ(testing::AttrAt(c, row), RowAttr) << c << "," << row;
  }
  EXPECT_EQ(list_.CurrentIndex, 32);
  EXPECT_EQ(testing::RowText(22, 4, 13), "Polozka 32");
}

TEST_F(ScrollListTest, DefineAndAddKeepTheirLimits) {
  ClearList(list_);
  DefineList(10, 10, 20, 2, FrameBlank, std::string(90, 't'), ShadowOff, list_);
  // A height of 2 is raised to 3, room for the frame and one item row. A blank frame becomes a
  // single one, and titles and item texts are cut to 78 characters.
  EXPECT_EQ(list_.Window.Height, 3);
  EXPECT_EQ(list_.Window.Style, FrameSingle);
  EXPECT_EQ(list_.Window.Title, std::string(78, 't'));

  AddListItem(std::string(100, 'x'), 7, list_);
  AddListItem("b", -2, list_);
  ASSERT_EQ(list_.Count, 2);
  EXPECT_EQ(list_.First->Text, std::string(78, 'x'));
  EXPECT_EQ(list_.First->Value, 7);
  // Items are chained in the order they were added, and Last must point at the very item that
  // First's Next holds.
  EXPECT_EQ(list_.First->Next.get(), list_.Last);
  EXPECT_EQ(list_.Last->Value, -2);
  EXPECT_EQ(list_.Last->Next, nullptr);
  CloseList(list_);  // never shown: releases the items, restores nothing
}

TEST_F(ScrollListTest, CloseListRestoresTheScreenAndTheKit) {
  for (int r = 1; r <= ScreenRows; ++r) {
    for (int c = 1; c <= ScreenColumns; ++c) {
      Screen().Write(c, r, Cell{static_cast<std::uint8_t>('A' + (c + r) % 26), 0x1E});
    }
  }
  // A window and colour of the caller's own, set before the copies are taken, so that a return to
  // mere defaults would be noticed.
  SetTextWindow(2, 2, 30, 10);
  SetTextColour(3);
  const ScreenMemory before = Screen();
  const KitState kit = Kit();
  Show(32);
  Browse({{ScanPgDn, 1}});
  CloseList(list_);
  // Keeps the destructor from closing the list again.
  shown_ = false;
  EXPECT_TRUE(Screen().All() == before.All());
  EXPECT_EQ(Kit().WindowUpperLeft, kit.WindowUpperLeft);
  EXPECT_EQ(Kit().WindowLowerRight, kit.WindowLowerRight);
  EXPECT_EQ(Kit().TextAttribute, kit.TextAttribute);
}

// The page down is handled before the next read finds the queue empty and throws. The indices keep
// that move, and shown_ is still true, so the destructor closes the list after the exception.
TEST_F(ScrollListTest, RunningOutOfKeysLeavesTheListUsable) {
  Show(32);
  Type({{ScanPgDn, 1}});
  std::uint8_t key = 0;
  EXPECT_THROW(BrowseList(list_, key), KeysExhausted);
  EXPECT_EQ(list_.TopIndex, 16);
}

}  // namespace
}  // namespace veloran
