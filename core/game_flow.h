#pragma once

namespace veloran {

// The program from start-up to exit; returns the exit code.
int RunGame();

}  // namespace veloran
