#include "platform/terminal_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "platform/curses_terminal.h"
#include "platform/kit.h"
#include "platform/program_end.h"

namespace veloran {

namespace {

CursesTerminal* active = nullptr;
std::terminate_handler previousTerminate = nullptr;

// An exception that escapes everything (or one thrown where none may be) still gives the
// terminal back before the program dies.
[[noreturn]] void RestoreAndTerminate() {
  if (active != nullptr) active->Restore();
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

void ReportFatal(const char* what) {
  std::fprintf(stderr, "veloran: fatal error: %s\n", what);
}

}  // namespace

int RunOnTerminal(const std::function<int()>& body) {
  // A standard stream closed by the caller would otherwise be taken by the first file the
  // program opens, and errors written there.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) open("/dev/null", O_RDWR);
  }
  std::string error;
  std::unique_ptr<CursesTerminal> terminal = CursesTerminal::Open(error);
  if (!terminal) {
    std::fprintf(stderr, "veloran: %s\n", error.c_str());
    return 1;
  }
  active = terminal.get();
  previousTerminate = std::set_terminate(RestoreAndTerminate);
  InstallBackend(terminal.get());

  int exitCode = 1;
  try {
    exitCode = body();
  } catch (const ProgramEnd& end) {
    exitCode = end.ExitCode;
  } catch (const std::exception& failure) {
    terminal->Restore();
    ReportFatal(failure.what());
  } catch (...) {
    terminal->Restore();
    ReportFatal("unknown exception");
  }

  InstallBackend(nullptr);
  terminal->Restore();
  std::set_terminate(previousTerminate);
  active = nullptr;
  return exitCode;
}

}  // namespace veloran
