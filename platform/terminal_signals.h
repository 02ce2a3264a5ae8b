// The signals a terminal program must survive. Handlers only note what came and wake the
// game's waits through a pipe; the backend acts on it on its main path, where curses may be
// called. What they cannot leave to the main path (a fault, or a terminal that takes no more
// output) they settle with bytes worked out beforehand.
#pragma once

#include <string>

namespace veloran {

// Makes the wake pipe, saves the shell's terminal modes and installs the handlers; false, with
// nothing installed and error saying why, when the pipe cannot be made.
bool InstallSignalHandlers(std::string& error);
// The former handlers back, a pending alarm cancelled, the pipe closed.
void RestoreSignalHandlers();

// The signal that asked the program to end, 0 while none has.
int TerminationSignal();
// Ends the program as that signal would (Ctrl+\ as SIGQUIT), unless another came first.
void EndAsForSignal(int sig);
// Each reports whether it happened since it was last asked, and forgets it.
bool TakeWindowChange();
bool TakeSuspendRequest();
bool TakeContinued();
// Asks for a stop as SIGTSTP would (Ctrl+Z read as a key).
void RequestSuspend();

// The bytes a handler sends before the shell's modes go back, where the program cannot give
// the terminal back itself.
void SetEmergencyLeave(const std::string& bytes);

// Readable when a signal came; drained by DrainWakePipe.
int WakeDescriptor();
void DrainWakePipe();

}  // namespace veloran
