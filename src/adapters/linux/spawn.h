// Starting helper programs (file manager, calculator, terminal, screen
// locker) safely: an argument list and no shell, so no outside text can
// change what runs.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Starts argv[0], searched in PATH, with argv as its arguments. The child
// runs in a session of its own (closing our terminal does not end it), keeps
// only descriptors 0 to 2, and starts with default signal handling and an
// empty signal mask. A thread of ours waits for it so that no zombie stays;
// onExit, when given, runs on that thread with the exit status as waitpid
// gives it. Returns 0 when the program started, else the error number
// (ENOENT when it is not installed).
int SpawnProgram(const std::vector<std::string>& argv, std::function<void(int status)> onExit = {});

// Waits until every child started so far has ended and been reaped, or the
// timeout passes; true when none is left. For tests and an orderly exit.
bool WaitForSpawnedChildren(std::chrono::milliseconds timeout);
