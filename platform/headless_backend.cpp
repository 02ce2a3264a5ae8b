/*
 * Feeds scripted keys to the program through one first-in, first-out queue and logs presents,
 * sounds, pauses and drains in call order, so a test can compare the sequence.
 */
#include "platform/headless_backend.h"

namespace veloran {

void HeadlessBackend::TypeText(std::string_view text) {
  // The cast keeps bytes above 127 intact where char is signed: -23 becomes 233.
  for (char c : text) Type(static_cast<std::uint8_t>(c));
}

void HeadlessBackend::Type(std::uint8_t ch) {
  keys_.push_back(KeyPress{ch, 0});
}

void HeadlessBackend::Paste(std::string_view text) {
  // Numbers start at 1, and an empty text still uses one up.
  ++pastes_;
  for (char c : text) {
    KeyPress key{static_cast<std::uint8_t>(c), 0};
    key.Paste = pastes_;
    keys_.push_back(key);
  }
}

void HeadlessBackend::TypeExtended(std::uint8_t scan) {
  keys_.push_back(KeyPress{0, scan});
}

void HeadlessBackend::Present(const ScreenMemory&, const CursorView& cursor) {
  cursor_ = cursor;
  events_.push_back({BackendEvent::Present});
  // Runs last, so the callback already finds this present's cursor and event.
  if (OnPresent) OnPresent();
}

KeyPress HeadlessBackend::ReadKey() {
  // Comes before the empty check, so the callback can still queue the key about to be read.
  if (OnReadKey) OnReadKey();
  if (keys_.empty()) throw KeysExhausted();
  const KeyPress key = keys_.front();
  keys_.pop_front();
  return key;
}

void HeadlessBackend::DrainInput() {
  keys_.clear();
  events_.push_back({BackendEvent::Drain});
}

void HeadlessBackend::DropPaste(std::uint32_t paste) {
  // Keys typed between or after the pasted ones stay, in order; unlike a drain, this logs no
  // event.
  std::erase_if(keys_, [paste](const KeyPress& key) { return key.Paste == paste; });
}

void HeadlessBackend::Bell() {
  events_.push_back({BackendEvent::Bell});
}
void HeadlessBackend::ToneOn(int hertz) {
  events_.push_back({BackendEvent::ToneOn, hertz});
}
void HeadlessBackend::ToneOff() {
  events_.push_back({BackendEvent::ToneOff});
}
void HeadlessBackend::Sleep(int milliseconds) {
  events_.push_back({BackendEvent::Sleep, milliseconds});
}

}  // namespace veloran
