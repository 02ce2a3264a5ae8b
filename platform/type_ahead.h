// Keys taken from the terminal and not read by the game yet.
#pragma once

#include <cstddef>
#include <deque>

#include "platform/backend.h"

namespace veloran {

class TypeAhead {
 public:
  // While the game pauses (a refused key's warble, a message's pause) the newest few keys stay
  // typed ahead, the rest go without a sound, so that no backlog builds up that the player
  // would wait for.
  void Add(KeyPress key, bool pausing);
  // Drops the oldest keys beyond what may wait now.
  void Trim(bool pausing);
  // Ctrl+C breaks in at once: whatever was typed before it goes.
  void BreakIn(KeyPress key) { keys_.assign(1, key); }
  bool Empty() const { return keys_.empty(); }
  KeyPress Take();
  void Clear() { keys_.clear(); }

 private:
  std::deque<KeyPress> keys_;
};

}  // namespace veloran
