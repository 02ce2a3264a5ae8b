/*
 * Keeps the screen row by row in one flat array, each accessor testing the position before
 * computing an index.
 */
#include "platform/screen_memory.h"

namespace veloran {

namespace {
std::size_t Slot(int column, int row) {
  // Unchecked: column 81 of row 1 would give 80, the slot of column 1 in row 2.
  return static_cast<std::size_t>((row - 1) * ScreenColumns + (column - 1));
}
}  // namespace

Cell ScreenMemory::Read(int column, int row) const {
  return Contains(column, row) ? cells_[Slot(column, row)] : Cell{};
}

void ScreenMemory::Write(int column, int row, Cell cell) {
  if (Contains(column, row)) cells_[Slot(column, row)] = cell;
}

void ScreenMemory::WriteChar(int column, int row, std::uint8_t ch) {
  if (Contains(column, row)) cells_[Slot(column, row)].Char = ch;
}

void ScreenMemory::WriteAttr(int column, int row, std::uint8_t attr) {
  if (Contains(column, row)) cells_[Slot(column, row)].Attr = attr;
}

ScreenMemory& Screen() {
  // Built on the first call, with blank cells.
  static ScreenMemory screen;
  return screen;
}

}  // namespace veloran
