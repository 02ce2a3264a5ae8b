#include "platform/key_decoding.h"

#include <curses.h>

#include <algorithm>
#include <array>
#include <climits>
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

// The numeric keypad's keys in application mode (Esc O and a letter): the characters on them,
// Enter for its Enter; 0 for a letter of no keypad key.
std::uint8_t KeypadCharacter(char final) {
  if (final >= 'p' && final <= 'y') return static_cast<std::uint8_t>('0' + (final - 'p'));
  switch (final) {
    case 'n':
      return '.';
    case 'l':
      return ',';
    case 'm':
      return '-';
    case 'k':
      return '+';
    case 'j':
      return '*';
    case 'o':
      return '/';
    case 'X':
      return '=';
    case 'M':
      return KeyEnter;
    default:
      return 0;
  }
}

// Alt with an editing or function key, as a terminal sends it with an Esc before the key.
std::optional<KeyPress> WithAlt(const KeyPress& key) {
  if (key.Char != 0) return std::nullopt;
  for (std::size_t base = 0; base < kEditingScans.size(); ++base) {
    if (kEditingScans[base].Plain == key.Scan) {
      return WithModifiers(static_cast<BaseKey>(base), 0, kAlt);
    }
  }
  if (key.Scan >= ScanF1 && key.Scan <= ScanF10) {
    return WithModifiers(BaseKey::F1, key.Scan - ScanF1 + 1, kAlt);
  }
  return std::nullopt;
}

// A mouse report: the press of the first button (whatever Shift, Alt or Ctrl is held) and a
// step of the wheel count; releases, motion, every other button and a cell off the terminal
// do not.
std::optional<TerminalEvent::Kind> MouseKind(int button, bool press, int column, int row) {
  constexpr int kModifierBits = 4 | 8 | 16;
  constexpr int kMotion = 32;
  if (!press || (button & kMotion) != 0 || column < 1 || row < 1) return std::nullopt;
  switch (button & ~kModifierBits) {
    case 0:
      return TerminalEvent::Kind::Click;
    case 64:
      return TerminalEvent::Kind::WheelUp;
    case 65:
      return TerminalEvent::Kind::WheelDown;
    default:
      return std::nullopt;
  }
}

bool SingleByteLocale() {
  return MB_CUR_MAX == 1;
}

// Long enough for any key or report; past it a sequence is taken for noise and dropped.
constexpr std::size_t kLongestSequence = 64;
// More characters than any field takes: the rest of a longer paste goes.
constexpr std::uint32_t kLongestPaste = 4096;

}  // namespace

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

std::vector<DescribedKey> DescribedKeys() {
  std::vector<DescribedKey> keys;
  // The codes past KEY_MAX are the description's extended keys, "kUP5" and the like.
  constexpr int kLastExtended = KEY_MAX + 1024;
  for (int code = KEY_MIN; code <= kLastExtended; ++code) {
    std::optional<KeyPress> key;
    if (code < KEY_MAX) {
      key = DecodeCursesKey(true, static_cast<std::uint32_t>(code));
    } else if (const char* name = keyname(code); code > KEY_MAX && name != nullptr) {
      key = DecodeKeyName(name);
    }
    if (!key) continue;
    for (int i = 0;; ++i) {
      char* text = keybound(code, i);
      if (text == nullptr) break;
      if (text[0] == KeyEsc && text[1] != '\0') keys.push_back(DescribedKey{text, *key});
      std::free(text);
    }
  }
  return keys;
}

int EscapeDelayFrom(const char* text) {
  constexpr int kDefault = 25;
  constexpr int kLongest = 10000;
  if (text == nullptr || *text == '\0') return kDefault;
  int value = 0;
  for (const char* at = text; *at != '\0'; ++at) {
    if (*at < '0' || *at > '9' || at - text >= 5) return kDefault;
    value = value * 10 + (*at - '0');
  }
  return value <= kLongest ? value : kDefault;
}

