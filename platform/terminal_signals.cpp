#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

namespace veloran {

namespace {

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

// Every signal handled, in the order their former handlers are kept.
std::vector<int> HandledSignals() {
  std::vector<int> all = EndingSignals();
  all.insert(all.end(), {SIGWINCH, SIGTSTP, SIGCONT});
  all.insert(all.end(), kFaultSignals.begin(), kFaultSignals.end());
  return all;
}
std::vector<struct sigaction> previous;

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

}  // namespace

bool InstallSignalHandlers(std::string& error) {
  int pipeFds[2];
  // pipe and fcntl rather than pipe2, which macOS lacks.
  if (pipe(pipeFds) != 0) {
    error = std::string("cannot make the pipe that signals wake the game through: ") +
            std::strerror(errno);
    return false;
  }
  for (const int fd : pipeFds) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  wakeRead = pipeFds[0];
  wakeWrite = pipeFds[1];
  terminationSignal = 0;
  windowChanged = 0;
  suspendAsked = 0;
  continued = 0;
  emergencyLeaveLength = 0;
  haveShellModes = tcgetattr(STDIN_FILENO, &shellModes) == 0;

  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  // Handlers see one signal at a time, so that the alarm cannot cut into the first one.
  const std::vector<int> all = HandledSignals();
  for (std::size_t i = 0; i + kFaultSignals.size() < all.size(); ++i) {
    sigaddset(&action.sa_mask, all[i]);
  }
  struct sigaction fault = {};
  fault.sa_handler = OnFault;
  sigemptyset(&fault.sa_mask);
  fault.sa_flags = SA_RESETHAND | SA_NODEFER;
  previous.assign(all.size(), {});
  for (std::size_t i = 0; i < all.size(); ++i) {
    const bool isFault = i + kFaultSignals.size() >= all.size();
    sigaction(all[i], isFault ? &fault : &action, &previous[i]);
  }
  return true;
}

void RestoreSignalHandlers() {
  alarm(0);
  const std::vector<int> all = HandledSignals();
  for (std::size_t i = 0; i < all.size() && i < previous.size(); ++i) {
    sigaction(all[i], &previous[i], nullptr);
  }
  previous.clear();
  close(wakeRead);
  close(wakeWrite);
  wakeRead = wakeWrite = -1;
}

int TerminationSignal() {
  return terminationSignal;
}

void EndAsForSignal(int sig) {
  if (terminationSignal == 0) terminationSignal = sig;
}

bool TakeWindowChange() {
  const bool changed = windowChanged != 0;
  windowChanged = 0;
  return changed;
}

bool TakeSuspendRequest() {
  const bool asked = suspendAsked != 0;
  suspendAsked = 0;
  return asked;
}

bool TakeContinued() {
  const bool came = continued != 0;
  continued = 0;
  return came;
}

void RequestSuspend() {
  suspendAsked = 1;
}

void SetEmergencyLeave(const std::string& bytes) {
  emergencyLeaveLength = std::min(bytes.size(), sizeof emergencyLeave);
  std::memcpy(emergencyLeave, bytes.data(), emergencyLeaveLength);
}

int WakeDescriptor() {
  return wakeRead;
}

void DrainWakePipe() {
  char buffer[64];
  while (read(wakeRead, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace veloran
