// Raw terminal bytes through the terminal backend's own key reading: curses' keypad on a real
// curses screen (its input a pipe), then the decoder of what curses leaves. The first byte
// picks the terminal type. After the fuzzer's bytes come Ctrl+A and a Z: whatever the bytes were,
// the reading must have found its feet again and give those two keys last, and every key must
// be well formed (a character, or 0 and a scan code).

#include <curses.h>
#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/key_decoding.h"
#include "platform/terminal_input.h"

namespace veloran {
namespace {

struct Terminal {
  SCREEN* Screen = nullptr;
  int Write = -1;
};

Terminal Open(const char* type) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  FILE* in = fdopen(fds[0], "r");
  FILE* out = std::fopen("/dev/null", "w");
  Terminal terminal{newterm(type, out, in), fds[1]};
  if (terminal.Screen == nullptr) std::abort();
  set_term(terminal.Screen);
  raw();
  noecho();
  CursesKeyInput::Prepare();
  set_escdelay(1);  // the bytes are all there before the reading starts
  return terminal;
}

void CheckKeys(const std::vector<KeyPress>& keys, const char* where) {
  for (const KeyPress& key : keys) {
    if ((key.Char == 0) == (key.Scan == 0)) {
      std::fprintf(stderr, "%s: a key with character %d and scan code %d\n", where, key.Char,
                   key.Scan);
      std::abort();
    }
  }
  if (keys.size() < 2 || keys[keys.size() - 2].Char != 0x01 || keys.back().Char != 'Z') {
    std::fprintf(stderr, "%s: Ctrl+A and Z did not come out last\n", where);
    std::abort();
  }
}

}  // namespace
}  // namespace veloran

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veloran;
  static const bool localeSet = std::setlocale(LC_ALL, "C.UTF-8") != nullptr;
  static Terminal terminals[] = {Open("xterm-256color"), Open("screen"), Open("linux")};
  (void)localeSet;
  if (size == 0 || size > 4096) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  bytes += "\x01Z";

  // The decoder alone, one byte at a time.
  KeyDecoder decoder;
  std::vector<KeyPress> keys;
  for (const char c : bytes) decoder.Feed(static_cast<unsigned char>(c), "", keys);
  decoder.Idle(keys);
  CheckKeys(keys, "decoder");

  // Through curses.
  const Terminal& terminal = terminals[data[0] % 3];
  set_term(terminal.Screen);
  if (write(terminal.Write, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::abort();
  }
  CursesKeyInput input;
  keys.clear();
  while (input.Next(keys) != CursesKeyInput::Got::Nothing) {
  }
  CheckKeys(keys, "curses");
  return 0;
}