DecoderTimes TimesFor(int escapeDelay) {
  DecoderTimes times;
  times.EscapeDelay = escapeDelay;
  times.SequenceGap = std::max(times.SequenceGap, escapeDelay);
  times.PasteGap = std::max(times.PasteGap, escapeDelay);
  return times;
}

KeyDecoder::KeyDecoder(std::vector<DescribedKey> described, DecoderTimes times)
    : described_(std::move(described)), times_(times) {}

void KeyDecoder::Reset() {
  Start(State::Ground);
  multibyte_ = {};
  inMultibyte_ = false;
  tailUntil_ = -1;
  inPaste_ = false;
  burstOpen_ = false;
}

void KeyDecoder::Start(State state) {
  state_ = state;
  sequence_.clear();
  swallowed_ = 0;
  alt_ = false;
  tail_ = false;
  afterC2_ = false;
  if (state == State::AltCharacter) multibyte_ = {};
}

const DescribedKey* KeyDecoder::Described(std::string_view text) const {
  for (const DescribedKey& key : described_) {
    if (key.Text == text) return &key;
  }
  return nullptr;
}

void KeyDecoder::Emit(const KeyPress& key, std::vector<TerminalEvent>& out) {
  // Nothing in a paste is a command.
  if (!inPaste_) out.push_back(TerminalEvent{TerminalEvent::Kind::Key, key, 0, 0});
}

void KeyDecoder::EmitPasted(std::uint8_t ch, std::uint32_t paste, std::vector<TerminalEvent>& out) {
  KeyPress key{ch, 0};
  key.Paste = paste;
  out.push_back(TerminalEvent{TerminalEvent::Kind::Key, key, 0, 0});
}

void KeyDecoder::Feed(std::string_view bytes, std::int64_t now, std::vector<TerminalEvent>& out) {
  // What waited too long ends before the new bytes are looked at.
  Idle(now, out);
  now_ = now;
  last_ = now;
  const std::size_t first = out.size();
  typed_.clear();
  for (const char c : bytes) Byte(static_cast<std::uint8_t>(c), out);
  MarkBursts(first, now, out);
}

std::int64_t KeyDecoder::Deadline() const {
  std::int64_t deadline = -1;
  if (state_ != State::Ground || inMultibyte_) {
    const bool escape = state_ == State::Escape || state_ == State::AltEscape;
    deadline = last_ + (escape ? times_.EscapeDelay : times_.SequenceGap);
  }
  if (inPaste_) {
    const std::int64_t pasteEnd = last_ + times_.PasteGap;
    deadline = deadline < 0 ? pasteEnd : std::min(deadline, pasteEnd);
  }
  return deadline;
}

void KeyDecoder::Idle(std::int64_t now, std::vector<TerminalEvent>& out) {
  const std::int64_t deadline = Deadline();
  if (deadline < 0 || now < deadline) return;
  now_ = now;
  if (state_ != State::Ground || inMultibyte_) {
    const bool escape = state_ == State::Escape || state_ == State::AltEscape;
    if (now >= last_ + (escape ? times_.EscapeDelay : times_.SequenceGap)) {
      switch (state_) {
        case State::Escape:
          // Nothing followed: the Esc key. The rest of a sequence whose Esc came alone over a
          // slow link may still follow, and goes whole.
          Emit(KeyPress{KeyEsc, 0}, out);
          tailUntil_ = last_ + times_.EscapeDelay + times_.SequenceGap;
          break;
        case State::Ss3:
          if (sequence_.size() == 2 && !tail_ && !alt_) Emit(Extended(AltScan('O')), out);
          break;
        case State::String:
          // What would start a terminal's string, with nothing after it, was Alt with the key.
          if (swallowed_ == 0) {
            if (const std::uint8_t scan = AltScan(introducer_); scan != 0) {
              Emit(Extended(scan), out);
            }
          }
          break;
        default:
          break;  // Alt with Esc or [, or a sequence cut short: dropped
      }
      Start(State::Ground);
      multibyte_ = {};
      inMultibyte_ = false;
    }
  }
  if (inPaste_ && now >= last_ + times_.PasteGap) inPaste_ = false;
}

