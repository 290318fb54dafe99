/*
 * Starts programs without a shell and reaps them on one background thread. Spawn launches a
 * program, opens a pidfd for it and records it in the shared child list; the first recorded child
 * also starts the thread, and later ones wake it through an eventfd. Reap polls that eventfd and
 * the pidfds, collects each ended child and runs its handler. The mutex guards the list, the
 * running count and the stop flag, but is not held during poll, waitpid or a handler.
 */
#include "adapters/system/spawn.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace {

void Wake(int fd)
{
    const uint64_t one = 1;
    while (write(fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

// Gives the raw wait status, so exit code 3 comes back as 768, or -1 when waitpid failed or, under
// WNOHANG, the child still runs.
int WaitFor(pid_t pid, int options)
{
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid, &status, options);
    } while (r < 0 && errno == EINTR);
    return r == pid ? status : -1;
}

}  // namespace

ChildProcesses::~ChildProcesses()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        if (m_wake >= 0)
            Wake(m_wake);
    }
    if (m_reaper.joinable())
        m_reaper.join();
    // With the thread joined and Spawn refusing since m_stop was set, the list can be walked
    // without the lock.
    for (const Child& child : m_children) {
        WaitFor(child.pid, WNOHANG);
        close(child.pidfd);
    }
    if (m_wake >= 0)
        close(m_wake);
}

int ChildProcesses::Spawn(const std::vector<std::string>& argv, std::function<void(int status)> onExit)
{
    if (argv.empty() || argv[0].empty())
        return EINVAL;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers refer to argv's own strings, which outlive the posix_spawnp call.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    std::lock_guard lock(m_mutex);
    if (m_stop)
        return ECANCELED;
    if (m_wake < 0) {
        m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wake < 0)
            return errno;
    }

    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
    // Device handles, sockets and the X connection of ours stay ours even
    // where their opener forgot close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // The mask and default signals set above take effect only through these flags.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int err = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (err != 0)
        return err;

    // The child is ours until reaped, so its pid names no other process yet.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) {
        // Not watchable: it runs on, and is reaped only if it has ended when
        // we stop.
        std::fprintf(stderr, "kvo-tarvo: cannot watch started program %s: %s\n", argv[0].c_str(), std::strerror(errno));
        return 0;
    }
    m_children.push_back(Child{pid, pidfd, std::move(onExit)});
    ++m_running;
    if (!m_reaper.joinable())
        m_reaper = std::thread([this] { Reap(); });
    else
        Wake(m_wake);
    return 0;
}

bool ChildProcesses::WaitForAll(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_allDone.wait_for(lock, timeout, [this] { return m_running == 0; });
}

void ChildProcesses::Reap()
{
    std::vector<pollfd> fds;
    for (;;) {
        fds.clear();
        {
            // The list is copied under the lock so that Spawn can add children while poll blocks.
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            fds.push_back(pollfd{m_wake, POLLIN, 0});
            for (const Child& child : m_children)
                fds.push_back(pollfd{child.pidfd, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "kvo-tarvo: waiting for started programs failed: %s\n", std::strerror(errno));
            return;
        }
        if (fds[0].revents) {
            uint64_t count = 0;
            while (read(m_wake, &count, sizeof count) < 0 && errno == EINTR) {
            }
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            Child ended;
            {
                std::lock_guard lock(m_mutex);
                auto it = m_children.begin();
                // Searched by descriptor, since positions shift: once the first of two ended
                // children is erased, the second moves from index 1 to 0.
                while (it != m_children.end() && it->pidfd != fds[i].fd)
                    ++it;
                if (it == m_children.end())
                    continue;
                // Taken out of the list so that the handler runs unlocked; it may call Spawn,
                // which takes the same mutex.
                ended = std::move(*it);
                m_children.erase(it);
            }
            const int status = WaitFor(ended.pid, 0);
            close(ended.pidfd);
            if (ended.onExit && status != -1)
                ended.onExit(status);
            std::lock_guard lock(m_mutex);
            // Lowered only after the handler: if the last child's handler starts another, the
            // count goes 1, 2, 1 and WaitForAll never sees a passing zero.
            --m_running;
            m_allDone.notify_all();
        }
    }
}
