/*
 * Keeps rows in a forward-linked chain and shows the page from TopIndex to BottomIndex inside a
 * framed window. Current and CurrentIndex name the same row and have to move together. BrowseList
 * takes the bar off, lets a key, click or wheel step move these indexes, and paints the bar again;
 * DrawPage itself paints rows without it. A list is defined, coloured and filled before ShowList,
 * which sets the page and opens the window. CloseList ends the cycle by freeing the rows and
 * restoring the screen.
 */
#include "tui/scroll_list.h"

#include <algorithm>
#include <string>

#include "platform/keys.h"
#include "platform/kit.h"

namespace veloran {

namespace {

constexpr std::size_t MaxTextLength = 78;

// The frame takes two lines. DefineList keeps Height at 3 or more, so a page has at least one row.
int PageRows(const ScrollList& list) {
  return list.Window.Height - 2;
}

void WriteRow(const ScrollList& list, const ListItem& item, int index) {
  // Row 1 is the frame, so with TopIndex 5 the item at index 7 goes to row 4.
  PlaceCursor(2, index - list.TopIndex + 2);
  std::string text = item.Text;
  // Width is checked first because the unsigned subtraction would wrap round below 2.
  const std::size_t width = list.Window.Width >= 2 ? list.Window.Width - 2u : 0u;
  if (text.size() < width) text.resize(width, ' ');
  WriteText(text);
}

// Takes the bar off the current row by painting it in the window's colours.
void DrawCurrentRow(ScrollList& list) {
  if (list.Current == nullptr) return;
  SetBackColour(list.Window.Background);
  SetTextColour(list.Window.Foreground);
  WriteRow(list, *list.Current, list.CurrentIndex);
}

// Indexes count from 1. Should n lie past the end, Current becomes null, which the drawing
// functions tolerate.
void GoToItem(ScrollList& list, int n) {
  list.CurrentIndex = static_cast<std::int16_t>(n);
  list.Current = list.First.get();
  for (int i = 1; i < n && list.Current != nullptr; ++i) list.Current = list.Current->Next.get();
}

void NextItem(ScrollList& list) {
  if (list.Current == nullptr) return;
  list.Current = list.Current->Next.get();
  ++list.CurrentIndex;
}

// The chain has no backward links: a step up walks from the first item.
void PrevItem(ScrollList& list) {
  GoToItem(list, list.CurrentIndex - 1);
}

void DrawPage(ScrollList& list) {
  SetBackColour(list.Window.Background);
  SetTextColour(list.Window.Foreground);
  const ListItem* item = list.First.get();
  for (int p = 1; p < list.TopIndex && item != nullptr; ++p) item = item->Next.get();
  for (int p = list.TopIndex; p <= list.BottomIndex && item != nullptr; ++p) {
    WriteRow(list, *item, p);
    item = item->Next.get();
  }

  // The frame's side character, written where there is nothing more to scroll to, so that a mark
  // from an earlier page disappears.
  const auto frame =
      static_cast<char>(FrameChars[static_cast<std::size_t>(list.Window.Style) % 3][0]);
  const std::string up(1, list.TopIndex != 1 ? '\x1e' : frame);
  PlaceCursor(list.Window.Width, 2);
  WriteText(up);
  PlaceCursor(1, 2);
  WriteText(up);
  const std::string down(1, list.BottomIndex != list.Count ? '\x1f' : frame);
  PlaceCursor(list.Window.Width, list.Window.Height - 1);
  WriteText(down);
  PlaceCursor(1, list.Window.Height - 1);
  WriteText(down);
}

// False for a scan code the list does not handle, which ends browsing.
bool HandleScan(ScrollList& list, std::uint8_t scan) {
  const int pageRows = PageRows(list);
  // When everything fits, the page keys do nothing. Otherwise the list is longer than a page, and
  // counting back from BottomIndex cannot take TopIndex below 1.
  const bool wholeListShown = list.TopIndex == 1 && list.BottomIndex == list.Count;
  switch (scan) {
    case ScanHome:
      list.TopIndex = 1;
      list.BottomIndex = static_cast<std::int16_t>(std::min<int>(pageRows, list.Count));
      GoToItem(list, 1);
      DrawPage(list);
      return true;
    case ScanEnd:
      list.BottomIndex = list.Count;
      // With 25 items and 10 rows the last page starts at 16.
      list.TopIndex =
          static_cast<std::int16_t>(pageRows < list.Count ? list.Count - pageRows + 1 : 1);
      list.CurrentIndex = list.Count;
      list.Current = list.Last;
      DrawPage(list);
      return true;
    case ScanUp:
      if (list.CurrentIndex != 1) {
        // On the top row the page has to scroll first, or the bar would leave the window.
        if (list.CurrentIndex == list.TopIndex) {
          --list.TopIndex;
          --list.BottomIndex;
          DrawPage(list);
        }
        PrevItem(list);
      }
      return true;
    case ScanDown:
      if (list.CurrentIndex != list.Count) {
        if (list.CurrentIndex == list.BottomIndex) {
          ++list.TopIndex;
          ++list.BottomIndex;
          DrawPage(list);
        }
        NextItem(list);
      }
      return true;
    case ScanPgUp:
      if (!wholeListShown) {
        // Pages overlap by one row: from 20 with 10 rows the new page is 11 to 20, so the old top
        // row becomes the bottom one.
        list.TopIndex = static_cast<std::int16_t>(std::max(list.TopIndex - pageRows + 1, 1));
        list.BottomIndex = static_cast<std::int16_t>(list.TopIndex + pageRows - 1);
        GoToItem(list, list.TopIndex);
        DrawPage(list);
      }
      return true;
    case ScanPgDn:
      if (!wholeListShown) {
        // From 1 to 10 in a long list the next page is 10 to 19. With only 15 items the bottom
        // stops at 15 and the top becomes 6, which keeps the page full.
        list.BottomIndex =
            static_cast<std::int16_t>(std::min<int>(list.BottomIndex + pageRows - 1, list.Count));
        list.TopIndex = static_cast<std::int16_t>(list.BottomIndex - pageRows + 1);
        GoToItem(list, list.TopIndex);
        DrawPage(list);
      }
      return true;
    default:
      return false;
  }
}

// The index of the shown row a mouse click landed on, or 0.
int ClickedIndex(const ScrollList& list) {
  const CursorView& click = Kit().Mouse;
  // Window.Top is the frame line, so the first row has offset 0: with Top 5 and TopIndex 4, a
  // click on screen row 8 gives offset 2 and item 6.
  const int offset = click.Row - list.Window.Top - 1;
  const bool inside = click.Column > list.Window.Left &&
                      click.Column < list.Window.Left + list.Window.Width - 1 && offset >= 0 &&
                      offset <= list.BottomIndex - list.TopIndex;
  return inside ? list.TopIndex + offset : 0;
}

// A step of the wheel scrolls the page by a row, the bar staying on its row of the screen, so
// that a list whose bar does not show (the enterprise data) scrolls at once too. At the end of
// the list the bar goes on to its last row as the arrow key would take it.
void Wheel(ScrollList& list, bool down) {
  if (down) {
    if (list.BottomIndex < list.Count) {
      ++list.TopIndex;
      ++list.BottomIndex;
      // The bar is at or above the old bottom row, which was not the last item, so a next item
      // exists.
      NextItem(list);
      DrawPage(list);
    } else {
      HandleScan(list, ScanDown);
    }
  } else if (list.TopIndex > 1) {
    --list.TopIndex;
    --list.BottomIndex;
    PrevItem(list);
    DrawPage(list);
  } else {
    HandleScan(list, ScanUp);
  }
}

}  // namespace

// Last and Current point into the rows without owning them, so they are cleared along with the
// chain. The page indexes stay as they were until ShowList sets them.
void ClearList(ScrollList& list) {
  list.Count = 0;
  list.First.reset();
  list.Last = nullptr;
  list.Current = nullptr;
}

void DefineList(std::uint8_t left, std::uint8_t top, std::uint8_t width, std::uint8_t height,
                FrameStyle style, std::string_view title, std::uint8_t shadow, ScrollList& list) {
  TextWindow& w = list.Window;
  w.Left = left;
  w.Top = top;
  w.Width = width;
  // Three lines are the least that hold a frame and one row.
  w.Height = std::max<std::uint8_t>(height, 3);
  // A list always gets a visible frame; FrameBlank is turned into FrameSingle.
  w.Style = style == FrameBlank ? FrameSingle : style;
  w.Title = std::string(title.substr(0, MaxTextLength));
  w.Shadow = shadow;
}

void SetListColours(std::uint8_t background, std::uint8_t foreground, std::uint8_t barBackground,
                    std::uint8_t barForeground, ScrollList& list) {
  list.Window.Background = background;
  list.Window.Foreground = foreground;
  list.BarBackground = barBackground;
  list.BarForeground = barForeground;
}

// Appends through Last, without walking the chain. Rows added after ShowList are not in the page
// until its indexes are set again.
void AddListItem(std::string_view text, std::int16_t value, ScrollList& list) {
  auto item = std::make_unique<ListItem>();
  item->Text = std::string(text.substr(0, MaxTextLength));
  item->Value = value;
  // Taken before the move, which leaves item null.
  ListItem* added = item.get();
  if (list.First == nullptr) {
    list.First = std::move(item);
  } else {
    list.Last->Next = std::move(item);
  }
  list.Last = added;
  ++list.Count;
}

// Starts at the first item without a bar; BrowseList paints that. An empty list gets BottomIndex 0
// and a null Current.
void ShowList(ScrollList& list) {
  list.TopIndex = 1;
  list.BottomIndex = static_cast<std::int16_t>(std::min<int>(PageRows(list), list.Count));
  list.CurrentIndex = 1;
  list.Current = list.First.get();
  OpenWindow(list.Window);
  DrawPage(list);
}

ListItem* BrowseList(ScrollList& list, std::uint8_t& key) {
  HighlightCurrent(list);
  CursorHidden();
  for (;;) {
    const KeyCode read = ReadKeyOrMouse();
    key = read.Code;
    // The bar has to come off while Current still names the old row.
    DrawCurrentRow(list);
    if (read.Extended && IsMouseScan(key)) {
      // A click on a row moves the bar there, a click on the bar chooses it as Enter would;
      // clicks elsewhere do nothing.
      if (key == ScanMouseClick) {
        const int index = ClickedIndex(list);
        if (index != 0 && index == list.CurrentIndex) {
          key = KeyEnter;
          HighlightCurrent(list);
          break;
        }
        if (index != 0) GoToItem(list, index);
      } else {
        Wheel(list, key == ScanWheelDown);
      }
      HighlightCurrent(list);
      continue;
    }
    // Any plain key ends browsing, as does an extended key HandleScan does not know.
    const bool ends = !read.Extended || !HandleScan(list, key);
    HighlightCurrent(list);
    if (ends) break;
  }
  DrawCurrentRow(list);
  CursorNormal();
  // Null for an empty list.
  return list.Current;
}

// The bar is only as wide as the text, without the padding WriteRow adds.
void HighlightCurrent(ScrollList& list) {
  if (list.Current == nullptr) return;
  SetBackColour(list.BarBackground);
  SetTextColour(list.BarForeground);
  PlaceCursor(2, list.CurrentIndex - list.TopIndex + 2);
  WriteText(list.Current->Text);
}

// Changes the stored text only; the screen follows when the row is next drawn.
void SetCurrentItemText(std::string_view text, ScrollList& list) {
  if (list.Current == nullptr) return;
  list.Current->Text = std::string(text.substr(0, MaxTextLength));
}

// The window's position, style and colours survive, so the list can be filled and shown again.
void CloseList(ScrollList& list) {
  // Releases the rows; nothing may point into them afterwards.
  ClearList(list);
  CloseWindow(list.Window);
}

}  // namespace veloran
