#include "support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

extern char** environ;

namespace {

// Display numbers chosen at random from a wide range. A server that picks the
// lowest free number itself (-displayfd alone) takes no lock file and tries
// every taken number in turn, binding where other servers listen; on a
// machine that runs many at once ours keep out of that range.
constexpr int kFirstDisplay = 1000;
constexpr int kDisplays = 60000;
constexpr int kAttempts = 8;

// Whether the server of display number (digits) takes a connection on its
// socket: a server that said it is ready but cannot be reached is not used.
bool Reachable(const std::string& number)
{
    for (int tries = 0; tries < 50; ++tries) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "/tmp/.X11-unix/X%s", number.c_str());
        const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        close(fd);
        if (connected)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

}  // namespace

XvfbServer::XvfbServer(const std::string& screen)
{
    std::random_device random;
    for (int attempt = 0; attempt < kAttempts && display.empty(); ++attempt) {
        const std::string wanted = ":" + std::to_string(kFirstDisplay + static_cast<int>(random() % kDisplays));
        if (!Start(wanted, screen))
            return;
    }
    if (display.empty())
        reason = "Xvfb did not start";
}

// One server on display wanted. False when Xvfb cannot be run at all; true
// otherwise, with display set once the server said it is ready.
bool XvfbServer::Start(const std::string& wanted, const std::string& screen)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        reason = "no pipe for Xvfb";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copy: the server writes its display there.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    // Its output is not the test's: a test process that dies must not leave
    // the server holding the test runner's output pipe open.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // -noreset: by default the server resets whenever its last client
    // leaves, and a client that connects during the reset is turned away
    // (between two tools a test runs, or the program starting after one).
    const char* argv[] = {"Xvfb", wanted.c_str(), "-displayfd", "3", "-nolisten", "tcp", "-noreset", "-screen", "0",
        screen.c_str(), nullptr};
    const int err = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (err != 0) {
        m_pid = 0;
        close(fds[0]);
        reason = "Xvfb is not installed (bash scripts/setup.sh installs it)";
        return false;
    }
    // The number comes once the server listens; a display in use ends the
    // server instead, which closes the pipe.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (!number.empty() && ":" + number == wanted && Reachable(number)) {
        display = wanted;
        return true;
    }
    Stop();
    return true;
}

XvfbServer::~XvfbServer()
{
    Stop();
}

void XvfbServer::Stop()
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
    m_pid = 0;
}
