// Test helpers: a fresh kit on a headless backend, and the screen read back as text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/headless_backend.h"
#include "platform/screen_memory.h"

namespace veloran::testing {

// Installs a new headless backend, clears the screen memory and starts the kit.
class HeadlessScreen {
 public:
  HeadlessScreen();
  ~HeadlessScreen();
  HeadlessBackend& Keys() { return backend_; }

 private:
  HeadlessBackend backend_;
};

// Row 1..25 as UTF-8 text, 80 characters.
std::string RowText(int row);
// Columns first..last of a row as UTF-8 text.
std::string RowText(int row, int first, int last);
// All 25 rows.
std::vector<std::string> ScreenText();
// Attribute bytes of a row, one per column.
std::vector<std::uint8_t> RowAttrs(int row);
std::uint8_t AttrAt(int column, int row);
// Code page 437 bytes as UTF-8, the way the screen shows them.
std::string Cp437ToUtf8(std::string_view bytes);

// Columns first..last of a row of a screen kept from earlier, as UTF-8.
std::string TextOf(const ScreenMemory& screen, int row, int first, int last);
// Whether any row of a kept screen contains the text.
bool ScreenShows(const ScreenMemory& screen, std::string_view text);
// Fills the screen with a pattern no window draws by chance: every cell its own character
// and attribute, so that a restore that misses a cell shows.
void FillWithPattern();

std::string Repeat(std::string_view s, int n);
std::string Padded(std::string_view text, int width);
// A row of attributes from runs of (count, attribute).
std::vector<std::uint8_t> Attrs(std::initializer_list<std::pair<int, std::uint8_t>> runs);

}  // namespace veloran::testing
