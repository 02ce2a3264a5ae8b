// A backend without a terminal: keys come from a script, sounds, pauses and presents are
// logged, and nothing sleeps. Tests play real screens, even whole games, through it.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace veloran {

// Thrown by ReadKey when the script has no key left.
class KeysExhausted : public std::runtime_error {
 public:
  KeysExhausted() : std::runtime_error("the key script ran out") {}
};

struct BackendEvent {
  enum Kind { Present, Bell, ToneOn, ToneOff, Sleep, Drain } What;
  int Value = 0;  // hertz for ToneOn, milliseconds for Sleep
  friend bool operator==(const BackendEvent&, const BackendEvent&) = default;
};

class HeadlessBackend : public Backend {
 public:
  // Every byte is one plain key.
  void TypeText(std::string_view text);
  void Type(std::uint8_t ch);
  void TypeExtended(std::uint8_t scan);
  // Text pasted into the terminal, each byte a character of one paste.
  void Paste(std::string_view text);
  // Each key as the keyboard delivers it: a character, or 0 and a scan code.
  void Type(const std::vector<KeyPress>& keys) {
    keys_.insert(keys_.end(), keys.begin(), keys.end());
  }
  std::size_t PendingKeys() const { return keys_.size(); }

  const std::vector<BackendEvent>& Events() const { return events_; }
  void ClearEvents() { events_.clear(); }
  void SetClock(int hours, int minutes, int seconds, int hundredths) {
    now_ = static_cast<std::uint32_t>(((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths);
  }
  // Called at every present and before every key read: lets a test look at each screen a
  // player sees and at the screen that reads each key.
  std::function<void()> OnPresent;
  std::function<void()> OnReadKey;

  void Present(const ScreenMemory& screen, const CursorView& cursor) override;
  KeyPress ReadKey() override;
  void DrainInput() override;
  void DropPaste(std::uint32_t paste) override;
  void Bell() override;
  void ToneOn(int hertz) override;
  void ToneOff() override;
  void Sleep(int milliseconds) override;
  std::uint32_t Now() override { return now_; }

  const CursorView& LastCursor() const { return cursor_; }

 private:
  std::deque<KeyPress> keys_;
  std::vector<BackendEvent> events_;
  std::uint32_t now_ = 0;
  std::uint32_t pastes_ = 0;
  CursorView cursor_;
};

}  // namespace veloran
