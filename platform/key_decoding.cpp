#include "platform/key_decoding.h"

#include <curses.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace veloran {

namespace {

KeyPress Extended(int scan) {
  return KeyPress{0, static_cast<std::uint8_t>(scan)};
}

// The keys that come with Shift, Ctrl or Alt, and the scan code of each of the four forms
// (0 where the keyboard has none).
enum class BaseKey { Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, Centre, F1 };
struct ModifiedScans {
  std::uint8_t Plain, Shift, Ctrl, Alt;
};
constexpr std::array<ModifiedScans, 11> kEditingScans = {{
    {ScanUp, ScanUp, 141, 152},
    {ScanDown, ScanDown, 145, 160},
    {ScanLeft, ScanLeft, 115, 155},
    {ScanRight, ScanRight, 116, 157},
    {ScanHome, ScanHome, 119, 151},
    {ScanEnd, ScanEnd, 117, 159},
    {ScanPgUp, ScanPgUp, 132, 153},
    {ScanPgDn, ScanPgDn, 118, 161},
    {ScanIns, ScanIns, 146, 162},
    {ScanDel, ScanDel, 147, 163},
    {76, 76, 143, 0},  // keypad 5
}};

// Modifier bits as xterm counts them in its sequences and its key names, less one.
constexpr int kShift = 1, kAlt = 2, kCtrl = 4;

// A key with one modifier at most; combinations have no DOS code. function is 0 for the
// editing keys, else 1..12 for F1..F12.
std::optional<KeyPress> WithModifiers(BaseKey base, int function, int modifiers) {
  int column = 0;
  switch (modifiers) {
    case 0:
      column = 0;
      break;
    case kShift:
      column = 1;
      break;
    case kCtrl:
      column = 2;
      break;
    case kAlt:
      column = 3;
      break;
    default:
      return std::nullopt;
  }
  if (base == BaseKey::F1) {
    if (function < 1 || function > 12) return std::nullopt;
    static constexpr int kTenBase[] = {ScanF1, ScanShiftF1, 94, 104};
    static constexpr int kElevenBase[] = {ScanF11, 135, 137, 139};
    return Extended(function <= 10 ? kTenBase[column] + function - 1
                                   : kElevenBase[column] + function - 11);
  }
  const ModifiedScans& scans = kEditingScans[static_cast<std::size_t>(base)];
  const std::uint8_t forms[] = {scans.Plain, scans.Shift, scans.Ctrl, scans.Alt};
  if (forms[column] == 0) return std::nullopt;
  return Extended(forms[column]);
}

// Alt with a letter or a digit: the DOS scan code of the key, or 0.
std::uint8_t AltScan(std::uint8_t ch) {
  static constexpr const char* kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr int kRowStart[] = {16, 30, 44};
  const auto lower = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  for (int row = 0; row < 3; ++row) {
    const char* at = std::strchr(kRows[row], lower);
    if (lower != '\0' && at != nullptr)
      return static_cast<std::uint8_t>(kRowStart[row] + (at - kRows[row]));
  }
  if (ch >= '1' && ch <= '9') return static_cast<std::uint8_t>(120 + ch - '1');
  if (ch == '0') return 129;
  return 0;
}

// The numbers of a CSI's parameters; empty ones count as 1, as the terminals mean them.
std::vector<int> Parameters(std::string_view text) {
  std::vector<int> numbers;
  if (text.empty()) return numbers;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(';', start), text.size());
    int value = 0;
    bool any = false;
    for (std::size_t i = start; i < end; ++i) {
      if (text[i] < '0' || text[i] > '9') return {};
      value = std::min(value * 10 + (text[i] - '0'), 100000);
      any = true;
    }
    numbers.push_back(any ? value : 1);
    start = end + 1;
  }
  return numbers;
}

