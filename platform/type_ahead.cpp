#include "platform/type_ahead.h"

namespace veloran {

namespace {

constexpr std::size_t kTypeAheadWhilePausing = 4;
constexpr std::size_t kTypeAhead = 64;

}  // namespace

void TypeAhead::Add(KeyPress key, bool pausing) {
  keys_.push_back(key);
  Trim(pausing);
}

void TypeAhead::Trim(bool pausing) {
  const std::size_t room = pausing ? kTypeAheadWhilePausing : kTypeAhead;
  while (keys_.size() > room) keys_.pop_front();
}

KeyPress TypeAhead::Take() {
  const KeyPress key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace veloran
