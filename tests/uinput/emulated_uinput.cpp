/*
 * Runs the emulator as a child process, waits until its mount and socket answer, and takes both
 * down again. Start makes the folder, spawns the child and probes it through Command, which Events
 * uses too. Stop acts on whichever of m_stdinFd, m_pid and m_mountDir are set and resets them, so
 * it copes with a half-finished Start and with being called twice.
 */
#include "uinput/emulated_uinput.h"

#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

std::string EmulatedUinput::SkipReason()
{
#ifndef KVO_UINPUT_EMU
    return "the uinput emulator was not built (libfuse3 development files missing)";
#else
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        return std::string("/dev/fuse is not usable here (") + std::strerror(errno) + "): uinput tests skipped";
    if (access(KVO_UINPUT_EMU, X_OK) != 0)
        return std::string("the uinput emulator is missing at ") + KVO_UINPUT_EMU;
    return {};
#endif
}

EmulatedUinput::~EmulatedUinput()
{
    Stop();
}

bool EmulatedUinput::Start(std::string& error)
{
#ifndef KVO_UINPUT_EMU
    error = SkipReason();
    return false;
#else
    using namespace std::chrono_literals;
    if (!m_root.Create("kvo-uinput-")) {
        error = m_root.Error();
        return false;
    }
    m_mountDir = m_root.String() + "/mnt";
    m_controlPath = m_root.String() + "/control";
    std::filesystem::create_directory(m_mountDir);

    int stdinPipe[2];
    // Close-on-exec keeps the write end out of the child; holding it, the child would never see
    // the end of its own input. The copy that dup2 puts on standard input stays open.
    if (pipe2(stdinPipe, O_CLOEXEC) != 0) {
        error = "pipe failed";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdinPipe[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args
        = {KVO_UINPUT_EMU, "--mount=" + m_mountDir, "--control=" + m_controlPath, "--watch-stdin"};
    // These pointers lead into the strings of args, which must stay unchanged until the spawn
    // returns.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(stdinPipe[0]);
    m_stdinFd = stdinPipe[1];
    if (spawned != 0) {
        // Leaves Stop no process to wait for; the pipe and the folder are still its to clean up.
        m_pid = -1;
        error = std::string("cannot start the uinput emulator: ") + std::strerror(spawned);
        return false;
    }
    // Both checks are needed: the file shows that the mount is up, an answer starting with "{"
    // that the control socket works.
    const bool up = child_process::WaitUntil(
        [&] { return access(Path().c_str(), F_OK) == 0 && Command("device").rfind("{", 0) == 0; }, 10s);
    if (!up) {
        error = "the uinput emulator did not come up";
        Stop();
        return false;
    }
    return true;
#endif
}

void EmulatedUinput::Stop()
{
    using namespace std::chrono_literals;
    // Has to precede the wait below, since the child ends only once its input does.
    if (m_stdinFd >= 0) {
        // The end of its standard input makes the emulator unmount and exit.
        close(m_stdinFd);
        m_stdinFd = -1;
    }
    if (m_pid > 0) {
        child_process::WaitFor(m_pid, 5s);
        m_pid = -1;
    }
    if (!m_mountDir.empty()) {
        // A killed emulator leaves its mount behind; take it down in any case.
        umount2(m_mountDir.c_str(), MNT_DETACH);
        // Comes after the unmount, as remove_all would otherwise walk into the mounted file
        // system.
        m_root.Remove();
        m_mountDir.clear();
    }
}

std::string EmulatedUinput::Command(const std::string& line)
{
    return child_process::SocketCommand(m_controlPath, line);
}

std::vector<std::string> EmulatedUinput::Events()
{
    std::vector<std::string> words;
    std::stringstream all(Command("events"));
    std::string word;
    while (all >> word)
        words.push_back(word);
    return words;
}
