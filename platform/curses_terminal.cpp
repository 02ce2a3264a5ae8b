#include "platform/curses_terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "platform/program_end.h"
#include "platform/terminal_painter.h"

namespace veloran {

namespace {

// Signals only set these and wake the key or sleep wait through the pipe; everything else
// happens on the main path, where curses may be called.
volatile std::sig_atomic_t terminationSignal = 0;
volatile std::sig_atomic_t windowChanged = 0;
volatile std::sig_atomic_t suspendAsked = 0;
volatile std::sig_atomic_t continued = 0;
int wakeRead = -1;
int wakeWrite = -1;

// What puts the terminal back from inside a signal handler, where curses may not be called:
// the modes the shell had and the bytes that leave curses mode, worked out beforehand.
termios shellModes{};
bool haveShellModes = false;
char emergencyLeave[512] = {};
std::size_t emergencyLeaveLength = 0;

// The signals that end a program by default and come from outside: each ends the game on the
// main path, the terminal given back first.
std::vector<int> EndingSignals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT, SIGUSR1,   SIGUSR2, SIGPIPE, SIGALRM,
                              SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO};
#ifdef SIGPWR
  signals.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
  signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
#endif
  return signals;
}
// Faults of the program itself: the terminal is put back as well as a handler can, and the
// signal then takes its course.
constexpr std::array<int, 7> kFaultSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL,
                                              SIGTRAP, SIGSYS, SIGABRT};

