#include "platform/curses_terminal.h"

#include <curses.h>
#include <poll.h>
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

// Asks a terminal whether it is well (DSR): it answers once it has read everything before.
constexpr const char* kStatusRequest = "\033[5n";
// How long a frame may wait for the terminal to take the one before; a terminal that has
// stopped answering holds the game back no longer than this.
constexpr std::int64_t kStatusPatience = 3000;

}  // namespace

struct CursesTerminal::Impl {
  SCREEN* screen = nullptr;
  bool restored = false;
  bool toneSounding = false;
  bool tooSmall = false;
  bool givenBack = false;  // the terminal is given back (at the end, or while stopped)
  bool altScreen = false;  // the terminal keeps the shell's screen aside for us
  TypeAhead typed;
  KeyPress lastRead;  // the key the game read last
  std::vector<TerminalEvent> events;
  std::optional<TerminalInput> input;  // once curses has a screen
  std::string clearScreen;             // for terminals without an alternate screen
  std::string reportsOn;               // the mouse and bracketed paste, where the terminal has them
  std::string reportsOff;
  std::string stopLeave;   // what leaves the game's screen for a stop
  std::string stopReturn;  // and what takes it and the reports back after it

  // Frames are not sent faster than the terminal takes them (a slow serial line or SSH link):
  // after each frame the terminal is asked for its status, and until it answers, the next
  // frame waits and the newest screen goes in its place. Where the terminal has never
  // answered, every frame goes at once.
  bool asksStatus = false;  // the description says the terminal answers
  bool answers = false;     // it has answered
  bool awaiting = false;    // a request has had no answer yet
  std::int64_t askedAt = 0;
  bool deferred = false;  // a frame waits for the answer

  ScreenMemory::Cells cells{};
  CursorView cursor;
  bool hasScreen = false;
  // curses keeps the modes; the cells go to the terminal through the painter, which sends only
  // what changed and keeps the colours from one update to the next (curses' update ends each
  // time with the attributes reset, 14 bytes more than a typed digit).
  std::optional<TerminalPainter> painter;
  std::string output;

  void Send() {
    SendRaw(output);
    output.clear();
  }

  void Draw() {
    const std::int64_t now = SteadyMilliseconds();
    if (answers && awaiting && now - askedAt < kStatusPatience) {
      deferred = true;
      return;
    }
    deferred = false;
    if (COLS < MinColumns || LINES < MinRows) {
      tooSmall = true;
      painter->PaintText(TooSmallMessage(COLS, LINES), COLS, output);
    } else {
      tooSmall = false;
      if (hasScreen) painter->Paint(cells, cursor, LINES, COLS, output);
    }
    if (output.empty()) return;
    if (asksStatus && !awaiting) {
      output += kStatusRequest;
      awaiting = true;
      askedAt = now;
    }
    Send();
  }

  // Everything drawn anew: what the terminal shows is not known (a resize, a stop, a foreign
  // program's writing).
  void Redraw() {
    painter->Forget();
    Draw();
  }

  void StatusAnswered() {
    awaiting = false;
    answers = true;
    if (deferred) Draw();
  }

  void FollowWindowSize() {
    TakeWindowChange();
    int height = 0;
    int width = 0;
    // Not resizeterm: it queues a KEY_RESIZE of its own for every call.
    if (TerminalSize(height, width)) resize_term(height, width);
    // The terminal may have reflowed what it showed.
    Redraw();
  }

  // An answer still on its way would reach the shell as typed text: it is waited for, a
  // moment where the terminal has never answered. Keys typed meanwhile wait for the game (after
  // a stop), or go with the rest at the end.
  void AwaitStatusAnswer() {
    const std::int64_t end = SteadyMilliseconds() + (answers ? 1000 : 100);
    for (std::int64_t now = SteadyMilliseconds(); awaiting && now < end;
         now = SteadyMilliseconds()) {
      pollfd fd{STDIN_FILENO, POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(end - now)) <= 0) continue;
      events.clear();
      if (!input->Take(events)) return;
      for (const TerminalEvent& event : events) {
        if (event.What == TerminalEvent::Kind::Ready) awaiting = false;
        if (event.What == TerminalEvent::Kind::Key) typed.Add(event.Key);
      }
    }
    awaiting = false;
    deferred = false;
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
    AwaitStatusAnswer();
    painter->Leave(output);
    output += reportsOff;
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

  // The terminal taken back after a stop: the game's modes, its screen and the reports, and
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

