// Starting helper programs (file manager, calculator, terminal, screen
// locker) safely: an argument list and no shell, so no outside text can
// change what runs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The children one owner started, and the one thread that reaps them.
class ChildProcesses {
public:
    ChildProcesses() = default;
    // Stops the reaping thread and joins it; children that have ended are
    // reaped, those still running are left to run (they are the user's
    // programs) and their exit handlers are not run.
    ~ChildProcesses();
    ChildProcesses(const ChildProcesses&) = delete;
    ChildProcesses& operator=(const ChildProcesses&) = delete;

    // Starts argv[0], searched in PATH, with argv as its arguments. The child
    // runs in a session of its own (closing our terminal does not end it),
    // keeps only descriptors 0 to 2, and starts with default signal handling
    // and an empty signal mask. The reaping thread waits for it so that no
    // zombie stays; onExit, when given, runs on that thread with the exit
    // status as waitpid gives it (it may start further children). Returns 0
    // when the program started, else the error number (ENOENT when it is not
    // installed).
    int Spawn(const std::vector<std::string>& argv, std::function<void(int status)> onExit = {});

    // Waits until every child started so far has ended, been reaped and had
    // its exit handler run, or the timeout passes; true when none is left.
    bool WaitForAll(std::chrono::milliseconds timeout);

private:
    struct Child {
        pid_t pid = 0;
        int pidfd = -1;  // readable once the child has ended
        std::function<void(int)> onExit;
    };
    void Reap();

    std::mutex m_mutex;
    std::condition_variable m_allDone;
    std::vector<Child> m_children;  // watched, not yet reaped
    int m_running = 0;              // started and not yet through onExit
    bool m_stop = false;
    int m_wake = -1;  // eventfd: the set of children changed, or stop
    std::thread m_reaper;
};
