/*
 * Reads the global screen memory, or a kept copy of it, back as text and attribute bytes that
 * tests can compare, and puts the kit on a headless backend for as long as a HeadlessScreen lives.
 * Columns and rows count from 1 and both ends of a range are included. Characters pass through
 * code page 437 into UTF-8, so a row's string can hold more bytes than the row has columns.
 */
#include "tests/support/screen_text.h"

#include "platform/cp437.h"
#include "platform/kit.h"
#include "platform/screen_memory.h"

namespace veloran::testing {

HeadlessScreen::HeadlessScreen() {
  Screen().Fill(Cell{});
  InstallBackend(&backend_);
  InitKit();
}

// The backend is a member, so it must be uninstalled here, before the members are destroyed, or
// the installed pointer would outlive it.
HeadlessScreen::~HeadlessScreen() {
  InstallBackend(nullptr);
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  for (unsigned char b : bytes) AppendUtf8(out, Cp437ToUnicode(b));
  return out;
}

std::string RowText(int row, int first, int last) {
  std::string bytes;
  for (int c = first; c <= last; ++c)
    bytes.push_back(static_cast<char>(Screen().Read(c, row).Char));
  return Cp437ToUtf8(bytes);
}

std::string RowText(int row) {
  return RowText(row, 1, ScreenColumns);
}

std::vector<std::string> ScreenText() {
  std::vector<std::string> rows;
  for (int r = 1; r <= ScreenRows; ++r) rows.push_back(RowText(r));
  return rows;
}

std::vector<std::uint8_t> RowAttrs(int row) {
  std::vector<std::uint8_t> attrs;
  for (int c = 1; c <= ScreenColumns; ++c) attrs.push_back(Screen().Read(c, row).Attr);
  return attrs;
}

std::uint8_t AttrAt(int column, int row) {
  return Screen().Read(column, row).Attr;
}

std::string TextOf(const ScreenMemory& screen, int row, int first, int last) {
  std::string bytes;
  for (int c = first; c <= last; ++c) bytes.push_back(static_cast<char>(screen.Read(c, row).Char));
  return Cp437ToUtf8(bytes);
}

bool ScreenShows(const ScreenMemory& screen, std::string_view text) {
  for (int row = 1; row <= ScreenRows; ++row) {
    if (TextOf(screen, row, 1, ScreenColumns).find(text) != std::string::npos) return true;
  }
  return false;
}

void FillWithPattern() {
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int col = 1; col <= ScreenColumns; ++col) {
      // Characters stay within 33 to 122, so no cell is blank: row 1, column 1 gets 41, a ')',
      // with attribute 34.
      Screen().Write(col, row,
                     Cell{static_cast<std::uint8_t>('!' + (row * 7 + col) % 90),
                          static_cast<std::uint8_t>((row * 31 + col * 3) % 256)});
    }
  }
}

std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The resize also cuts a text longer than the width.
std::string Padded(std::string_view text, int width) {
  std::string out(text);
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

std::vector<std::uint8_t> Attrs(std::initializer_list<std::pair<int, std::uint8_t>> runs) {
  std::vector<std::uint8_t> out;
  for (auto [count, attr] : runs) out.insert(out.end(), static_cast<std::size_t>(count), attr);
  return out;
}

}  // namespace veloran::testing
