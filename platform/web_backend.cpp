#include "platform/web_backend.h"

#include <emscripten.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/cp437.h"
#include "platform/dos_palette.h"
#include "platform/keys.h"

// The page's side of each call is a method of Module.page (web/veloran_page.js).
// clang-format off
EM_JS(void, PagePresent, (const std::uint8_t* cells, int column, int row, int shape), {
  Module.page.present(cells, column, row, shape);
});
// A key already typed, or -1: see DecodeKey for the form.
EM_JS(int, PageTakeKey, (), { return Module.page.takeKey(); });
EM_ASYNC_JS(int, PageWaitKey, (), { return await Module.page.waitKey(); });
EM_ASYNC_JS(void, PageSleep, (int milliseconds), { await Module.page.sleep(milliseconds); });
EM_JS(void, PageDrainKeys, (), { Module.page.drainKeys(); });
EM_JS(void, PageBell, (), { Module.page.bell(); });
EM_JS(void, PageToneOn, (int hertz), { Module.page.toneOn(hertz); });
EM_JS(void, PageToneOff, (), { Module.page.toneOff(); });
// Local time of day as hundredths of a second since midnight.
EM_JS(int, PageTimeOfDay, (), {
  const now = new Date();
  return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 100 +
         Math.floor(now.getMilliseconds() / 10);
});
// clang-format on

namespace veloran {

namespace {

// The page sends an extended key as 0x10000 + its scan code, any other key as its Unicode
// code point; control characters (Enter, Esc, Backspace, Ctrl+C ...) are their own codes. A
// click or a wheel step comes as the terminal's mouse reports do, with its cell: 0x1000000 +
// row * 0x10000 + column * 0x100 + scan code.
constexpr int ExtendedFlag = 0x10000;
constexpr int MouseFlag = 0x1000000;

// Nothing when the character has no place in code page 437.
bool DecodeKey(int code, KeyPress& key) {
  if (code >= MouseFlag) {
    const auto byte = [code](int shift) {
      return static_cast<std::uint8_t>((code >> shift) & 0xFF);
    };
    key = KeyPress{0, byte(0), byte(8), byte(16)};
    return IsMouseScan(key.Scan);
  }
  if (code >= ExtendedFlag) {
    key = KeyPress{0, static_cast<std::uint8_t>(code - ExtendedFlag)};
    return true;
  }
  if (code < 32 || code == 127) {
    key = KeyPress{static_cast<std::uint8_t>(code), 0};
    return true;
  }
  const int byte = UnicodeToCp437(static_cast<char32_t>(code));
  if (byte < 0) return false;
  key = KeyPress{static_cast<std::uint8_t>(byte), 0};
  return true;
}

}  // namespace

void WebBackend::Present(const ScreenMemory& screen, const CursorView& cursor) {
  static_assert(sizeof(Cell) == 2, "the page reads the cells as character, attribute pairs");
  PagePresent(&screen.All().front().Char, cursor.Column, cursor.Row,
              static_cast<int>(cursor.Shape));
}

KeyPress WebBackend::ReadKey() {
  for (;;) {
    int code = PageTakeKey();
    if (code < 0) code = PageWaitKey();
    KeyPress key;
    if (DecodeKey(code, key)) return key;
  }
}

void WebBackend::DrainInput() {
  PageDrainKeys();
}
void WebBackend::Bell() {
  PageBell();
}
void WebBackend::ToneOn(int hertz) {
  PageToneOn(hertz);
}
void WebBackend::ToneOff() {
  PageToneOff();
}
void WebBackend::Sleep(int milliseconds) {
  PageSleep(milliseconds);
}

std::uint32_t WebBackend::Now() {
  return static_cast<std::uint32_t>(PageTimeOfDay());
}

}  // namespace veloran

// What the page reads of the program: the colours, the glyphs and the screen as text.
extern "C" {

EMSCRIPTEN_KEEPALIVE const std::uint8_t* veloran_palette() {
  static_assert(sizeof(veloran::Rgb) == 3, "the page reads the palette as 16 RGB triples");
  return &veloran::DosPalette.front().Red;
}

EMSCRIPTEN_KEEPALIVE const std::uint32_t* veloran_glyphs() {
  static const std::array<std::uint32_t, 256> glyphs = [] {
    std::array<std::uint32_t, 256> table{};
    for (int code = 0; code < 256; ++code) {
      table[static_cast<std::size_t>(code)] =
          veloran::Cp437ToUnicode(static_cast<std::uint8_t>(code));
    }
    return table;
  }();
  return glyphs.data();
}

// The 25 rows of the screen memory in UTF-8, one line each.
EMSCRIPTEN_KEEPALIVE const char* veloran_screen_text() {
  static std::string text;
  text.clear();
  const veloran::ScreenMemory& screen = veloran::Screen();
  for (int row = 1; row <= veloran::ScreenRows; ++row) {
    for (int column = 1; column <= veloran::ScreenColumns; ++column) {
      veloran::AppendUtf8(text, veloran::Cp437ToUnicode(screen.Read(column, row).Char));
    }
    text += '\n';
  }
  return text.c_str();
}

}  // extern "C"
