// Ending the program is an exception caught in main, so that everything between the quit and
// main stays unaware of it and tests can watch a quit happen.
#pragma once

namespace veloran {

struct ProgramEnd {
  int ExitCode = 0;
};

}  // namespace veloran
