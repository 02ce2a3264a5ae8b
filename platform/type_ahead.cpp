/*
 * Queues typed and pasted keys in one deque, in order, counting only the typed ones against the
 * bound. Pause arms a filter on repeats of the refused key, which Add then applies to the keys
 * that follow.
 */
#include "platform/type_ahead.h"

#include <algorithm>

#include "platform/keys.h"

namespace veloran {

void TypeAhead::Add(KeyPress key) {
  if (key.Paste != 0) {
    if (key.Paste == droppedPaste_) return;
    keys_.push_back(key);
    return;
  }
  if (repeatsGo_ && IsRepeat(key)) return;
  repeatsGo_ = false;
  keys_.push_back(key);
  // The 257th typed key pushes out the oldest typed one; pasted characters queued ahead of it stay
  // where they are.
  if (++typed_ > kRoom) {
    const auto oldest =
        std::find_if(keys_.begin(), keys_.end(), [](const KeyPress& k) { return k.Paste == 0; });
    keys_.erase(oldest);
    --typed_;
  }
}

KeyPress TypeAhead::Take() {
  const KeyPress key = keys_.front();
  keys_.pop_front();
  if (key.Paste == 0) --typed_;
  paused_ = false;
  repeatsGo_ = false;
  return key;
}

void TypeAhead::Clear() {
  keys_.clear();
  typed_ = 0;
  repeatsGo_ = false;
}

void TypeAhead::BreakIn(KeyPress key) {
  Clear();
  Add(key);
}

void TypeAhead::Pause(KeyPress refused) {
  if (paused_) return;
  paused_ = true;
  refused_ = refused;
  // A mouse report does not arm the filter: IsRepeat compares no cell, so clicks at different
  // places would pass for repeats.
  repeatsGo_ = refused.Paste == 0 && !(refused.Char == 0 && IsMouseScan(refused.Scan));
  while (repeatsGo_ && !keys_.empty() && IsRepeat(keys_.front())) {
    keys_.pop_front();
    --typed_;
  }
  // The first other key waiting ends the repeats.
  if (!keys_.empty()) repeatsGo_ = false;
}

void TypeAhead::DropPaste(std::uint32_t paste) {
  if (paste == 0) return;
  droppedPaste_ = paste;
  std::erase_if(keys_, [paste](const KeyPress& k) { return k.Paste == paste; });
}

bool TypeAhead::IsRepeat(const KeyPress& key) const {
  return key.Paste == 0 && key.Char == refused_.Char && key.Scan == refused_.Scan;
}

}  // namespace veloran
