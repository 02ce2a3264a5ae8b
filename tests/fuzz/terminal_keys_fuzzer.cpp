// Raw terminal bytes through the terminal backend's key decoder, with the key strings of a real
// terminal description. The first byte picks the terminal type and how the bytes fall into
// reads, and how far apart in time. After the fuzzer's bytes, and time enough for every wait,
// come Ctrl+A and a Z in a read of their own: whatever the bytes were, the decoding must have
// found its feet again and give those two keys last, typed rather than pasted; every key must
// be well formed (a character, or 0 and a scan code) and every mouse report on a real cell.

#include <curses.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/key_decoding.h"
#include "tests/support/described_keys.h"

namespace veloran {
namespace {

// The description's key strings; every one of these types is installed with the test packages.
std::vector<DescribedKey> KeysOf(const char* type) {
  std::vector<DescribedKey> keys = DescribedKeysOf(type);
  if (keys.empty()) std::abort();
  return keys;
}

[[noreturn]] void Fail(const char* what, int first, int second) {
  std::fprintf(stderr, "%s (%d, %d)\n", what, first, second);
  std::abort();
}

void Check(const std::vector<TerminalEvent>& events) {
  for (const TerminalEvent& event : events) {
    if (event.What == TerminalEvent::Kind::Key) {
      const KeyPress key = event.Key;
      if ((key.Char == 0) == (key.Scan == 0))
        Fail("a key with both or neither", key.Char, key.Scan);
      if (key.Paste != 0 && (key.Char < 0x20 || key.Char == 0x7F)) {
        Fail("a control key in a paste", key.Char, key.Scan);
      }
    } else if (event.What != TerminalEvent::Kind::Ready && (event.Column < 1 || event.Row < 1)) {
      Fail("a mouse report off the terminal", event.Column, event.Row);
    }
  }
  const std::size_t n = events.size();
  if (n < 2 || events[n - 2].What != TerminalEvent::Kind::Key || events[n - 2].Key.Char != 0x01 ||
      events[n - 1].What != TerminalEvent::Kind::Key || events[n - 1].Key.Char != 'Z' ||
      events[n - 2].Key.Paste != 0 || events[n - 1].Key.Paste != 0) {
    Fail("Ctrl+A and Z did not come out last, typed", static_cast<int>(n), 0);
  }
}

}  // namespace
}  // namespace veloran

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veloran;
  static const bool localeSet = std::setlocale(LC_ALL, "C.UTF-8") != nullptr;
  static const std::vector<DescribedKey> terminals[] = {KeysOf("xterm-256color"), KeysOf("screen"),
                                                        KeysOf("linux"), KeysOf("putty")};
  (void)localeSet;
  if (size == 0 || size > 4096) return 0;
  const std::uint8_t shape = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  KeyDecoder decoder(terminals[shape % 4]);
  std::vector<TerminalEvent> events;
  // Reads of 1 to 16 bytes; from every fourth on, a gap longer than the escape delay, and
  // every eighth one longer than a sequence may pause.
  const std::size_t readSize = 1 + (shape >> 2) % 16;
  std::int64_t now = 0;
  std::size_t reads = 0;
  for (std::size_t at = 0; at < bytes.size(); at += readSize) {
    ++reads;
    now += (shape & 0x40) == 0 ? 1 : (reads % 8 == 0 ? 150 : (reads % 4 == 0 ? 40 : 2));
    decoder.Feed(bytes.substr(at, readSize), now, events);
    if (decoder.Deadline() >= 0 && decoder.Deadline() <= now) decoder.Idle(now, events);
  }
  now += 10'000;
  decoder.Idle(now, events);
  decoder.Feed("\x01Z", now, events);
  now += 10'000;
  decoder.Idle(now, events);
  Check(events);
  return 0;
}
