#include "platform/terminal_input.h"

#include <curses.h>
#include <poll.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "platform/terminal_description.h"

namespace veloran {

namespace {

// A pad, which curses never draws when it is asked for anything: the terminal's cells stay the
// painter's alone. Its keypad makes curses send the description's keypad mode and read the
// description's key strings.
void* KeypadWindow() {
  WINDOW* pad = newpad(1, 1);
  keypad(pad, TRUE);
  return pad;
}

}  // namespace

std::int64_t SteadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TerminalInput::TerminalInput() : window_(KeypadWindow()) {
  decoder_ = KeyDecoder(DescribedKeys(), TimesFor(EscapeDelayFrom(std::getenv("ESCDELAY"))));
}

TerminalInput::~TerminalInput() {
  delwin(static_cast<WINDOW*>(window_));
}

bool TerminalInput::Take(std::vector<TerminalEvent>& out) {
  // Read only what poll says is there: standard input stays blocking, as the shell left it.
  for (;;) {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&fd, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    if ((fd.revents & POLLIN) == 0) return false;  // hung up or failed
    char bytes[4096];
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(n)), SteadyMilliseconds(), out);
  }
  decoder_.Idle(SteadyMilliseconds(), out);
  return true;
}

int TerminalInput::TimeToDeadline() const {
  const std::int64_t deadline = decoder_.Deadline();
  if (deadline < 0) return -1;
  const std::int64_t left = deadline - SteadyMilliseconds();
  return left <= 0 ? 0 : static_cast<int>(left);
}

void TerminalInput::Drop() {
  tcflush(STDIN_FILENO, TCIFLUSH);
  decoder_.Reset();
}

void TerminalInput::Reports(std::string& on, std::string& off) {
  on.clear();
  off.clear();
  if (TerminalCapability("kmous") != nullptr) {
    const char* mode = TerminalCapability("XM");
    on = mode != nullptr ? WithPadding(tiparm(mode, 1)) : "\033[?1000h";
    off = mode != nullptr ? WithPadding(tiparm(mode, 0)) : "\033[?1000l";
  }
  // A paste comes marked, so that its text is never taken for commands.
  on += WithPadding(TerminalCapability("BE"));
  off = WithPadding(TerminalCapability("BD")) + off;
}

}  // namespace veloran