  // Blocks until input may be there or a signal came, the timeout (in milliseconds, -1 for
  // none) ran out, or the decoder or a waiting frame has something to do; reads nothing.
  void Wait(int timeout) {
    const auto sooner = [&timeout](std::int64_t left) {
      if (left < 0) return;
      const int bounded = static_cast<int>(std::min<std::int64_t>(left, 1 << 30));
      if (timeout < 0 || bounded < timeout) timeout = bounded;
    };
    sooner(input->TimeToDeadline());
    if (deferred)
      sooner(std::max<std::int64_t>(0, askedAt + kStatusPatience - SteadyMilliseconds()));
    pollfd fds[2] = {{WakeDescriptor(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const int n = poll(fds, 2, timeout);
    if (n <= 0) return;
    if (fds[0].revents != 0) DrainWakePipe();
    if ((fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      throw ProgramEnd{128 + SIGHUP};  // the terminal has gone
    }
    if (deferred && SteadyMilliseconds() - askedAt >= kStatusPatience) Draw();
  }

  // A key the backend keeps for itself, or one for the game. Ctrl+C breaks in at once, as the
  // break key did on DOS: whatever was typed before it is dropped, so a long queue of keys
  // that each cost a warble or a message box cannot hold it back. Ctrl+Z suspends the game and
  // Ctrl+\ quits it, as they would any program on a terminal, and Ctrl+L draws the screen
  // anew, as in curses programs, after another program wrote over it.
  void TakeKey(const KeyPress& key) {
    if (key.Paste == 0) {
      switch (key.Char) {
        case KeyCtrlC:
          typed.BreakIn(key);
          return;
        case KeyCtrlZ:
          RequestSuspend();
          return;
        case KeyCtrlBackslash:
          EndAsForSignal(SIGQUIT);
          return;
        case KeyCtrlL:
          Redraw();
          return;
        default:
          break;
      }
    }
    if (!tooSmall) typed.Add(key);  // while the game cannot be seen, keys would act blind
  }

  // A mouse report, as the cell of the screen it came from; whatever lies off the screen
  // counts as no cell, and a click there as nothing.
  void TakeMouse(const TerminalEvent& event) {
    const int column = event.Column - painter->OriginLeft();
    const int row = event.Row - painter->OriginTop();
    const bool onScreen = painter->OriginLeft() >= 0 && ScreenMemory::Contains(column, row);
    const std::uint8_t scan = event.What == TerminalEvent::Kind::Click     ? ScanMouseClick
                              : event.What == TerminalEvent::Kind::WheelUp ? ScanWheelUp
                                                                           : ScanWheelDown;
    if (scan == ScanMouseClick && !onScreen) return;
    TakeKey(KeyPress{0, scan, static_cast<std::uint8_t>(onScreen ? column : 0),
                     static_cast<std::uint8_t>(onScreen ? row : 0)});
  }

  // Takes what the terminal has sent into the queue, the backend's own keys acted on.
  void TakeInput() {
    events.clear();
    if (!input->Take(events)) throw ProgramEnd{128 + SIGHUP};  // the terminal has gone
    for (const TerminalEvent& event : events) {
      switch (event.What) {
        case TerminalEvent::Kind::Key:
          TakeKey(event.Key);
          break;
        case TerminalEvent::Kind::Ready:
          StatusAnswered();
          break;
        default:
          TakeMouse(event);
          break;
      }
    }
  }

  // The bytes a signal handler sends to leave curses mode, from the terminal's description,
  // and those of a stop and the return from it.
  void PrepareLeaving(const std::string& cursorStyleReset) {
    std::string text;
    for (const char* name : {"sgr0", "rmkx", "cnorm"})
      text += WithPadding(TerminalCapability(name));
    text += reportsOff;
    text += cursorStyleReset;
    text += altScreen ? WithPadding(TerminalCapability("rmcup")) : clearScreen;
    // CAN first: whatever sequence output was cut in ends there.
    SetEmergencyLeave("\030" + text);
    // For a stop the cursor is curses' to show, and the keypad's mode goes and comes back
    // with curses' shell and program modes.
    stopLeave = altScreen ? WithPadding(TerminalCapability("rmcup")) : clearScreen;
    stopReturn = (altScreen ? WithPadding(TerminalCapability("smcup")) : "") + reportsOn;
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
  // The size is the terminal's own, whatever LINES and COLUMNS a shell has exported; only a
  // terminal that does not know its size takes theirs (TerminalSize).
  use_env(FALSE);
  use_tioctl(TRUE);
  errno = 0;
  impl->screen = newterm(nullptr, stdout, stdin);
  if (impl->screen == nullptr) {
    return giveUp(std::string("cannot start curses on the terminal: ") +
                  (errno != 0 ? std::strerror(errno) : "no reason given"));
  }
  set_term(impl->screen);
  if (int height = 0, width = 0; TerminalSize(height, width)) resize_term(height, width);

  impl->altScreen = TerminalCapability("smcup") != nullptr;
  if (!impl->altScreen) {
    impl->clearScreen = WithPadding(TerminalCapability("clear"));
  }
  impl->asksStatus = AnswersStatusRequests();
  TerminalControls controls = TerminalControls::OfCurrentTerminal();
  raw();
  noecho();
  nonl();
  impl->input.emplace();
  TerminalInput::Reports(impl->reportsOn, impl->reportsOff);
  SendRaw(impl->reportsOn);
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

KeyPress CursesTerminal::ReadKey() {
  for (;;) {
    impl_->CheckSignals();
    impl_->TakeInput();
    impl_->CheckSignals();
    if (!impl_->typed.Empty()) {
      impl_->lastRead = impl_->typed.Take();
      return impl_->lastRead;
    }
    impl_->Wait(-1);
  }
}

void CursesTerminal::DrainInput() {
  impl_->typed.Clear();
  impl_->input->Drop();
}

void CursesTerminal::DropPaste(std::uint32_t paste) {
  impl_->typed.DropPaste(paste);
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
  // Keys typed meanwhile stay queued for the game, in order; a Ctrl+C among them is seen at
  // once.
  impl_->typed.Pause(impl_->lastRead);
  for (;;) {
    impl_->CheckSignals();
    impl_->TakeInput();
    impl_->CheckSignals();
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return;
    impl_->Wait(static_cast<int>(left));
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
