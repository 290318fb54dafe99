/*
 * Spawns the server with the write end of a pipe as its descriptor 3 and reads the display number
 * from the other end, so "99" and a newline become ":99". Failures are reported through reason,
 * not thrown. The destructor ends and reaps the process whenever one was spawned, even if no
 * number arrived.
 */
#include "support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

extern char** environ;

XvfbServer::XvfbServer(const std::string& screen)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        reason = "no pipe for Xvfb";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copy: the server writes its display there.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    const char* argv[] = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", screen.c_str(), nullptr};
    const int err = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Must come before the read loop: with this copy open, a server that exits early would give no
    // end of file, and poll would wait out its timeout.
    close(fds[1]);
    if (err != 0) {
        m_pid = 0;
        close(fds[0]);
        reason = "Xvfb is not installed (bash scripts/setup.sh installs it)";
        return;
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The ten seconds apply to each byte. A timeout or end of file keeps the digits read so far.
    while (poll(&p, 1, 10000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty())
        reason = "Xvfb did not start";
    else
        display = ":" + number;
}

XvfbServer::~XvfbServer()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    // Bounded: a server that ignores SIGTERM is killed after five seconds.
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (waitpid(m_pid, &status, WNOHANG) != m_pid) {
        if (std::chrono::steady_clock::now() >= end) {
            std::fprintf(stderr, "Xvfb did not end on SIGTERM and was killed\n");
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