void KeyDecoder::Byte(std::uint8_t byte, std::vector<TerminalEvent>& out) {
  switch (state_) {
    case State::Ground:
      Ground(byte, out);
      return;
    case State::Escape:
      Introduced(byte, out);
      return;
    case State::AltEscape:
      // Esc, Esc and a sequence is Alt with its key; Alt with anything else is no key. A
      // terminal's string is no key: the Esc before it was typed alone.
      if (byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X') {
        Emit(KeyPress{KeyEsc, 0}, out);
        sequence_ = "\033";
        state_ = State::Escape;
        Introduced(byte, out);
      } else if (byte == '[' || byte == 'O') {
        sequence_ = std::string("\033") + static_cast<char>(byte);
        alt_ = true;
        state_ = byte == '[' ? State::Csi : State::Ss3;
      } else if (byte != KeyEsc) {
        Start(byte >= 0x80 ? State::AltCharacter : State::Ground);
        if (byte >= 0x80) Byte(byte, out);
      }
      return;
    case State::Csi:
    case State::Ss3:
      if (state_ == State::Csi && sequence_.size() == 2 && swallowed_ == 0) {
        if (byte == 'M') {
          sequence_ += 'M';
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
        // A description's string may end in a byte no other terminal ends one with (rxvt's
        // Shift+Home, Esc [ 7 $).
        if (const DescribedKey* key = swallowed_ == 0 ? Described(sequence_) : nullptr) {
          const bool drop = tail_;
          Start(State::Ground);
          if (!drop) Emit(key->Key, out);
        }
        return;
      }
      if (byte >= 0x40 && byte <= 0x7E) {
        sequence_ += static_cast<char>(byte);
        Complete(out);
        return;
      }
      // Anything else breaks the sequence off, and counts on its own.
      Start(State::Ground);
      Byte(byte, out);
      return;
    case State::LinuxFunction: {
      const bool drop = tail_;
      Start(State::Ground);
      if (byte >= 'A' && byte <= 'E') {
        if (!drop) {
          if (auto key = WithModifiers(BaseKey::F1, byte - 'A' + 1, 0)) Emit(*key, out);
        }
        return;
      }
      if (byte >= 0x20 && byte < 0x7F) return;
      Byte(byte, out);
      return;
    }
    case State::X10Mouse:
      // Button, column and row, one byte each, none of them a control character.
      if (byte < 0x20) {
        Start(State::Ground);
        Byte(byte, out);
        return;
      }
      sequence_ += static_cast<char>(byte);
      if (sequence_.size() == 6) {
        const auto at = [this](std::size_t i) {
          return static_cast<std::uint8_t>(sequence_[i]) - 32;
        };
        const int button = at(3);
        const bool drop = tail_ || inPaste_;
        if (alt_) Emit(KeyPress{KeyEsc, 0}, out);
        const int column = at(4);
        const int row = at(5);
        const std::optional<TerminalEvent::Kind> kind =
            MouseKind(button, (button & 3) != 3, column, row);
        Start(State::Ground);
        if (kind && !drop) out.push_back(TerminalEvent{*kind, {}, column, row});
      }
      return;
    case State::String:
      // Ended by BEL or ST, cancelled by CAN or SUB; another control key breaks it off.
      if (afterC2_) {
        afterC2_ = false;
        if (byte == 0x9C) {
          Start(State::Ground);
          return;
        }
      }
      if (byte == 7 || byte == 0x18 || byte == 0x1A || (byte == 0x9C && SingleByteLocale())) {
        Start(State::Ground);
        return;
      }
      if (byte == KeyEsc) {
        state_ = State::StringEscape;
        return;
      }
      if (byte < 0x20) {
        Start(State::Ground);
        Byte(byte, out);
        return;
      }
      afterC2_ = byte == 0xC2 && !SingleByteLocale();
      swallowed_ = 1;
      return;
    case State::StringEscape:
      Start(State::Ground);
      if (byte == '\\') return;
      // An Esc that is no string terminator starts something new.
      sequence_ = "\033";
      state_ = State::Escape;
      Byte(byte, out);
      return;
    case State::AltCharacter: {
      // Alt with a character of the locale: the whole character goes with the chord.
      const char c = static_cast<char>(byte);
      wchar_t wide = 0;
      if (std::mbrtowc(&wide, &c, 1, &multibyte_) == static_cast<std::size_t>(-2)) return;
      multibyte_ = {};
      Start(State::Ground);
      return;
    }
  }
}

void KeyDecoder::Ground(std::uint8_t byte, std::vector<TerminalEvent>& out) {
  if (inMultibyte_ || byte >= 0x80) {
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
      if (wasInMultibyte) {
        // A character cut short goes alone; the byte that cut it starts afresh.
        Ground(byte, out);
      } else if (byte < 0xA0 && SingleByteLocale()) {
        // A C1 control of an 8-bit terminal.
        sequence_ = "\033";
        state_ = State::Escape;
        Introduced(static_cast<std::uint8_t>(byte - 0x40), out);
      }
      return;
    }
    const auto ch = static_cast<char32_t>(wide);
    if (ch >= 0x80 && ch < 0xA0) {
      // A C1 control, also where UTF-8 carries it: its 7-bit form, Esc and a byte at once.
      tailUntil_ = -1;
      sequence_ = "\033";
      state_ = State::Escape;
      Introduced(static_cast<std::uint8_t>(ch - 0x40), out);
      return;
    }
    tailUntil_ = -1;
    Character(ch, out);
    return;
  }
  const bool inTail = tailUntil_ >= 0 && now_ <= tailUntil_;
  tailUntil_ = -1;
  if (byte == KeyEsc) {
    sequence_ = "\033";
    state_ = State::Escape;
    return;
  }
  if (inTail && (byte == '[' || byte == 'O')) {
    sequence_ = std::string("\033") + static_cast<char>(byte);
    tail_ = true;
    state_ = byte == '[' ? State::Csi : State::Ss3;
    return;
  }
  if (byte < 0x20 || byte == 0x7F) {
    Control(byte, out);
    return;
  }
  Character(byte, out);
}

