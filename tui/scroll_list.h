// A framed list of one-line texts, a page at a time, with a highlight bar and scroll marks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tui/windows.h"

namespace veloran {

// The list owns its rows: they go with it, or with ClearList and CloseList.
struct ListItem {
  std::string Text;
  std::int16_t Value = 0;
  std::unique_ptr<ListItem> Next;
  // Releases the rows after this one in a loop, not one nested call per row.
  ~ListItem() {
    while (Next != nullptr) Next = std::move(Next->Next);
  }
};

struct ScrollList {
  TextWindow Window;
  std::uint8_t BarBackground = 0;
  std::uint8_t BarForeground = 0;
  std::unique_ptr<ListItem> First;
  ListItem* Last = nullptr;
  ListItem* Current = nullptr;
  std::int16_t Count = 0;
  std::int16_t CurrentIndex = 0;
  std::int16_t TopIndex = 0;
  std::int16_t BottomIndex = 0;
};

void ClearList(ScrollList& list);
void DefineList(std::uint8_t left, std::uint8_t top, std::uint8_t width, std::uint8_t height,
                FrameStyle style, std::string_view title, std::uint8_t shadow, ScrollList& list);
void SetListColours(std::uint8_t background, std::uint8_t foreground, std::uint8_t barBackground,
                    std::uint8_t barForeground, ScrollList& list);
void AddListItem(std::string_view text, std::int16_t value, ScrollList& list);
void ShowList(ScrollList& list);
// Returns the item under the bar; key holds the key that ended browsing.
ListItem* BrowseList(ScrollList& list, std::uint8_t& key);
void HighlightCurrent(ScrollList& list);
void SetCurrentItemText(std::string_view text, ScrollList& list);
void CloseList(ScrollList& list);

}  // namespace veloran
