// kvo-hidraw-emu: serves the virtual mouse as a hidraw node through FUSE, so
// that the real hidraw transport can be tested without the hardware.
//
//   kvo-hidraw-emu --mount=DIR [--links=DIR] [--control=SOCKET] [--node=NAME]
//                  [--input-length=N] [--feature-length=N] [--allow-other]
//                  [--deny-write] [--watch-stdin]
//
// DIR (an existing empty folder) gets one regular file NAME (default
// hidraw0) while the mouse is plugged in. With --links, a symbolic link of
// the same name in that folder follows the node, so an inotify watch on the
// folder sees the mouse arrive and leave (a FUSE server cannot announce new
// files to inotify). The control socket takes one command a line: press N,
// release N, unplug, plug, state (the virtual mouse's answers) and log (the
// feature reports received, hex, separated by spaces). "ready" is printed on
// standard output once everything is in place. SIGINT, SIGTERM and, with
// --watch-stdin, the end of standard input unmount and end the program.
#include "hidraw-emu/control_server.h"
#include "hidraw-emu/emulator.h"
#include "hidraw-emu/options.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace hidraw_emu;

namespace {

pthread_t g_mainThread;

// Ends the session loop: the signal interrupts its read of /dev/fuse.
void StopSessionLoop()
{
    pthread_kill(g_mainThread, SIGTERM);
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
            "usage: kvo-hidraw-emu --mount=DIR [--links=DIR] [--control=SOCKET] [--node=NAME]\n"
            "                      [--input-length=N] [--feature-length=N] [--allow-other] [--deny-write]\n"
            "                      [--watch-stdin]\n");
        return 2;
    }
    // The links point at the mount, so they must not depend on the folder
    // the emulator was started in.
    if (char* real = realpath(options.mount.c_str(), nullptr)) {
        options.mount = real;
        std::free(real);
    }

    // Threads started below inherit a mask without the stop signals, so
    // they always reach the session loop's thread.
    g_mainThread = pthread_self();
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    Emulator emulator(options);

    std::vector<std::string> argStrings = {"kvo-hidraw-emu"};
    if (options.allowOther) {
        argStrings.insert(argStrings.end(), {"-o", "allow_other"});
    }
    std::vector<char*> fuseArgv;
    for (std::string& s : argStrings) {
        fuseArgv.push_back(s.data());
    }
    fuse_args args = FUSE_ARGS_INIT(static_cast<int>(fuseArgv.size()), fuseArgv.data());
    fuse_session* session = fuse_session_new(&args, &FuseOperations(), sizeof(fuse_lowlevel_ops), &emulator);
    if (session == nullptr) {
        return 1;
    }
    if (fuse_session_mount(session, options.mount.c_str()) != 0) {
        fuse_session_destroy(session);
        return 1;
    }

    ControlServer control(
        [&emulator](const std::string& line) { return emulator.HandleCommand(line); }, options.control);
    if (!options.control.empty() && !control.Start()) {
        fuse_session_unmount(session);
        fuse_session_destroy(session);
        return 1;
    }

    std::thread stdinWatch;
    int stdinStopFd = -1;
    if (options.watchStdin) {
        stdinStopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        stdinWatch = std::thread([stdinStopFd] {
            for (;;) {
                pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {stdinStopFd, POLLIN, 0}};
                if (poll(fds, 2, -1) < 0 && errno != EINTR) {
                    return;
                }
                if (fds[1].revents != 0) {
                    return;
                }
                if (fds[0].revents != 0) {
                    char buffer[256];
                    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
                    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                        StopSessionLoop();
                        return;
                    }
                }
            }
        });
    }

    emulator.CreateLink();
    if (fuse_set_signal_handlers(session) != 0) {
        return 1;
    }
    pthread_sigmask(SIG_UNBLOCK, &stopSignals, nullptr);
    std::printf("ready\n");
    std::fflush(stdout);

    const int result = fuse_session_loop(session);

    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    emulator.RemoveLink();
    control.Stop();
    if (stdinWatch.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = write(stdinStopFd, &one, sizeof one);
        stdinWatch.join();
        close(stdinStopFd);
    }
    emulator.Shutdown();
    fuse_remove_signal_handlers(session);
    fuse_session_unmount(session);
    fuse_session_destroy(session);
    return result < 0 ? 1 : 0;
}
