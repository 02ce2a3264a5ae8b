// What the terminal sends, into the DOS convention: the keys, the mouse's presses, the text of a
// paste and the terminal's answer to a status request, decoded from its bytes. No terminal is
// needed: the decoder's only clock is the time each read came, given to it.
#pragma once

#include <cstdint>
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace veloran {

// A key as curses names it: a curses key code (KEY_F(1), KEY_UP, ...) when isKeyCode, else a
// character of the locale. Returns nothing for keys the game has no code for.
std::optional<KeyPress> DecodeCursesKey(bool isKeyCode, std::uint32_t code);

// A key that curses knows only by the terminal description's name of it, past KEY_MAX:
// "kUP5" (Ctrl+Up), "kDC3" (Alt+Del) and the like. Nothing for names the game has no code for.
std::optional<KeyPress> DecodeKeyName(std::string_view name);

// A key string of the terminal's description and the key it stands for.
struct DescribedKey {
  std::string Text;
  KeyPress Key;
};
// Every string the current curses screen's description binds to a key that the game has a
// code for and that starts with Esc (its keypad must be on, which makes curses read them).
std::vector<DescribedKey> DescribedKeys();

// One thing the terminal sent.
struct TerminalEvent {
  enum class Kind : std::uint8_t { Key, Click, WheelUp, WheelDown, Ready };
  Kind What = Kind::Key;
  KeyPress Key;    // a key; a character of a paste has its Paste set
  int Column = 0;  // the mouse's cell on the terminal, 1-based
  int Row = 0;
};

// How long the decoder waits, in milliseconds.
struct DecoderTimes {
  int EscapeDelay = 25;   // after an Esc, for a byte that makes it part of a sequence or a chord
  int SequenceGap = 100;  // between the bytes of a sequence under way (a slow link splits them)
  int PasteGap = 1000;    // inside a paste whose end marker has not come
  int BurstGap = 5;       // between the characters of a burst: faster than anyone types
};
// The escape delay that the text of ESCDELAY asks for: a whole number of milliseconds up to
// 10000; the default 25 for anything else, or none.
int EscapeDelayFrom(const char* text);
// The times for that escape delay: a sequence under way may pause at least as long.
DecoderTimes TimesFor(int escapeDelay);

// The bytes of the terminal, one read at a time:
// - keys of the DOS convention from every common encoding (VT, xterm with modifiers, the Linux
//   console, rxvt), the terminal description's own strings first; the numeric keypad's
//   application keys as the characters on them;
// - Esc followed at once by a key is Alt with it (the DOS Alt code of a letter or digit, of the
//   editing and function keys; any other chord is dropped whole); an Esc that nothing follows
//   within the escape delay is the Esc key;
// - a paste (between the bracketed-paste markers, or a burst of three or more characters in
//   one read, faster than anyone types) comes as its characters alone, each with the number of
//   its paste; its control keys and sequences are dropped;
// - a mouse report as the press of the first button or a step of the wheel, anything else of
//   the mouse dropped; the terminal's strings (OSC, DCS, APC, PM, SOS) dropped up to their
//   terminator however long; C1 controls, also in UTF-8, as their 7-bit forms;
// - a sequence cut short (its next byte later than the sequence gap) dropped whole, what
//   follows counting on its own.
class KeyDecoder {
 public:
  explicit KeyDecoder(std::vector<DescribedKey> described = {}, DecoderTimes times = {});

  // The bytes of one read, which came at `now` (milliseconds on a steady clock).
  void Feed(std::string_view bytes, std::int64_t now, std::vector<TerminalEvent>& out);
  // Nothing more came until `now`: ends what has waited its time.
  void Idle(std::int64_t now, std::vector<TerminalEvent>& out);
  // When Idle has something to end, or -1 when nothing waits.
  std::int64_t Deadline() const;
  // Forgets whatever is under way (the input was thrown away).
  void Reset();

 private:
  enum class State {
    Ground,
    Escape,
    AltEscape,
    Csi,
    Ss3,
    LinuxFunction,
    X10Mouse,
    String,
    StringEscape,
    AltCharacter,
  };
  void Byte(std::uint8_t byte, std::vector<TerminalEvent>& out);
  void Ground(std::uint8_t byte, std::vector<TerminalEvent>& out);
  void Introduced(std::uint8_t byte, std::vector<TerminalEvent>& out);
  void Character(char32_t ch, std::vector<TerminalEvent>& out);
  void Control(std::uint8_t byte, std::vector<TerminalEvent>& out);
  void Complete(std::vector<TerminalEvent>& out);
  void Emit(const KeyPress& key, std::vector<TerminalEvent>& out);
  void EmitPasted(std::uint8_t ch, std::uint32_t paste, std::vector<TerminalEvent>& out);
  void MarkBursts(std::size_t first, std::int64_t now, std::vector<TerminalEvent>& out);
  const DescribedKey* Described(std::string_view text) const;
  void Start(State state);

  std::vector<DescribedKey> described_;
  DecoderTimes times_;
  State state_ = State::Ground;
  std::string sequence_;  // the sequence under way, from its Esc, in 7-bit form
  std::size_t swallowed_ = 0;
  bool alt_ = false;   // an Esc came before the sequence: Alt with the key
  bool tail_ = false;  // the rest of a sequence whose Esc was already taken as the key
  std::uint8_t introducer_ = 0;
  bool afterC2_ = false;  // in a string, the first byte of a UTF-8 C1 control
  std::mbstate_t multibyte_{};
  bool inMultibyte_ = false;
  std::int64_t now_ = 0;
  std::int64_t last_ = 0;           // when the last byte came
  std::int64_t tailUntil_ = -1;     // until when a sequence may still follow a taken Esc
  bool inPaste_ = false;            // between the bracketed-paste markers
  std::uint32_t paste_ = 0;         // the number of the current or last paste
  std::uint32_t pasteLength_ = 0;   // characters of it so far
  std::vector<std::size_t> typed_;  // this read's characters typed outside a sequence
  bool burstOpen_ = false;          // the last read ended in a burst
  std::int64_t burstLast_ = 0;
};

}  // namespace veloran
