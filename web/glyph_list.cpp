// Writes the code point of every character the screen can show, "U+XXXX" a line, into the
// file named: what the page's font is cut down to.
#include <cstdio>

#include "platform/cp437.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: veloran_glyph_list FILE\n", stderr);
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  for (int code = 0; code < 256; ++code) {
    std::fprintf(out, "U+%04X\n",
                 static_cast<unsigned>(veloran::Cp437ToUnicode(static_cast<std::uint8_t>(code))));
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