// The byte after an Esc (or the 7-bit form of a C1 control).
void KeyDecoder::Introduced(std::uint8_t byte, std::vector<TerminalEvent>& out) {
  switch (byte) {
    case '[':
    case 'O':
      sequence_ += static_cast<char>(byte);
      state_ = byte == '[' ? State::Csi : State::Ss3;
      return;
    case ']':
    case 'P':
    case '_':
    case '^':
    case 'X':
      state_ = State::String;
      introducer_ = byte;
      swallowed_ = 0;
      return;
    case KeyEsc:
      state_ = State::AltEscape;
      return;
    default:
      break;
  }
  const char pair[] = {static_cast<char>(KeyEsc), static_cast<char>(byte)};
  const DescribedKey* described = Described(std::string_view(pair, 2));
  Start(State::Ground);
  if (described != nullptr) {
    Emit(described->Key, out);  // the Linux console's Shift+Tab, Esc Tab
  } else if (byte >= 0x20 && byte < 0x7F) {
    if (const std::uint8_t scan = AltScan(byte); scan != 0) Emit(Extended(scan), out);
  } else if (byte >= 0x80) {
    Start(State::AltCharacter);
    Byte(byte, out);
  }
  // Alt with a control key (Alt+Enter, Alt+Tab, Ctrl+Alt+D) has no code: the chord goes whole.
}

void KeyDecoder::Control(std::uint8_t byte, std::vector<TerminalEvent>& out) {
  if (auto key = DecodeCursesKey(false, byte)) Emit(*key, out);
}

