#include "platform/curses_terminal.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "platform/program_end.h"
#include "platform/terminal_description.h"
#include "platform/terminal_glyphs.h"
#include "platform/terminal_input.h"
#include "platform/terminal_painter.h"
#include "platform/terminal_signals.h"
#include "platform/type_ahead.h"

namespace veloran {

namespace {

// Bytes for the terminal, in one write where it takes them.
void SendRaw(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

struct CursesTerminal::Impl {
  SCREEN* screen = nullptr;
  bool restored = false;
  bool toneSounding = false;
  bool tooSmall = false;
  bool givenBack = false;  // the terminal is given back (at the end, or while stopped)
  // curses had no key left when last asked, and nothing has been read since: only new bytes
  // can bring one, which the wait sees.
  bool drained = false;
  bool altScreen = false;  // the terminal keeps the shell's screen aside for us
  TypeAhead typed;
  std::vector<KeyPress> decoded;
  std::optional<CursesKeyInput> input;  // once curses has a screen
  std::string clearScreen;              // for terminals without an alternate screen
  std::string mouseOn;                  // where the terminal reports the mouse to us
  std::string mouseOff;
  std::string stopLeave;   // what leaves the game's screen and modes for a stop
  std::string stopReturn;  // and what takes them back after it

  ScreenMemory::Cells cells{};
  CursorView cursor;
  bool hasScreen = false;
  // curses reads the keys and keeps the modes; the cells go to the terminal through the
  // painter, which sends only what changed and keeps the colours from one update to the next
  // (curses' update ends each time with the attributes reset, 14 bytes more than a typed digit).
  std::optional<TerminalPainter> painter;
  std::string output;

  void Send() {
    SendRaw(output);
    output.clear();
  }

  void Draw() {
    if (COLS < MinColumns || LINES < MinRows) {
      tooSmall = true;
      painter->PaintText(TooSmallMessage(COLS, LINES), COLS, output);
      Send();
      return;
    }
    tooSmall = false;
    if (!hasScreen) return;
    painter->Paint(cells, cursor, LINES, COLS, output);
    Send();
  }

  void FollowWindowSize() {
    TakeWindowChange();
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      // Not resizeterm: it queues a KEY_RESIZE of its own for every call.
      resize_term(size.ws_row, size.ws_col);
    }
    // The terminal may have reflowed what it showed.
    painter->Forget();
    Draw();
  }

  // Everything of ours off the terminal, then curses' own leaving: the cursor's style, the
  // modes, the main screen, and where there is no other screen, this one cleared. For a stop,
  // curses is not told: its return from endwin would reset the terminal's whole palette (the
  // description's orig_colors), so the game leaves and retakes the terminal itself.
  void Leave(bool forGood) {
    if (givenBack) return;
    givenBack = true;
    // Sent from the background too (a stopped game ended by kill %1): the terminal is not to
    // stay in our modes and on our screen.
    sigset_t ttou;
    sigset_t before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before);
    painter->Leave(output);
    Send();
    if (forGood) {
      endwin();
      if (!altScreen) SendRaw(clearScreen);
    } else {
      SendRaw(stopLeave);
      reset_shell_mode();
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
  }

  // The terminal taken back after a stop: the game's modes, its screen and the mouse, and
  // everything drawn anew.
  void Retake() {
    givenBack = false;
    TakeContinued();
    reset_prog_mode();
    SendRaw(stopReturn);
    FollowWindowSize();
  }

  // Ctrl+Z or SIGTSTP: the terminal given back, the program stopped as the shell expects, and
  // on fg the game as it was.
  void Suspend() {
    Leave(false);
    struct sigaction stop = {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours = {};
    sigaction(SIGTSTP, &stop, &ours);
    // The whole process group, as the shell would stop it: a script or a subshell that runs
    // the game stops with it.
    kill(0, SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
    // Ended while stopped: the terminal is the shell's already.
    if (TerminationSignal() != 0) throw ProgramEnd{128 + TerminationSignal()};
    Retake();
  }

  // Ends the program if a signal asked for it; follows a window size change, a stop and a
  // return from one.
  void CheckSignals() {
    if (TerminationSignal() != 0) throw ProgramEnd{128 + TerminationSignal()};
    if (TakeSuspendRequest()) Suspend();
    if (TakeContinued()) {
      // Stopped by a signal that cannot be caught: the shell has had the terminal since.
      Leave(false);
      Retake();
    }
    if (TakeWindowChange()) FollowWindowSize();
  }

  // Blocks until a key may be there or a signal came (or the timeout, in milliseconds, ran
  // out); reads nothing from the terminal.
  void Wait(bool forKey, int timeout) {
    pollfd fds[2] = {{WakeDescriptor(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const int n = poll(fds, forKey ? 2 : 1, timeout);
    if (n <= 0) return;
    if (fds[0].revents != 0) DrainWakePipe();
    if (forKey && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      throw ProgramEnd{128 + SIGHUP};  // the terminal has gone
    }
  }

  // The bytes a signal handler sends to leave curses mode, from the terminal's description,
  // and those of a stop and the return from it.
  void PrepareLeaving(const std::string& cursorStyleReset) {
    std::string text;
    for (const char* name : {"sgr0", "rmkx", "cnorm"})
      text += WithPadding(TerminalCapability(name));
    text += mouseOff;
    text += cursorStyleReset;
    text += altScreen ? WithPadding(TerminalCapability("rmcup")) : clearScreen;
    // CAN first: whatever sequence output was cut in ends there.
    SetEmergencyLeave("\030" + text);
    // For a stop the cursor is curses' to show, and the keypad's mode goes and comes back
    // with curses' shell and program modes.
    stopLeave = mouseOff + (altScreen ? WithPadding(TerminalCapability("rmcup")) : clearScreen);
    stopReturn = (altScreen ? WithPadding(TerminalCapability("smcup")) : "") + mouseOn;
  }
};

std::unique_ptr<CursesTerminal> CursesTerminal::Open(std::string& error) {
  std::setlocale(LC_ALL, "");
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "the terminal type is not set (TERM)";
    return nullptr;
  }
  // Ours before curses starts, so that curses keeps its own handlers out of the way.
  if (!InstallSignalHandlers(error)) return nullptr;
  auto impl = std::make_unique<Impl>();
  auto giveUp = [&](std::string why) {
    RestoreSignalHandlers();
    error = std::move(why);
    return nullptr;
  };
  if (std::string why = CheckTerminalType(term); !why.empty()) return giveUp(why);
  // The size is the terminal's own, whatever LINES and COLUMNS a shell has exported.
  use_env(FALSE);
  use_tioctl(TRUE);
  errno = 0;
  impl->screen = newterm(nullptr, stdout, stdin);
  if (impl->screen == nullptr) {
    return giveUp(std::string("cannot start curses on the terminal: ") +
                  (errno != 0 ? std::strerror(errno) : "no reason given"));
  }
  set_term(impl->screen);

  impl->altScreen = TerminalCapability("smcup") != nullptr;
  if (!impl->altScreen) {
    impl->clearScreen = WithPadding(TerminalCapability("clear"));
  }
  TerminalControls controls = TerminalControls::OfCurrentTerminal();
  raw();
  noecho();
  nonl();
  CursesKeyInput::Prepare();
  impl->input.emplace();
  CursesKeyInput::StartMouse(impl->mouseOn, impl->mouseOff);
  // curses' colours are not started: the painter sets them, and the user's palette stays as
  // it is, no entry ever redefined.
  impl->PrepareLeaving(controls.CursorStyleReset);
  const TerminalGlyphs glyphs = GlyphsFor(LocaleIsUtf8(), controls.AlternateSet);
  impl->painter.emplace(std::move(controls), glyphs);
  impl->Draw();
  return std::unique_ptr<CursesTerminal>(new CursesTerminal(std::move(impl)));
}

CursesTerminal::CursesTerminal(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

CursesTerminal::~CursesTerminal() {
  Restore();
  impl_->input.reset();
  delscreen(impl_->screen);
}

void CursesTerminal::Restore() {
  if (impl_->restored) return;
  impl_->restored = true;
  impl_->Leave(true);
  // Keys not read are not for the shell; but a game ended while stopped is in the background,
  // and the shell's input is not ours to drop.
  if (tcgetpgrp(STDIN_FILENO) == getpgrp()) tcflush(STDIN_FILENO, TCIFLUSH);
  RestoreSignalHandlers();
}

void CursesTerminal::Present(const ScreenMemory& screen, const CursorView& cursor) {
  if (impl_->restored) return;
  impl_->cells = screen.All();
  impl_->cursor = cursor;
  impl_->hasScreen = true;
  impl_->Draw();
}

// Takes the keys the terminal has ready into the queue. Ctrl+C breaks in at once, as the
// break key did on DOS: whatever was typed before it is dropped, so a long queue of keys
// that each cost a warble or a message box cannot hold it back. Ctrl+Z suspends the game and
// Ctrl+\ quits it, as they would any program on a terminal.
void CursesTerminal::TakeTypedKeys(bool pausing) {
  TypeAhead& typed = impl_->typed;
  std::vector<KeyPress>& decoded = impl_->decoded;
  typed.Trim(pausing);
  for (;;) {
    decoded.clear();
    const CursesKeyInput::Got got =
        impl_->input->Next(decoded, impl_->painter->OriginLeft(), impl_->painter->OriginTop());
    if (got == CursesKeyInput::Got::Resize) {
      // As on SIGWINCH: the size taken anew and every cell handed to curses again.
      impl_->FollowWindowSize();
      continue;
    }
    for (const KeyPress key : decoded) {
      if (key.Char == KeyCtrlC) {
        typed.BreakIn(key);
      } else if (key.Char == KeyCtrlZ) {
        RequestSuspend();
      } else if (key.Char == KeyCtrlBackslash) {
        EndAsForSignal(SIGQUIT);
      } else if (!impl_->tooSmall) {  // while the game cannot be seen, keys would act blind
        typed.Add(key, pausing);
      }
    }
    if (got == CursesKeyInput::Got::Nothing) {
      impl_->drained = true;
      return;
    }
  }
}

KeyPress CursesTerminal::ReadKey() {
  for (;;) {
    impl_->CheckSignals();
    if (!impl_->drained || !impl_->typed.Empty()) TakeTypedKeys(false);
    impl_->CheckSignals();
    if (!impl_->typed.Empty()) return impl_->typed.Take();
    impl_->Wait(true, -1);
    impl_->drained = false;
  }
}

void CursesTerminal::DrainInput() {
  impl_->typed.Clear();
  flushinp();
}

void CursesTerminal::Bell() {
  beep();
}

void CursesTerminal::ToneOn(int) {
  // A terminal has no speaker: one bell for each run of tones.
  if (!impl_->toneSounding) beep();
  impl_->toneSounding = true;
}

void CursesTerminal::ToneOff() {
  impl_->toneSounding = false;
}

void CursesTerminal::Sleep(int milliseconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    impl_->CheckSignals();
    // Keys typed meanwhile stay queued for the game, a few of them; a Ctrl+C among them is
    // seen at once.
    TakeTypedKeys(true);
    impl_->CheckSignals();
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return;
    impl_->Wait(true, static_cast<int>(left));
  }
}

std::uint32_t CursesTerminal::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  const auto seconds = static_cast<std::uint32_t>((local.tm_hour * 60 + local.tm_min) * 60 +
                                                  std::min(local.tm_sec, 59));
  return seconds * 100 + static_cast<std::uint32_t>(now.tv_nsec / 10'000'000);
}

}  // namespace veloran
