#include "platform/terminal_session.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "platform/kit.h"
#include "platform/curses_terminal.h"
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
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    std::fputs("veloran: standard input and output must be a terminal\n", stderr);
    return 1;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    std::fputs("veloran: the terminal type is not set (TERM)\n", stderr);
    return 1;
  }
  std::unique_ptr<CursesTerminal> terminal = CursesTerminal::Open();
  if (!terminal) {
    std::fprintf(stderr, "veloran: cannot use the terminal type \"%s\" (TERM)\n", term);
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
  } catch (const std::exception& error) {
    terminal->Restore();
    ReportFatal(error.what());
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