// A CSI or SS3 sequence that curses did not match: ESC [ or ESC O, then params, then final.
std::optional<KeyPress> DecodeSequence(bool ss3, std::string_view params, char final) {
  if (!params.empty() && (params[0] < '0' || params[0] > '9') && params[0] != ';') {
    return std::nullopt;  // private replies and reports: < = > ?
  }
  const std::vector<int> numbers = Parameters(params);
  if (!params.empty() && numbers.empty()) return std::nullopt;
  // The modifier, where there is one, is the last number: ESC [ 1 ; 5 A, ESC [ 3 ; 5 ~, and
  // on some terminals ESC O 5 P.
  int modifiers = 0;
  const bool tilde = final == '~' && !ss3;
  if (tilde) {
    if (numbers.empty() || numbers.size() > 2) return std::nullopt;
    if (numbers.size() == 2) modifiers = numbers[1] - 1;
  } else if (numbers.size() == 2 && numbers[0] == 1) {
    modifiers = numbers[1] - 1;
  } else if (numbers.size() == 1 && ss3) {
    modifiers = numbers[0] - 1;
  } else if (!numbers.empty()) {
    return std::nullopt;
  }
  if (modifiers < 0 || modifiers > 7) return std::nullopt;
  if (tilde) {
    switch (numbers[0]) {
      case 1:
      case 7:
        return WithModifiers(BaseKey::Home, 0, modifiers);
      case 2:
        return WithModifiers(BaseKey::Ins, 0, modifiers);
      case 3:
        return WithModifiers(BaseKey::Del, 0, modifiers);
      case 4:
      case 8:
        return WithModifiers(BaseKey::End, 0, modifiers);
      case 5:
        return WithModifiers(BaseKey::PgUp, 0, modifiers);
      case 6:
        return WithModifiers(BaseKey::PgDn, 0, modifiers);
      default:
        break;
    }
    static constexpr int kFunctionNumbers[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
    for (int f = 0; f < 12; ++f) {
      if (numbers[0] == kFunctionNumbers[f]) return WithModifiers(BaseKey::F1, f + 1, modifiers);
    }
    return std::nullopt;  // 200 and 201 mark a paste; the rest are no keys
  }
  switch (final) {
    case 'A':
      return WithModifiers(BaseKey::Up, 0, modifiers);
    case 'B':
      return WithModifiers(BaseKey::Down, 0, modifiers);
    case 'C':
      return WithModifiers(BaseKey::Right, 0, modifiers);
    case 'D':
      return WithModifiers(BaseKey::Left, 0, modifiers);
    case 'H':
      return WithModifiers(BaseKey::Home, 0, modifiers);
    case 'F':
      return WithModifiers(BaseKey::End, 0, modifiers);
    case 'E':
      return WithModifiers(BaseKey::Centre, 0, modifiers);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return WithModifiers(BaseKey::F1, final - 'P' + 1, modifiers);
    case 'Z':
      if (!ss3 && modifiers == 0) return Extended(15);  // Shift+Tab
      return std::nullopt;
    default:
      return std::nullopt;  // focus reports, keys of protocols the game does not ask for
  }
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
    // xterm: 13..24 with Shift, 25..36 with Ctrl, 37..48 with both, 49..60 with Alt
    const int n = key - KEY_F0;
    static constexpr int kGroupModifiers[] = {0, kShift, kCtrl, kCtrl | kShift, kAlt};
    return WithModifiers(BaseKey::F1, (n - 1) % 12 + 1, kGroupModifiers[(n - 1) / 12]);
  }
  switch (key) {
    case KEY_UP:
    case KEY_SR:
      return Extended(ScanUp);
    case KEY_DOWN:
    case KEY_SF:
      return Extended(ScanDown);
    case KEY_LEFT:
    case KEY_SLEFT:
      return Extended(ScanLeft);
    case KEY_RIGHT:
    case KEY_SRIGHT:
      return Extended(ScanRight);
    case KEY_HOME:
    case KEY_SHOME:
    case KEY_A1:
    case KEY_FIND:
      return Extended(ScanHome);
    case KEY_END:
    case KEY_SEND:
    case KEY_C1:
    case KEY_SELECT:
      return Extended(ScanEnd);
    case KEY_PPAGE:
    case KEY_SPREVIOUS:
    case KEY_A3:
      return Extended(ScanPgUp);
    case KEY_NPAGE:
    case KEY_SNEXT:
    case KEY_C3:
      return Extended(ScanPgDn);
    case KEY_B2:
    case KEY_BEG:
      return Extended(76);  // keypad 5
    case KEY_IC:
    case KEY_SIC:
      return Extended(ScanIns);
    case KEY_DC:
    case KEY_SDC:
      return Extended(ScanDel);
    case KEY_BTAB:
      return Extended(15);  // Shift+Tab
    case KEY_BACKSPACE:
      return KeyPress{KeyBackspace, 0};
    case KEY_ENTER:
      return KeyPress{KeyEnter, 0};
    case KEY_SUSPEND:
      // Ctrl+Z, where the description names it the suspend key (Linux console, PuTTY).
      return KeyPress{KeyCtrlZ, 0};
    default:
      return std::nullopt;
  }
}

