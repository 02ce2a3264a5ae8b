#include "platform/key_decoding.h"

#include <curses.h>

#include <iterator>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace veloran {

namespace {

KeyPress Extended(int scan) {
  return KeyPress{0, static_cast<std::uint8_t>(scan)};
}

const ExtraSequence kExtraSequences[] = {
    {"\033OP", KEY_F(1)},      {"\033OQ", KEY_F(2)},      {"\033OR", KEY_F(3)},
    {"\033OS", KEY_F(4)},      {"\033[11~", KEY_F(1)},    {"\033[12~", KEY_F(2)},
    {"\033[13~", KEY_F(3)},    {"\033[14~", KEY_F(4)},    {"\033[15~", KEY_F(5)},
    {"\033[17~", KEY_F(6)},    {"\033[18~", KEY_F(7)},    {"\033[19~", KEY_F(8)},
    {"\033[20~", KEY_F(9)},    {"\033[21~", KEY_F(10)},   {"\033[23~", KEY_F(11)},
    {"\033[24~", KEY_F(12)},   {"\033[[A", KEY_F(1)},     {"\033[[B", KEY_F(2)},
    {"\033[[C", KEY_F(3)},     {"\033[[D", KEY_F(4)},     {"\033[[E", KEY_F(5)},
    {"\033[1;2P", KEY_F(13)},  {"\033[1;2Q", KEY_F(14)},  {"\033[1;2R", KEY_F(15)},
    {"\033[1;2S", KEY_F(16)},  {"\033[15;2~", KEY_F(17)}, {"\033[17;2~", KEY_F(18)},
    {"\033[18;2~", KEY_F(19)}, {"\033[19;2~", KEY_F(20)}, {"\033[20;2~", KEY_F(21)},
    {"\033[21;2~", KEY_F(22)}, {"\033[1~", KEY_HOME},     {"\033[7~", KEY_HOME},
    {"\033[H", KEY_HOME},      {"\033OH", KEY_HOME},      {"\033[4~", KEY_END},
    {"\033[8~", KEY_END},      {"\033[F", KEY_END},       {"\033OF", KEY_END},
    {"\033[2~", KEY_IC},       {"\033[3~", KEY_DC},       {"\033[5~", KEY_PPAGE},
    {"\033[6~", KEY_NPAGE},    {"\033[A", KEY_UP},        {"\033[B", KEY_DOWN},
    {"\033[C", KEY_RIGHT},     {"\033[D", KEY_LEFT},      {"\033OA", KEY_UP},
    {"\033OB", KEY_DOWN},      {"\033OC", KEY_RIGHT},     {"\033OD", KEY_LEFT},
};

}  // namespace

std::span<const ExtraSequence> ExtraKeySequences() {
  return kExtraSequences;
}

std::optional<KeyPress> DecodeCursesKey(bool isKeyCode, std::uint32_t code) {
  if (!isKeyCode) {
    switch (code) {
      case 0:
        return std::nullopt;  // Ctrl+@ would read as an extended key with no scan code
      case 8:
      case 127:
        return KeyPress{KeyBackspace, 0};
      case 10:
      case 13:
        return KeyPress{KeyEnter, 0};
      default:
        break;
    }
    if (code < 0x80) return KeyPress{static_cast<std::uint8_t>(code), 0};
    const int cp437 = UnicodeToCp437(static_cast<char32_t>(code));
    if (cp437 < 0) return std::nullopt;
    return KeyPress{static_cast<std::uint8_t>(cp437), 0};
  }
  const int key = static_cast<int>(code);
  if (key >= KEY_F(1) && key <= KEY_F(60)) {
    const int n = key - KEY_F0;  // xterm: 13..24 shifted, 25..36 with Ctrl, 49..60 with Alt
    const int group = (n - 1) / 12;
    const int inGroup = (n - 1) % 12;  // 0..11
    static constexpr int kTenBase[] = {59, 84, 94, -1, 104};
    static constexpr int kElevenBase[] = {133, 135, 137, -1, 139};
    if (kTenBase[group] < 0) return std::nullopt;
    return Extended(inGroup < 10 ? kTenBase[group] + inGroup : kElevenBase[group] + inGroup - 10);
  }
  switch (key) {
    case KEY_UP:
      return Extended(ScanUp);
    case KEY_DOWN:
      return Extended(ScanDown);
    case KEY_LEFT:
      return Extended(ScanLeft);
    case KEY_RIGHT:
      return Extended(ScanRight);
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND:
      return Extended(ScanHome);
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT:
      return Extended(ScanEnd);
    case KEY_PPAGE:
    case KEY_A3:
      return Extended(ScanPgUp);
    case KEY_NPAGE:
    case KEY_C3:
      return Extended(ScanPgDn);
    case KEY_B2:
    case KEY_BEG:
      return Extended(76);  // keypad 5
    case KEY_IC:
      return Extended(ScanIns);
    case KEY_DC:
      return Extended(ScanDel);
    case KEY_BTAB:
      return Extended(15);  // Shift+Tab
    case KEY_BACKSPACE:
      return KeyPress{KeyBackspace, 0};
    case KEY_ENTER:
      return KeyPress{KeyEnter, 0};
    default:
      return std::nullopt;
  }
}

}  // namespace veloran
