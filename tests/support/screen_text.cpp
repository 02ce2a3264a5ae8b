#include "tests/support/screen_text.h"

#include "platform/cp437.h"
#include "platform/crt.h"
#include "platform/screen_memory.h"

namespace veloran::testing {

HeadlessScreen::HeadlessScreen() {
  Screen().Fill(Cell{});
  InstallBackend(&backend_);
  InitKit();
}

HeadlessScreen::~HeadlessScreen() { InstallBackend(nullptr); }

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  for (unsigned char b : bytes) AppendUtf8(out, Cp437ToUnicode(b));
  return out;
}

std::string RowText(int row, int first, int last) {
  std::string bytes;
  for (int c = first; c <= last; ++c) bytes.push_back(static_cast<char>(Screen().Read(c, row).Char));
  return Cp437ToUtf8(bytes);
}

std::string RowText(int row) { return RowText(row, 1, ScreenColumns); }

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

std::uint8_t AttrAt(int column, int row) { return Screen().Read(column, row).Attr; }

}  // namespace veloran::testing
