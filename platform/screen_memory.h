// The 80 x 25 text screen as a cell array of character and attribute bytes, the way the
// windows read and write it directly. Every access is checked: cells outside the screen read
// as a grey blank and writes to them are dropped.
#pragma once

#include <array>
#include <cstdint>

namespace veloran {

inline constexpr int ScreenColumns = 80;
inline constexpr int ScreenRows = 25;

struct Cell {
  std::uint8_t Char = ' ';
  std::uint8_t Attr = 0x07;
  friend constexpr bool operator==(Cell, Cell) = default;
};

class ScreenMemory {
 public:
  // Columns and rows are 1-based screen positions.
  static constexpr bool Contains(int column, int row) {
    return column >= 1 && column <= ScreenColumns && row >= 1 && row <= ScreenRows;
  }
  Cell Read(int column, int row) const;
  void Write(int column, int row, Cell cell);
  void WriteChar(int column, int row, std::uint8_t ch);
  void WriteAttr(int column, int row, std::uint8_t attr);
  void Fill(Cell cell) { cells_.fill(cell); }

  using Cells = std::array<Cell, ScreenColumns * ScreenRows>;
  const Cells& All() const { return cells_; }

 private:
  Cells cells_{};
};

// The program's one screen.
ScreenMemory& Screen();

}  // namespace veloran
