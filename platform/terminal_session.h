// The game on the real terminal: the terminal is taken over for the run and given back as it
// was on every way out.
#pragma once

#include <functional>

namespace veloran {

// Runs body with the terminal as the kit's backend and returns the exit code: body's result,
// a ProgramEnd's code, 128 + the signal for SIGTERM, SIGHUP or SIGINT, 1 after a fatal error
// (told on standard error once the terminal is back). Without a usable terminal, says so in
// one line on standard error and returns 1 without running body.
int RunOnTerminal(const std::function<int()>& body);

}  // namespace veloran
