// Keys taken from the terminal and not read by the game yet, kept in the order they came.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/backend.h"

namespace veloran {

class TypeAhead {
 public:
  // More keys typed ahead than anyone types: beyond it the oldest goes. The characters of a
  // paste do not count, nor go (the paste has its own bound).
  static constexpr std::size_t kRoom = 256;

  void Add(KeyPress key);
  bool Empty() const { return keys_.empty(); }
  KeyPress Take();
  void Clear();

  // Ctrl+C breaks in at once: whatever was typed before it goes.
  void BreakIn(KeyPress key);

  // The game pauses after `refused`, the key it read last: only a refusal does (a warble, a
  // message). Every key typed meanwhile is read after the pause, in order, but the same key
  // again right behind it, as a held key or a flood repeats it, would only be refused again:
  // such repeats go, those waiting now and those that come, until another key comes. Until
  // the next Take, further pauses belong to the same refusal.
  void Pause(KeyPress refused);

  // The rest of the paste numbered `paste` goes: what waits and what is still to come.
  void DropPaste(std::uint32_t paste);

 private:
  bool IsRepeat(const KeyPress& key) const;

  std::deque<KeyPress> keys_;
  std::size_t typed_ = 0;  // of them, keys typed rather than pasted
  bool paused_ = false;    // since the last Take
  bool repeatsGo_ = false;
  KeyPress refused_;
  std::uint32_t droppedPaste_ = 0;
};

}  // namespace veloran
