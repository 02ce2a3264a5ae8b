// Keys as the terminal sends them, into the DOS convention: pure tables and a small decoder,
// testable without a terminal.
#pragma once

#include <cstdint>
#include <cwchar>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace veloran {

// A key as curses delivers it: a curses key code (KEY_F(1), KEY_UP, ...) when isKeyCode,
// else a character of the locale. Returns nothing for keys the game has no code for.
std::optional<KeyPress> DecodeCursesKey(bool isKeyCode, std::uint32_t code);

// A key that curses knows only by the terminal description's name of it, past KEY_MAX:
// "kUP5" (Ctrl+Up), "kDC3" (Alt+Del) and the like. Nothing for names the game has no code for.
std::optional<KeyPress> DecodeKeyName(std::string_view name);

// Sequences that terminals send for F1..F12 and the editing keys, taught to curses where the
// terminal's description lacks them: the text and the curses key code it stands for.
struct ExtraSequence {
  const char* Text;
  int Code;
};
std::span<const ExtraSequence> ExtraKeySequences();

// What curses has left undecoded, put together: a character of the locale from its bytes, and
// an escape sequence that curses did not match, recognised whole (CSI, SS3, a terminal's
// string reply, an X10 mouse report, Alt with a key) and mapped to its key or dropped. A byte
// that fits nothing is dropped alone. An Esc that nothing followed is the Esc key.
class KeyDecoder {
 public:
  // One result of wgetch: a byte 0..255 or a curses key code (name is the description's name
  // of a code past KEY_MAX). Keys completed by it are appended to out.
  void Feed(int code, std::string_view name, std::vector<KeyPress>& out);
  // Nothing more has come for now (curses has waited out its escape delay): a lone Esc is the
  // Esc key, a character cut short is dropped. A sequence already under way waits for the rest.
  void Idle(std::vector<KeyPress>& out);

 private:
  enum class State { Ground, Escape, Csi, Ss3, LinuxFunction, X10Mouse, String, StringEscape };
  void FeedByte(std::uint8_t byte, std::vector<KeyPress>& out);
  void Reset();
  State state_ = State::Ground;
  std::string sequence_;  // parameter and intermediate bytes of a CSI or SS3 under way
  std::size_t swallowed_ = 0;
  std::uint8_t introducer_ = 0;  // the byte after Esc that started a string
  std::mbstate_t multibyte_{};
  bool inMultibyte_ = false;
};

}  // namespace veloran
