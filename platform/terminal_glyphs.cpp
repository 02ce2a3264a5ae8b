#include "platform/terminal_glyphs.h"

#include <array>
#include <climits>
#include <cstring>
#include <cwchar>

#include "platform/cp437.h"

namespace veloran {

namespace {

// Which of the four arms (up, down, left, right) each box-drawing byte 0xB3..0xDA has; single
// and double lines look alike in the alternate set.
constexpr int kUp = 1, kDown = 2, kLeft = 4, kRight = 8;
// Indexed by code - 0xB3, so the order of the rows is the mapping itself. A row left out would
// shift those after it and leave a zero at the end, which BoxGlyph would draw as a cross.
constexpr std::array<std::uint8_t, 0xDB - 0xB3> kBoxArms = {
    kUp | kDown,                   // B3
    kUp | kDown | kLeft,           // B4
    kUp | kDown | kLeft,           // B5
    kUp | kDown | kLeft,           // B6
    kDown | kLeft,                 // B7
    kDown | kLeft,                 // B8
    kUp | kDown | kLeft,           // B9
    kUp | kDown,                   // BA
    kDown | kLeft,                 // BB
    kUp | kLeft,                   // BC
    kUp | kLeft,                   // BD
    kUp | kLeft,                   // BE
    kDown | kLeft,                 // BF
    kUp | kRight,                  // C0
    kUp | kLeft | kRight,          // C1
    kDown | kLeft | kRight,        // C2
    kUp | kDown | kRight,          // C3
    kLeft | kRight,                // C4
    kUp | kDown | kLeft | kRight,  // C5
    kUp | kDown | kRight,          // C6
    kUp | kDown | kRight,          // C7
    kUp | kRight,                  // C8
    kDown | kRight,                // C9
    kUp | kLeft | kRight,          // CA
    kDown | kLeft | kRight,        // CB
    kUp | kDown | kRight,          // CC
    kLeft | kRight,                // CD
    kUp | kDown | kLeft | kRight,  // CE
    kUp | kLeft | kRight,          // CF
    kUp | kLeft | kRight,          // D0
    kDown | kLeft | kRight,        // D1
    kDown | kLeft | kRight,        // D2
    kUp | kRight,                  // D3
    kUp | kRight,                  // D4
    kDown | kRight,                // D5
    kDown | kRight,                // D6
    kUp | kDown | kLeft | kRight,  // D7
    kUp | kDown | kLeft | kRight,  // D8
    kUp | kLeft,                   // D9
    kDown | kRight,                // DA
};

// The cases cover each pair and each triple of arms, so of the table's values only the four-armed
// crossings (C5, CE, D7, D8) reach the default.
NarrowGlyph BoxGlyph(int arms) {
  switch (arms) {
    case kUp | kDown:
      return {AltGlyph::VLine, '|'};
    case kLeft | kRight:
      return {AltGlyph::HLine, '-'};
    case kDown | kRight:
      return {AltGlyph::UpperLeft, '+'};
    case kDown | kLeft:
      return {AltGlyph::UpperRight, '+'};
    case kUp | kRight:
      return {AltGlyph::LowerLeft, '+'};
    case kUp | kLeft:
      return {AltGlyph::LowerRight, '+'};
    case kUp | kDown | kRight:
      return {AltGlyph::LeftTee, '+'};
    case kUp | kDown | kLeft:
      return {AltGlyph::RightTee, '+'};
    case kDown | kLeft | kRight:
      return {AltGlyph::TopTee, '+'};
    case kUp | kLeft | kRight:
      return {AltGlyph::BottomTee, '+'};
    default:
      return {AltGlyph::Plus, '+'};
  }
}

// ASCII look-alikes of the control-code glyphs and of the upper half outside the box drawing.
constexpr char kLowAscii[] = " @@****o#o#mfdd*><|!PS-|^v><L-^v";
// Two ranges run on from each other here: 80..AF fill the indices 0 to 0x2F, and E0..FF follow
// from 0x30. Entries for codes that Cp437ToNarrow answers in its switch, such as 0x9C, are not
// read, but they hold the later ones in place.
constexpr char kHighAscii[] =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--24!<>"  // 80..AF
    "aBGpSsutFTOd8fen=+><()/~o..vn2# ";                 // E0..FF
// The + 1 counts the terminating NUL of each literal. A character dropped or added would shift the
// look-alikes after it.
static_assert(sizeof kLowAscii == 0x20 + 1 && sizeof kHighAscii == 0x30 + 0x20 + 1);

}  // namespace

NarrowGlyph Cp437ToNarrow(std::uint8_t code) {
  if (code >= 0x20 && code < 0x7F) return {AltGlyph::None, static_cast<char>(code)};
  // For 0xC4 the index is 0x11, whose arms are left and right: HLine, or '-' in ASCII.
  if (code >= 0xB3 && code <= 0xDA) return BoxGlyph(kBoxArms[code - 0xB3]);
  switch (code) {
    case 0x04:
      return {AltGlyph::Diamond, '*'};
    case 0x07:
    case 0xF9:
    case 0xFA:
      // The three share an alternate glyph but not their ASCII, where the larger dot becomes 'o'.
      return {AltGlyph::Bullet, code == 0x07 ? 'o' : '.'};
    case 0x10:
    case 0x1A:
      return {AltGlyph::RightArrow, '>'};
    case 0x11:
    case 0x1B:
      return {AltGlyph::LeftArrow, '<'};
    case 0x18:
    case 0x1E:
      return {AltGlyph::UpArrow, '^'};
    case 0x19:
    case 0x1F:
      return {AltGlyph::DownArrow, 'v'};
    // Needs its own case: it lies between the tables, and the lookup below would index kHighAscii
    // at -1.
    case 0x7F:
      return {AltGlyph::None, '^'};
    case 0x9C:
      return {AltGlyph::Sterling, 'L'};
    case 0xB0:
    case 0xB1:
    case 0xB2:
      return {AltGlyph::Board, '#'};
    case 0xDB:
    case 0xDC:
    case 0xDD:
    case 0xDE:
    case 0xDF:
    case 0xFE:
      return {AltGlyph::Block, '#'};
    case 0xE3:
      return {AltGlyph::Pi, 'p'};
    case 0xF1:
      return {AltGlyph::PlusMinus, '+'};
    case 0xF2:
      return {AltGlyph::GreaterEqual, '>'};
    case 0xF3:
      return {AltGlyph::LessEqual, '<'};
    case 0xF8:
      return {AltGlyph::Degree, 'o'};
    default:
      break;
  }
  // What is left by now is below 0x20, in 80..AF or in E0..FF, because the box drawing, shades and
  // blocks between have returned already. For 0xFB the last lookup gives 0xFB - 0xE0 + 0x30 =
  // 0x4B, a 'v'.
  if (code < 0x20) return {AltGlyph::None, kLowAscii[code]};
  if (code < 0xB0) return {AltGlyph::None, kHighAscii[code - 0x80]};
  return {AltGlyph::None, kHighAscii[code - 0xE0 + 0x30]};
}

char AltGlyphCode(AltGlyph glyph) {
  switch (glyph) {
    case AltGlyph::VLine:
      return 'x';
    case AltGlyph::HLine:
      return 'q';
    case AltGlyph::UpperLeft:
      return 'l';
    case AltGlyph::UpperRight:
      return 'k';
    case AltGlyph::LowerLeft:
      return 'm';
    case AltGlyph::LowerRight:
      return 'j';
    case AltGlyph::LeftTee:
      return 't';
    case AltGlyph::RightTee:
      return 'u';
    case AltGlyph::TopTee:
      return 'w';
    case AltGlyph::BottomTee:
      return 'v';
    case AltGlyph::Plus:
      return 'n';
    case AltGlyph::Board:
      return 'a';
    case AltGlyph::Block:
      return '0';
    case AltGlyph::UpArrow:
      return '-';
    case AltGlyph::DownArrow:
      return '.';
    case AltGlyph::LeftArrow:
      return ',';
    case AltGlyph::RightArrow:
      return '+';
    case AltGlyph::Diamond:
      return '`';
    case AltGlyph::Bullet:
      return '~';
    case AltGlyph::Degree:
      return 'f';
    case AltGlyph::PlusMinus:
      return 'g';
    case AltGlyph::LessEqual:
      return 'y';
    case AltGlyph::GreaterEqual:
      return 'z';
    case AltGlyph::Pi:
      return '{';
    case AltGlyph::Sterling:
      return '}';
    case AltGlyph::None:
      break;
  }
  // GlyphsFor passes over None before it asks for a name, so this NUL is never searched for in the
  // terminal's list.
  return '\0';
}

TerminalGlyphs GlyphsFor(bool utf8, const std::string& alternateSet) {
  TerminalGlyphs glyphs{};
  // An int, since a std::uint8_t would wrap to 0 after 255 and the loop would not end.
  for (int code = 0; code < 256; ++code) {
    TerminalGlyph& glyph = glyphs[static_cast<std::size_t>(code)];
    const NarrowGlyph narrow = Cp437ToNarrow(static_cast<std::uint8_t>(code));
    // Set first as the fallback: each path below that finds nothing better leaves this one byte
    // with Alt off.
    glyph.Bytes[0] = narrow.Ascii;
    glyph.Size = 1;
    if (utf8) {
      const auto wide = static_cast<wchar_t>(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
      // A glyph the terminal would draw two columns wide (or not at all) breaks the grid.
      std::mbstate_t state{};
      // wcrtomb may write up to MB_CUR_MAX bytes, which can be more than glyph.Bytes holds, so the
      // result is measured here before it is copied.
      char bytes[MB_LEN_MAX];
      // The conversion follows the program's current LC_CTYPE locale, so that must be set before
      // the call and agree with `utf8`. On failure wcrtomb returns the largest size_t, which the
      // upper bound below turns away just as the lower one does the 0. U+2500, for one, gives
      // three bytes: E2 94 80.
      const std::size_t size = wcwidth(wide) == 1 ? std::wcrtomb(bytes, wide, &state) : 0;
      if (size > 0 && size <= sizeof glyph.Bytes) {
        std::memcpy(glyph.Bytes, bytes, size);
        glyph.Size = static_cast<std::uint8_t>(size);
      }
      continue;
    }
    if (narrow.Alt == AltGlyph::None) continue;
    const char name = AltGlyphCode(narrow.Alt);
    // Steps by pairs, so that a terminal's own character is not mistaken for a name. With "xaqb",
    // HLine's 'q' is found at 2 and 'b' is sent with Alt on. Writing at + 1 on the left keeps an
    // empty list from wrapping below zero and ignores an unpaired last character.
    for (std::size_t at = 0; at + 1 < alternateSet.size(); at += 2) {
      if (alternateSet[at] == name) {
        glyph.Bytes[0] = alternateSet[at + 1];
        glyph.Alt = true;
        // The first pair wins if a name is listed twice.
        break;
      }
    }
  }
  return glyphs;
}

}  // namespace veloran
