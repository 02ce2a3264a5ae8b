// Test helpers: a fresh kit on a headless backend, and the screen read back as text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless_backend.h"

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

}  // namespace veloran::testing
