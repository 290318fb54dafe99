/*
 * Runs the emulator as a child process and undoes everything it set up. Start makes a temporary
 * folder, spawns the child with pipes on its standard input and output, and waits for the line
 * "ready"; Command then talks to it over a Unix socket. Stop closes the input pipe, reaps the
 * child, unmounts and deletes the folder, in that order. The process ID, the pipe end and the
 * folder names record what is still to be undone, so Stop can run after a failed Start or a second
 * time.
 */
#include "emulated_mouse.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program; the spawn calls use it to pass on this process's
// environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as "wait forever".
int RemainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Reads up to the first line end; false when none came before the deadline.
bool ReadLine(int fd, std::string& line, Clock::time_point deadline)
{
    // On failure the line keeps whatever arrived before it, which Start quotes in its error
    // message.
    line.clear();
    for (;;) {
        pollfd pfd = {fd, POLLIN, 0};
        const int n = poll(&pfd, 1, RemainingMs(deadline));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        char c;
        // One byte at a time, so nothing after the line end is taken from the descriptor.
        const ssize_t got = read(fd, &c, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // End of file fails at once, so a child that dies early is noticed without waiting out the
        // deadline.
        if (got <= 0) {
            return false;
        }
        if (c == '\n') {
            return true;
        }
        line += c;
    }
}

bool WaitForExit(pid_t pid, Clock::time_point deadline)
{
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        // ECHILD means there is no such child left to wait for, which counts as exited. A match
        // also reaps the child, so its process ID must not be signalled afterwards.
        if (done == pid || (done < 0 && errno == ECHILD)) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void RunAndWait(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& arg : args) {
        // The pointers lead into the strings of args, which must stay alive and unchanged until
        // the spawn call returns.
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0) {
        WaitForExit(pid, Clock::now() + std::chrono::seconds(5));
    }
}

}  // namespace

std::string EmulatedMouse::SkipReason()
{
#ifndef KVO_HIDRAW_EMU
    return "the hidraw emulator was not built (libfuse3 development files missing)";
#else
    // Both directions are needed, and errno from this call supplies the reason in the message.
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        return std::string("/dev/fuse is not usable here (") + std::strerror(errno) + "): FUSE tests skipped";
    }
    if (access(KVO_HIDRAW_EMU, X_OK) != 0) {
        return std::string("the hidraw emulator is missing at ") + KVO_HIDRAW_EMU;
    }
    return {};
#endif
}

EmulatedMouse::~EmulatedMouse()
{
    Stop();
}

bool EmulatedMouse::Start(std::string& error, std::chrono::seconds timeout)
{
#ifndef KVO_HIDRAW_EMU
    (void)timeout;
    error = SkipReason();
    return false;
#else
    if (!m_root.Create("kvo-hidraw-")) {
        error = m_root.Error();
        return false;
    }
    m_rootDir = m_root.String();
    m_mountDir = m_rootDir + "/mnt";
    m_devDir = m_rootDir + "/dev";
    m_controlPath = m_rootDir + "/control";
    std::filesystem::create_directory(m_mountDir);
    std::filesystem::create_directory(m_devDir);

    int stdinPipe[2];
    int stdoutPipe[2];
    // Close-on-exec keeps the child from inheriting the write end of its own standard input;
    // holding that, it would never see the end of input that Stop relies on. The copies made by
    // dup2 below do not carry the flag and stay open.
    if (pipe2(stdinPipe, O_CLOEXEC) != 0) {
        error = "pipe failed";
        return false;
    }
    if (pipe2(stdoutPipe, O_CLOEXEC) != 0) {
        close(stdinPipe[0]);
        close(stdinPipe[1]);
        error = "pipe failed";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdinPipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, stdoutPipe[1], STDOUT_FILENO);
    std::vector<std::string> args = {
        KVO_HIDRAW_EMU, "--mount=" + m_mountDir, "--links=" + m_devDir, "--control=" + m_controlPath, "--watch-stdin"};
    args.insert(args.end(), m_options.begin(), m_options.end());
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends are closed here too. With stdoutPipe[1] still open in this process,
    // ReadLine would get no end of file when the child exits.
    close(stdinPipe[0]);
    close(stdoutPipe[1]);
    m_stdinFd = stdinPipe[1];
    // posix_spawn returns the error number itself, and the process ID is unspecified on failure,
    // so it is reset to keep Stop from signalling a random process.
    if (spawned != 0) {
        m_pid = -1;
        close(stdoutPipe[0]);
        error = std::string("cannot start the emulator: ") + std::strerror(spawned);
        return false;
    }
    std::string line;
    const bool ready = ReadLine(stdoutPipe[0], line, Clock::now() + timeout) && line == "ready";
    close(stdoutPipe[0]);
    if (!ready) {
        error = "the emulator did not report ready (got \"" + line + "\")";
        Stop();
        return false;
    }
    return true;
#endif
}

void EmulatedMouse::Stop()
{
    if (m_pid > 0) {
        // The end of its standard input makes the emulator unmount and exit.
        if (m_stdinFd >= 0) {
            close(m_stdinFd);
            m_stdinFd = -1;
        }
        // The emulator gets five seconds to leave by itself; after SIGKILL a second wait reaps it.
        if (!WaitForExit(m_pid, Clock::now() + std::chrono::seconds(5))) {
            kill(m_pid, SIGKILL);
            WaitForExit(m_pid, Clock::now() + std::chrono::seconds(5));
        }
        m_pid = -1;
    }
    // Still open here only when the spawn failed, since the branch above closes it for a running
    // child.
    if (m_stdinFd >= 0) {
        close(m_stdinFd);
        m_stdinFd = -1;
    }
    if (!m_mountDir.empty()) {
        // A killed emulator leaves its mount behind; take it down in any case.
        if (umount2(m_mountDir.c_str(), MNT_DETACH) != 0 && errno == EPERM) {
            RunAndWait({"fusermount3", "-u", "-z", m_mountDir});
        }
    }
    if (!m_rootDir.empty()) {
        m_root.Remove();
        // Empty names make a further Stop, such as the one from the destructor, skip the unmount
        // and the removal.
        m_rootDir.clear();
        m_mountDir.clear();
    }
}

std::string EmulatedMouse::Command(const std::string& line, std::chrono::seconds timeout)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return "error: no socket";
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and its last byte is never written, so the path stays terminated.
    std::strncpy(address.sun_path, m_controlPath.c_str(), sizeof address.sun_path - 1);
    // Stays the answer when connecting, sending or reading fails.
    std::string answer = "error: no answer";
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = line + "\n";
        std::string got;
        // MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE would by
        // default end the test process.
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())
            && ReadLine(fd, got, Clock::now() + timeout)) {
            answer = got;
        }
    }
    close(fd);
    return answer;
}
