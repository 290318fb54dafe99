// Other programs in the whole-program tests and the benchmarks: started
// without a shell, with an argument list and an environment, waited for with
// a bound, and talked to one line at a time over a control socket.
#pragma once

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
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace child_process {

using namespace std::chrono_literals;

// True when an executable of that name is on PATH.
inline bool Installed(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

// Starts a program with an argument list and an environment; its standard
// output goes to outPath when one is given. 0 when it could not be started.
inline pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
    const std::string& outPath = {}, const std::string& errPath = {})
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // Standard error kept apart, for what a program says on its way out.
    if (!errPath.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return err == 0 ? pid : 0;
}

// Waits for a child; its exit code, or -1 when it did not end in time (then it is killed).
inline int WaitFor(pid_t pid, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (std::chrono::steady_clock::now() >= end)
            break;
        std::this_thread::sleep_for(20ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// Polls a condition until it holds or the time is up; whether it held.
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s,
    std::chrono::milliseconds poll = 50ms)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(poll);
    }
}

// A connection to the Unix stream socket at socketPath (flags: further
// socket() flags, such as SOCK_NONBLOCK); -1 when none could be made now.
inline int ConnectUnixSocket(const std::string& socketPath, int flags = 0)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
    if (fd < 0)
        return -1;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// One line to a control socket (the virtual mouse's); its answer without the newline.
inline std::string SocketCommand(const std::string& socketPath, const std::string& line)
{
    const int fd = ConnectUnixSocket(socketPath);
    if (fd < 0)
        return {};
    std::string answer;
    const std::string out = line + "\n";
    if (send(fd, out.data(), out.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(out.size())) {
        pollfd p{fd, POLLIN, 0};
        char c;
        while (poll(&p, 1, 3000) > 0 && read(fd, &c, 1) == 1 && c != '\n')
            answer += c;
    }
    close(fd);
    return answer;
}

// Sends lines to a control socket on one connection as fast as it takes
// them, reading the answers on a thread of its own (so neither side waits
// for the other); how many answers came, up to count.
inline size_t SocketFlood(const std::string& socketPath, const std::string& lines, size_t count)
{
    const int fd = ConnectUnixSocket(socketPath);
    if (fd < 0)
        return 0;
    size_t answered = 0;
    std::thread reader([&] {
        char buffer[4096];
        pollfd p{fd, POLLIN, 0};
        while (answered < count && poll(&p, 1, 10000) > 0) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return;
            for (ssize_t i = 0; i < n; ++i)
                answered += buffer[i] == '\n';
        }
    });
    for (size_t sent = 0; sent < lines.size();) {
        const ssize_t n = send(fd, lines.data() + sent, lines.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    reader.join();
    close(fd);
    return answered;
}

}  // namespace child_process
