// A private Xvfb for the tests that need a real X server: started on a free
// display (the server picks it and tells us through -displayfd), stopped
// when the test suite ends. Tests skip with the reason when Xvfb is missing.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

class XvfbServer {
public:
    // The display name (":N"), or "" with reason set.
    std::string Start(std::string* reason)
    {
        int fds[2];
        if (pipe(fds) != 0) {
            *reason = "no pipe";
            return {};
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addclosefrom_np(&actions, 4);
        const char* argv[] = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "640x480x24", nullptr};
        const int err = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (err != 0) {
            close(fds[0]);
            m_pid = 0;
            *reason = "Xvfb is not installed (bash scripts/setup.sh installs it)";
            return {};
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 10000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            Stop();
            *reason = "Xvfb did not start";
            return {};
        }
        return ":" + number;
    }

    void Stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status;
            waitpid(m_pid, &status, 0);
            m_pid = 0;
        }
    }

    ~XvfbServer() { Stop(); }

private:
    pid_t m_pid = 0;
};

// One server for every test of the binary.
class XvfbEnvironment {
public:
    static XvfbEnvironment& Get()
    {
        static XvfbEnvironment env;
        return env;
    }
    const std::string& Display() const { return m_display; }
    const std::string& Reason() const { return m_reason; }

private:
    XvfbEnvironment() { m_display = m_server.Start(&m_reason); }
    XvfbServer m_server;
    std::string m_display;
    std::string m_reason;
};

#define REQUIRE_XVFB()                                              \
    do {                                                            \
        if (XvfbEnvironment::Get().Display().empty())               \
            GTEST_SKIP() << XvfbEnvironment::Get().Reason();        \
    } while (0)
