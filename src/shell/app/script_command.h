// The commands for scripts (--profile, --status, --export, --import): the
// running copy answers them over the single-instance channel; without one,
// the command opens the mouse itself and exits, without a window.
#pragma once

#include "shell/app/options.h"

#include <string>

struct Program;

// Carries out options.command and prints its outcome: a status on standard
// output, a failure as one line on standard error. The process's exit code:
// 0 when it worked, 1 when it did not. Needs a QCoreApplication, no display.
int RunScriptCommand(const AppOptions& options);

// The running copy's answer line to one request line, carried out on the
// window thread on the program's state (the window repaints through the Ui
// port, the run prompt blinks when the apply armed it).
std::string AnswerScriptRequest(Program& program, const std::string& line);