std::optional<KeyPress> DecodeKeyName(std::string_view name) {
  struct Named {
    std::string_view Prefix;
    BaseKey Base;
  };
  static constexpr Named kNames[] = {
      {"kUP", BaseKey::Up},     {"kDN", BaseKey::Down},  {"kLFT", BaseKey::Left},
      {"kRIT", BaseKey::Right}, {"kHOM", BaseKey::Home}, {"kEND", BaseKey::End},
      {"kPRV", BaseKey::PgUp},  {"kNXT", BaseKey::PgDn}, {"kIC", BaseKey::Ins},
      {"kDC", BaseKey::Del},
  };
  if (name.size() < 2) return std::nullopt;
  const char digit = name.back();
  if (digit < '2' || digit > '8') return std::nullopt;
  const std::string_view prefix = name.substr(0, name.size() - 1);
  for (const Named& named : kNames) {
    if (prefix == named.Prefix) return WithModifiers(named.Base, 0, digit - '1');
  }
  return std::nullopt;
}

void KeyDecoder::Reset() {
  state_ = State::Ground;
  sequence_.clear();
  swallowed_ = 0;
}

void KeyDecoder::Feed(int code, std::string_view name, std::vector<KeyPress>& out) {
  if (code >= 0 && code <= 0xFF) {
    FeedByte(static_cast<std::uint8_t>(code), out);
    return;
  }
  // A key curses has matched: whatever was under way before it was no sequence of ours.
  const bool afterEsc = state_ == State::Escape;
  Reset();
  multibyte_ = {};
  inMultibyte_ = false;
  std::optional<KeyPress> key = code > KEY_MAX
                                    ? DecodeKeyName(name)
                                    : DecodeCursesKey(true, static_cast<std::uint32_t>(code));
  if (afterEsc) {
    // Esc and a key at once is how some terminals send Alt with it.
    if (key && key->Char == 0) {
      std::optional<KeyPress> alt;
      for (std::size_t base = 0; base < kEditingScans.size() && !alt; ++base) {
        if (kEditingScans[base].Plain == key->Scan) {
          alt = WithModifiers(static_cast<BaseKey>(base), 0, kAlt);
        }
      }
      if (!alt && key->Scan >= ScanF1 && key->Scan <= ScanF10) {
        alt = WithModifiers(BaseKey::F1, key->Scan - ScanF1 + 1, kAlt);
      }
      key = alt;
    } else {
      key.reset();
    }
  }
  if (key) out.push_back(*key);
}

void KeyDecoder::Idle(std::vector<KeyPress>& out) {
  switch (state_) {
    case State::Escape:
      out.push_back(KeyPress{KeyEsc, 0});
      Reset();
      break;
    case State::Csi:
      if (sequence_.empty()) Reset();  // Alt+[
      break;
    case State::Ss3:
      if (sequence_.empty()) {
        out.push_back(Extended(AltScan('O')));
        Reset();
      }
      break;
    case State::String:
      // What would start a terminal's reply, with nothing after it, was Alt with the key.
      if (swallowed_ == 0) {
        if (const std::uint8_t scan = AltScan(introducer_); scan != 0)
          out.push_back(Extended(scan));
        Reset();
      }
      break;
    default:
      break;
  }
  if (inMultibyte_) {
    multibyte_ = {};
    inMultibyte_ = false;
  }
}