void KeyDecoder::Character(char32_t ch, std::vector<TerminalEvent>& out) {
  if (inPaste_) {
    const int code = ch < 0x80 ? static_cast<int>(ch) : UnicodeToCp437(ch);
    if (code >= 0x20 && code != 0x7F && ++pasteLength_ <= kLongestPaste) {
      EmitPasted(static_cast<std::uint8_t>(code), paste_, out);
    }
    return;
  }
  if (auto key = DecodeCursesKey(false, static_cast<std::uint32_t>(ch))) {
    out.push_back(TerminalEvent{TerminalEvent::Kind::Key, *key, 0, 0});
    typed_.push_back(out.size() - 1);
  }
}

void KeyDecoder::Complete(std::vector<TerminalEvent>& out) {
  const std::string sequence = std::move(sequence_);
  const bool ss3 = state_ == State::Ss3;
  const bool drop = swallowed_ != 0 || tail_;
  const bool alt = alt_;
  Start(State::Ground);
  if (drop) return;
  const char final = sequence.back();
  const std::string_view params(sequence.data() + 2, sequence.size() - 3);
  // A report of the terminal (its answer, the mouse, a paste's markers) right behind an Esc
  // makes no chord with it: the Esc was typed alone, as the terminal wrote its report.
  const auto reported = [&] {
    if (alt) Emit(KeyPress{KeyEsc, 0}, out);
  };
  if (ss3) {
    const std::uint8_t ch = KeypadCharacter(final);
    if (ch != 0 &&
        std::all_of(params.begin(), params.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      if (!alt) Emit(KeyPress{ch, 0}, out);
      return;
    }
  } else {
    if (final == '~' && params == "200") {
      reported();
      inPaste_ = true;
      if (++paste_ == 0) paste_ = 1;
      pasteLength_ = 0;
      return;
    }
    if (final == '~' && params == "201") {
      reported();
      inPaste_ = false;
      return;
    }
    if (final == 'n' && (params == "0" || params == "3")) {
      reported();
      out.push_back(TerminalEvent{TerminalEvent::Kind::Ready, {}, 0, 0});
      return;
    }
    if ((final == 'M' || final == 'm') && !params.empty() && params[0] == '<') {
      reported();
      const std::vector<int> numbers = Parameters(params.substr(1));
      if (numbers.size() != 3 || inPaste_) return;
      if (auto kind = MouseKind(numbers[0], final == 'M', numbers[1], numbers[2])) {
        out.push_back(TerminalEvent{*kind, {}, numbers[1], numbers[2]});
      }
      return;
    }
  }
  std::optional<KeyPress> key;
  if (const DescribedKey* described = Described(sequence)) {
    key = described->Key;
  } else {
    key = DecodeSequence(ss3, params, final);
  }
  if (key && alt) key = WithAlt(*key);
  if (key) Emit(*key, out);
}

// Three or more characters in one read came faster than anyone types: a paste, which the
// terminal did not mark. So do the characters of the next read that follow at once.
void KeyDecoder::MarkBursts(std::size_t first, std::int64_t now, std::vector<TerminalEvent>& out) {
  const bool continues = burstOpen_ && now - burstLast_ <= times_.BurstGap;
  burstOpen_ = false;
  std::vector<bool> excess(out.size() - first, false);
  bool anyExcess = false;
  for (std::size_t i = 0; i < typed_.size();) {
    std::size_t j = i + 1;
    while (j < typed_.size() && typed_[j] == typed_[j - 1] + 1) ++j;
    const bool atStart = continues && typed_[i] == first;
    if (j - i >= 3 || atStart) {
      if (!atStart) {
        if (++paste_ == 0) paste_ = 1;
        pasteLength_ = 0;
      }
      for (std::size_t k = i; k < j; ++k) {
        out[typed_[k]].Key.Paste = paste_;
        if (++pasteLength_ > kLongestPaste) excess[typed_[k] - first] = anyExcess = true;
      }
      if (typed_[j - 1] + 1 == out.size()) {
        burstOpen_ = true;
        burstLast_ = now;
      }
    }
    i = j;
  }
  if (anyExcess) {
    std::size_t kept = first;
    for (std::size_t at = first; at < out.size(); ++at) {
      if (!excess[at - first]) out[kept++] = out[at];
    }
    out.resize(kept);
  }
}

}  // namespace veloran
