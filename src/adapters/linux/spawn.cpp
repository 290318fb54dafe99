/*
 * Starts programs with posix_spawnp, each in a session of its own, and gives each child a detached
 * thread that reaps it, so none stays a zombie. Those threads share a mutex-guarded count of
 * children, which WaitForSpawnedChildren waits on until it drops to zero.
 */
#include "adapters/linux/spawn.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

extern char** environ;

namespace {

std::mutex g_childMutex;
std::condition_variable g_childrenDone;
int g_childrenRunning = 0;

void ReapChild(pid_t pid, const std::function<void(int)>& onExit)
{
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    // Runs without the mutex and before the count drops, so a finished wait also covers the
    // callbacks. The status is waitpid's raw value: exit code 3 arrives as 768, to be unpacked
    // with WEXITSTATUS.
    if (onExit && r == pid)
        onExit(status);
    std::lock_guard lock(g_childMutex);
    --g_childrenRunning;
    g_childrenDone.notify_all();
}

}  // namespace

int SpawnProgram(const std::vector<std::string>& argv, std::function<void(int status)> onExit)
{
    if (argv.empty() || argv[0].empty())
        return EINVAL;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
    // Device handles, sockets and the X connection of ours stay ours even
    // where their opener forgot close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // Blocked and ignored signals survive exec, so the child gets an empty mask and default
    // actions.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int err = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (err != 0)
        return err;

    {
        // Counted before the thread exists; otherwise a fast child could be subtracted first and
        // leave the count at -1.
        std::lock_guard lock(g_childMutex);
        ++g_childrenRunning;
    }
    std::thread(ReapChild, pid, std::move(onExit)).detach();
    return 0;
}

bool WaitForSpawnedChildren(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(g_childMutex);
    // True at once when no child is running, false when the timeout passes first.
    return g_childrenDone.wait_for(lock, timeout, [] { return g_childrenRunning == 0; });
}