// Async-signal-safe: drops output the terminal has not taken, sends the leaving bytes without
// waiting for a terminal that does not read, and puts the shell's modes back.
void EmergencyRestore() {
  tcflush(STDOUT_FILENO, TCOFLUSH);
  const int flags = fcntl(STDOUT_FILENO, F_GETFL);
  if (flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
  [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, emergencyLeave, emergencyLeaveLength);
  if (flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags);
  if (haveShellModes) tcsetattr(STDIN_FILENO, TCSANOW, &shellModes);
}

void Wake() {
  if (wakeWrite >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(wakeWrite, &byte, 1);
  }
}

void OnSignal(int sig) {
  const int savedErrno = errno;
  if (sig == SIGWINCH) {
    windowChanged = 1;
  } else if (sig == SIGTSTP) {
    suspendAsked = 1;
  } else if (sig == SIGCONT) {
    continued = 1;
  } else if (terminationSignal == 0) {
    terminationSignal = sig;
    // The main path ends the game within moments; if it cannot, because the terminal takes
    // no output and curses waits to write, the alarm ends it in one second.
    alarm(1);
  } else if (sig == SIGALRM) {
    EmergencyRestore();
    _exit(128 + terminationSignal);
  }
  Wake();
  errno = savedErrno;
}

void OnFault(int sig) {
  EmergencyRestore();
  // The handler was reset on entry: the signal raised again ends the program as it would have.
  raise(sig);
}

void DrainWakePipe() {
  char buffer[64];
  while (read(wakeRead, buffer, sizeof buffer) > 0) {
  }
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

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

// Keys are held back while the game pauses (a refused key's warble, a message's pause): the
// newest few stay typed ahead, the rest go without a sound, so that no backlog builds up that
// the player would wait for.
constexpr std::size_t kTypeAheadWhilePausing = 4;
constexpr std::size_t kTypeAhead = 64;

}  // namespace

void CursesKeyInput::Prepare() {
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(25);
  for (const ExtraSequence& extra : ExtraKeySequences()) {
    if (key_defined(extra.Text) == 0) define_key(extra.Text, extra.Code);
  }
}

CursesKeyInput::CursesKeyInput() : window_(newpad(1, 1)) {
  auto* window = static_cast<WINDOW*>(window_);
  keypad(window, TRUE);
  nodelay(window, TRUE);
}

CursesKeyInput::~CursesKeyInput() {
  delwin(static_cast<WINDOW*>(window_));
}

CursesKeyInput::Got CursesKeyInput::Next(std::vector<KeyPress>& out) {
  const int code = wgetch(static_cast<WINDOW*>(window_));
  if (code == ERR) {
    decoder_.Idle(out);
    return Got::Nothing;
  }
  if (code == KEY_RESIZE) return Got::Resize;
  if (code == KEY_MOUSE) return Got::Mouse;
  const char* name = code > KEY_MAX ? keyname(code) : nullptr;
  decoder_.Feed(code, name != nullptr ? name : "", out);
  return Got::Keys;
}

struct CursesTerminal::Impl {
  SCREEN* screen = nullptr;
  bool restored = false;
  bool utf8 = false;
  bool toneSounding = false;
  bool tooSmall = false;
  bool givenBack = false;  // the terminal is given back (at the end, or while stopped)
  // curses had no key left when last asked, and nothing has been read since: only new bytes
  // can bring one, which the wait sees.
  bool drained = false;
  bool altScreen = false;  // the terminal keeps the shell's screen aside for us
  // Keys taken from the terminal but not read by the game yet.
  std::deque<KeyPress> typed;
  std::vector<KeyPress> decoded;
  std::optional<CursesKeyInput> input;  // once curses has a screen
  std::string cursorStyleReset;
  std::string clearScreen;  // for terminals without an alternate screen
  std::string mouseOn;      // where the terminal reports the mouse to us
  std::string mouseOff;
  std::string stopLeave;   // what leaves the game's screen and modes for a stop
  std::string stopReturn;  // and what takes them back after it
  std::vector<int> endingSignals = EndingSignals();
  std::vector<struct sigaction> previous;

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

  void DrawTooSmall() {
    tooSmall = true;
    const std::string message = "Okno terminalu je prilis male: VELORAN potrebuje alespon " +
                                std::to_string(MinColumns) + "x" + std::to_string(MinRows) +
                                " znaku, toto ma " + std::to_string(COLS) + "x" +
                                std::to_string(LINES) + ". Zvetste je, prosim.";
    // Broken between words where the width allows.
    std::vector<std::string> text;
    std::size_t start = 0;
    while (start < message.size() && static_cast<int>(text.size()) < LINES) {
      std::size_t end = message.size();
      if (end - start > static_cast<std::size_t>(COLS)) {
        end = message.rfind(' ', start + static_cast<std::size_t>(COLS));
        if (end == std::string::npos || end <= start) end = start + static_cast<std::size_t>(COLS);
      }
      text.push_back(message.substr(start, end - start));
      start = end;
      while (start < message.size() && message[start] == ' ') ++start;
    }
    painter->PaintText(text, COLS, output);
    Send();
  }

  void Draw() {
    if (COLS < MinColumns || LINES < MinRows) {
      DrawTooSmall();
      return;
    }
    tooSmall = false;
    if (!hasScreen) return;
    painter->Paint(cells, cursor, LINES, COLS, output);
    Send();
  }

  void FollowWindowSize() {
    windowChanged = 0;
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
    continued = 0;
    reset_prog_mode();
    SendRaw(stopReturn);
    FollowWindowSize();
  }

  // Ctrl+Z or SIGTSTP: the terminal given back, the program stopped as the shell expects, and
  // on fg the game as it was.
  void Suspend() {
    suspendAsked = 0;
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
    if (terminationSignal != 0) throw ProgramEnd{128 + terminationSignal};
    Retake();
  }

  // Ends the program if a signal asked for it; follows a window size change, a stop and a
  // return from one.
  void CheckSignals() {
    if (terminationSignal != 0) throw ProgramEnd{128 + terminationSignal};
    if (suspendAsked != 0) Suspend();
    if (continued != 0) {
      // Stopped by a signal that cannot be caught: the shell has had the terminal since.
      Leave(false);
      Retake();
    }
    if (windowChanged != 0) FollowWindowSize();
  }

  // Blocks until a key may be there or a signal came (or the timeout, in milliseconds, ran
  // out); reads nothing from the terminal.
  void Wait(bool forKey, int timeout) {
    pollfd fds[2] = {{wakeRead, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const int n = poll(fds, forKey ? 2 : 1, timeout);
    if (n <= 0) return;
    if (fds[0].revents != 0) DrainWakePipe();
    if (forKey && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      throw ProgramEnd{128 + SIGHUP};  // the terminal has gone
    }
  }

  void InstallSignals() {
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    std::vector<int> all = endingSignals;
    all.insert(all.end(), {SIGWINCH, SIGTSTP, SIGCONT});
    // Handlers see one signal at a time, so that the alarm cannot cut into the first one.
    for (const int sig : all) sigaddset(&action.sa_mask, sig);
    struct sigaction fault = {};
    fault.sa_handler = OnFault;
    sigemptyset(&fault.sa_mask);
    fault.sa_flags = SA_RESETHAND | SA_NODEFER;
    previous.resize(all.size() + kFaultSignals.size());
    std::size_t i = 0;
    for (const int sig : all) sigaction(sig, &action, &previous[i++]);
    for (const int sig : kFaultSignals) sigaction(sig, &fault, &previous[i++]);
  }

  void RestoreSignals() {
    std::vector<int> all = endingSignals;
    all.insert(all.end(), {SIGWINCH, SIGTSTP, SIGCONT});
    all.insert(all.end(), kFaultSignals.begin(), kFaultSignals.end());
    for (std::size_t i = 0; i < all.size() && i < previous.size(); ++i) {
      sigaction(all[i], &previous[i], nullptr);
    }
  }

  // The bytes a signal handler sends to leave curses mode, from the terminal's description,
  // and those of a stop and the return from it.
  void PrepareLeaving() {
    std::string text;
    for (const char* name : {"sgr0", "rmkx", "cnorm"})
      text += WithPadding(TerminalCapability(name));
    text += mouseOff;
    text += cursorStyleReset;
    text += altScreen ? WithPadding(TerminalCapability("rmcup")) : clearScreen;
    // CAN first: whatever sequence output was cut in ends there.
    const std::string emergency = "\030" + text;
    emergencyLeaveLength = std::min(emergency.size(), sizeof emergencyLeave);
    std::memcpy(emergencyLeave, emergency.data(), emergencyLeaveLength);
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

  int pipeFds[2];
  // pipe and fcntl rather than pipe2, which macOS lacks.
  if (pipe(pipeFds) != 0) {
    error = std::string("cannot make the pipe that signals wake the game through: ") +
            std::strerror(errno);
    return nullptr;
  }
  for (const int fd : pipeFds) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  auto impl = std::make_unique<Impl>();
  wakeRead = pipeFds[0];
  wakeWrite = pipeFds[1];
  terminationSignal = 0;
  windowChanged = 0;
  suspendAsked = 0;
  continued = 0;
  haveShellModes = tcgetattr(STDIN_FILENO, &shellModes) == 0;
  // Ours before curses starts, so that curses keeps its own handlers out of the way.
  impl->InstallSignals();

  auto giveUp = [&](std::string why) {
    impl->RestoreSignals();
    close(wakeRead);
    close(wakeWrite);
    wakeRead = wakeWrite = -1;
    error = std::move(why);
    return nullptr;
  };
  // A look at the description first, which writes nothing: the game needs cursor addressing.
  int status = 0;
  errno = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
    // curses may have tried other places after the open that failed, and errno tells of the
    // last: whether a file could be opened at all is asked directly.
    const int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int probeError = errno;
    if (probe >= 0) close(probe);
    if (probe < 0 && (probeError == EMFILE || probeError == ENFILE)) {
      return giveUp(std::string("cannot read the terminal's description: ") +
                    std::strerror(probeError));
    }
    return giveUp(std::string("cannot use the terminal type \"") + term + "\" (TERM)");
  }
  const bool addressable = TerminalCapability("cup") != nullptr;
  del_curterm(cur_term);
  if (!addressable)
    return giveUp(std::string("cannot use the terminal type \"") + term + "\" (TERM)");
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

  impl->utf8 = LocaleIsUtf8();
  impl->altScreen = TerminalCapability("smcup") != nullptr;
  if (!impl->altScreen) {
    impl->clearScreen = WithPadding(TerminalCapability("clear"));
  }
  TerminalControls controls = TerminalControls::OfCurrentTerminal();
  impl->cursorStyleReset = controls.CursorStyleReset;
  raw();
  noecho();
  nonl();
  CursesKeyInput::Prepare();
  impl->input.emplace();
  // The mouse where the terminal reports it: presses only, so that no click waits to be told
  // from a double click.
  if (TerminalCapability("kmous") != nullptr &&
      mousemask(BUTTON1_PRESSED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr) != 0) {
    mouseinterval(0);
    const char* mode = TerminalCapability("XM");
    impl->mouseOn = mode != nullptr ? WithPadding(tiparm(mode, 1)) : "\033[?1000h";
    impl->mouseOff = mode != nullptr ? WithPadding(tiparm(mode, 0)) : "\033[?1000l";
  }
  // curses' colours are not started: the painter sets them, and the user's palette stays as
  // it is, no entry ever redefined.
  impl->PrepareLeaving();
  const TerminalGlyphs glyphs = GlyphsFor(impl->utf8, controls.AlternateSet);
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
  alarm(0);
  impl_->RestoreSignals();
  close(wakeRead);
  close(wakeWrite);
  wakeRead = wakeWrite = -1;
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
  std::deque<KeyPress>& typed = impl_->typed;
  std::vector<KeyPress>& decoded = impl_->decoded;
  const std::size_t room = pausing ? kTypeAheadWhilePausing : kTypeAhead;
  while (typed.size() > room) typed.pop_front();
  for (;;) {
    decoded.clear();
    const CursesKeyInput::Got got = impl_->input->Next(decoded);
    if (got == CursesKeyInput::Got::Resize) {
      // As on SIGWINCH: the size taken anew and every cell handed to curses again.
      impl_->FollowWindowSize();
      continue;
    }
    if (got == CursesKeyInput::Got::Mouse) {
      MEVENT event{};
      if (getmouse(&event) == OK) {
        // The first button's press and the wheel, with the cell of the screen they came
        // from; whatever lies off the screen counts as no cell.
        const int column = event.x - impl_->painter->OriginLeft() + 1;
        const int row = event.y - impl_->painter->OriginTop() + 1;
        const bool onScreen =
            column >= 1 && column <= ScreenColumns && row >= 1 && row <= ScreenRows;
        auto report = [&](std::uint8_t scan) {
          decoded.push_back(KeyPress{0, scan, static_cast<std::uint8_t>(onScreen ? column : 0),
                                     static_cast<std::uint8_t>(onScreen ? row : 0)});
        };
        if ((event.bstate & BUTTON4_PRESSED) != 0) report(ScanWheelUp);
        if ((event.bstate & BUTTON5_PRESSED) != 0) report(ScanWheelDown);
        if ((event.bstate & BUTTON1_PRESSED) != 0 && onScreen) report(ScanMouseClick);
      }
    }
    for (const KeyPress key : decoded) {
      if (key.Char == KeyCtrlC) {
        typed.assign(1, key);
      } else if (key.Char == 26) {
        suspendAsked = 1;
      } else if (key.Char == 28) {
        if (terminationSignal == 0) terminationSignal = SIGQUIT;
      } else if (!impl_->tooSmall) {  // while the game cannot be seen, keys would act blind
        typed.push_back(key);
        if (typed.size() > room) typed.pop_front();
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
    if (!impl_->drained || !impl_->typed.empty()) TakeTypedKeys(false);
    impl_->CheckSignals();
    if (!impl_->typed.empty()) {
      const KeyPress key = impl_->typed.front();
      impl_->typed.pop_front();
      return key;
    }
    impl_->Wait(true, -1);
    impl_->drained = false;
  }
}

void CursesTerminal::DrainInput() {
  impl_->typed.clear();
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

ClockTime CursesTerminal::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return ClockTime{local.tm_hour, local.tm_min, local.tm_sec,
                   static_cast<int>(now.tv_nsec / 10'000'000)};
}

}  // namespace veloran
