// kvo-uinput-emu: serves one file named "uinput" through FUSE that answers
// the uinput calls of the program's uinput sink, so that its input can be
// checked without the kernel's uinput module or the rights to it.
//
//   kvo-uinput-emu --mount=DIR [--control=SOCKET] [--watch-stdin]
//
// DIR must be an existing empty folder; the program is pointed at DIR/uinput
// with --uinput-path. The control socket takes one command a line: device
// (the device asked for, as JSON), events (every event written since the last
// clear, as TYPE:CODE:VALUE separated by spaces) and clear. "ready" is printed
// on standard output once the file is there. SIGINT, SIGTERM and, with
// --watch-stdin, the end of standard input unmount it and end the program.
//
// FUSE passes only ioctls whose argument is memory of the size the command
// names, so the bit-setting calls reach this file only when the sink passes
// the bit number by address (it does after the kernel's EFAULT).
#define FUSE_USE_VERSION 35

#include "hidraw-emu/control_server.h"
#include "uinput-emu/uinput_state.h"

#include <fuse.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace uinput_emu;

namespace {

constexpr const char* kFilePath = "/uinput";

UinputState g_state;
pthread_t g_mainThread;

int GetAttr(const char* path, struct stat* st, fuse_file_info*)
{
    std::memset(st, 0, sizeof *st);
    if (std::strcmp(path, "/") == 0) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    if (std::strcmp(path, kFilePath) == 0) {
        st->st_mode = S_IFREG | 0666;
        st->st_nlink = 1;
        return 0;
    }
    return -ENOENT;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
{
    if (std::strcmp(path, "/") != 0)
        return -ENOENT;
    fill(buffer, ".", nullptr, 0, FUSE_FILL_DIR_PLUS);
    fill(buffer, "..", nullptr, 0, FUSE_FILL_DIR_PLUS);
    fill(buffer, kFilePath + 1, nullptr, 0, FUSE_FILL_DIR_PLUS);
    return 0;
}

int Open(const char* path, fuse_file_info* fi)
{
    if (std::strcmp(path, kFilePath) != 0)
        return -ENOENT;
    // Every write reaches us at once, in the order written.
    fi->direct_io = 1;
    fi->nonseekable = 1;
    return 0;
}

int Release(const char*, fuse_file_info*)
{
    g_state.Closed();
    return 0;
}

int Write(const char*, const char* data, size_t size, off_t, fuse_file_info*)
{
    return g_state.Write(data, size);
}

int Ioctl(const char*, unsigned int cmd, void*, fuse_file_info*, unsigned int flags, void* data)
{
    if (flags & FUSE_IOCTL_COMPAT)
        return -ENOSYS;
    const size_t size = _IOC_SIZE(cmd);
    const bool in = (_IOC_DIR(cmd) & _IOC_WRITE) != 0;
    const bool out = (_IOC_DIR(cmd) & _IOC_READ) != 0;
    return g_state.Ioctl(cmd, in ? data : nullptr, in ? size : 0, out ? data : nullptr, out ? size : 0);
}

fuse_operations Operations()
{
    fuse_operations ops{};
    ops.getattr = GetAttr;
    ops.readdir = ReadDir;
    ops.open = Open;
    ops.release = Release;
    ops.write = Write;
    ops.ioctl = Ioctl;
    return ops;
}

struct Options {
    std::string mount;
    std::string control;
    bool watchStdin = false;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--mount=", 0) == 0)
            options.mount = arg.substr(8);
        else if (arg.rfind("--control=", 0) == 0)
            options.control = arg.substr(10);
        else if (arg == "--watch-stdin")
            options.watchStdin = true;
        else
            return false;
    }
    return !options.mount.empty();
}

// Ends the FUSE loop once standard input ends (the test that started us is
// gone), by interrupting the loop's read of /dev/fuse.
void WatchStdin(int stopFd)
{
    for (;;) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents != 0)
            return;
        if (fds[0].revents != 0) {
            char buffer[256];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                pthread_kill(g_mainThread, SIGTERM);
                return;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: kvo-uinput-emu --mount=DIR [--control=SOCKET] [--watch-stdin]\n");
        return 2;
    }

    // Threads started below inherit a mask without the stop signals, so
    // they always reach the FUSE loop's thread.
    g_mainThread = pthread_self();
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stopSignals, s);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::vector<std::string> argStrings = {"kvo-uinput-emu"};
    std::vector<char*> fuseArgv;
    for (std::string& s : argStrings)
        fuseArgv.push_back(s.data());
    fuse_args args = FUSE_ARGS_INIT(static_cast<int>(fuseArgv.size()), fuseArgv.data());
    const fuse_operations ops = Operations();
    fuse* fs = fuse_new(&args, &ops, sizeof ops, nullptr);
    if (!fs)
        return 1;
    if (fuse_mount(fs, options.mount.c_str()) != 0) {
        fuse_destroy(fs);
        return 1;
    }

    hidraw_emu::ControlServer control(
        [](const std::string& line) { return g_state.HandleCommand(line); }, options.control);
    if (!options.control.empty() && !control.Start()) {
        fuse_unmount(fs);
        fuse_destroy(fs);
        return 1;
    }

    std::thread stdinWatch;
    const int stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (options.watchStdin)
        stdinWatch = std::thread(WatchStdin, stopFd);

    fuse_session* session = fuse_get_session(fs);
    if (fuse_set_signal_handlers(session) != 0)
        return 1;
    pthread_sigmask(SIG_UNBLOCK, &stopSignals, nullptr);
    std::printf("ready\n");
    std::fflush(stdout);

    const int result = fuse_loop(fs);

    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    control.Stop();
    if (stdinWatch.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = write(stopFd, &one, sizeof one);
        stdinWatch.join();
    }
    close(stopFd);
    fuse_remove_signal_handlers(session);
    fuse_unmount(fs);
    fuse_destroy(fs);
    return result < 0 ? 1 : 0;
}