void KeyDecoder::FeedByte(std::uint8_t byte, std::vector<KeyPress>& out) {
  // Long enough for any key; past it a sequence is taken for noise and ends.
  constexpr std::size_t kLongestSequence = 32;
  constexpr std::size_t kLongestString = 1024;
  switch (state_) {
    case State::Ground:
      break;
    case State::Escape:
      Reset();
      switch (byte) {
        case '[':
          state_ = State::Csi;
          return;
        case 'O':
          state_ = State::Ss3;
          return;
        case ']':
        case 'P':
        case '_':
          state_ = State::String;
          introducer_ = byte;
          return;
        case KeyEsc:
          out.push_back(KeyPress{KeyEsc, 0});
          state_ = State::Escape;
          return;
        default:
          break;
      }
      if (byte >= 0x20 && byte < 0x7F) {
        if (const std::uint8_t scan = AltScan(byte); scan != 0) out.push_back(Extended(scan));
        return;
      }
      // A control key or a character just after a lone Esc: both count.
      out.push_back(KeyPress{KeyEsc, 0});
      break;
    case State::Csi:
    case State::Ss3:
      if (state_ == State::Csi && sequence_.empty() && swallowed_ == 0) {
        if (byte == 'M') {
          state_ = State::X10Mouse;
          return;
        }
        if (byte == '[') {
          state_ = State::LinuxFunction;
          return;
        }
      }
      if (byte >= 0x20 && byte <= 0x3F) {
        if (sequence_.size() < kLongestSequence) {
          sequence_ += static_cast<char>(byte);
        } else {
          ++swallowed_;
        }
        return;
      }
      if (byte >= 0x40 && byte <= 0x7E) {
        if (swallowed_ == 0) {
          const std::optional<KeyPress> key =
              DecodeSequence(state_ == State::Ss3, sequence_, static_cast<char>(byte));
          if (key) out.push_back(*key);
        }
        Reset();
        return;
      }
      // Anything else breaks the sequence off, and counts on its own.
      Reset();
      if (byte == KeyEsc) {
        state_ = State::Escape;
        return;
      }
      break;
    case State::LinuxFunction:
      Reset();
      if (byte >= 'A' && byte <= 'E') {
        if (auto key = WithModifiers(BaseKey::F1, byte - 'A' + 1, 0)) out.push_back(*key);
        return;
      }
      if (byte >= 0x20 && byte < 0x7F) return;
      if (byte == KeyEsc) {
        state_ = State::Escape;
        return;
      }
      break;
    case State::X10Mouse:
      // Button, column and row, one byte each, none of them a control character.
      if (byte < 0x20) {
        Reset();
        break;
      }
      if (++swallowed_ == 3) Reset();
      return;
    case State::String:
      // Ended by BEL or ST, cancelled by CAN or SUB; another control key breaks it off.
      if (byte == 7 || byte == 0x18 || byte == 0x1A) {
        Reset();
        return;
      }
      if (byte == KeyEsc) {
        state_ = State::StringEscape;
        return;
      }
      if (byte < 0x20) {
        Reset();
        break;
      }
      if (++swallowed_ > kLongestString) Reset();
      return;
    case State::StringEscape:
      if (byte == '\\') {
        Reset();
        return;
      }
      // An Esc that is no string terminator starts something new.
      Reset();
      state_ = State::Escape;
      FeedByte(byte, out);
      return;
  }

  // Ground.
  if (byte == KeyEsc && !inMultibyte_) {
    state_ = State::Escape;
    return;
  }
  if (byte < 0x80 && !inMultibyte_) {
    if (auto key = DecodeCursesKey(false, byte)) out.push_back(*key);
    return;
  }
  const char c = static_cast<char>(byte);
  wchar_t wide = 0;
  const std::size_t got = std::mbrtowc(&wide, &c, 1, &multibyte_);
  if (got == static_cast<std::size_t>(-2)) {
    inMultibyte_ = true;
    return;
  }
  const bool wasInMultibyte = inMultibyte_;
  inMultibyte_ = false;
  if (got == static_cast<std::size_t>(-1)) {
    multibyte_ = {};
    // A character cut short goes alone; the byte that cut it starts afresh.
    if (wasInMultibyte) FeedByte(byte, out);
    return;
  }
  if (auto key = DecodeCursesKey(false, static_cast<std::uint32_t>(wide))) out.push_back(*key);
}

}  // namespace veloran
