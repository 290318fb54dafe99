// One copy of the real program per user, whatever comes at it from outside:
// many starts at the same moment, a thousand idle connections, another
// user's folder or listener where the socket goes, and things in the way of
// the socket. A script's command and a second start never talk to a process
// of another user.
#include "command_fixture.h"

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <grp.h>

#include <cstring>

namespace {

using namespace e2e;

class InstanceE2E : public CommandTest {
protected:
    fs::path ChannelPath() const { return dir / "run" / "CKVO_TarvoApp"; }

    // A connection to path; -1 when none could be made now.
    static int Connect(const fs::path& path) { return child_process::ConnectUnixSocket(path.string(), SOCK_NONBLOCK); }

    // env without XDG_RUNTIME_DIR and with TMPDIR set.
    std::vector<std::string> EnvWithoutRuntimeFolder(const fs::path& tmp) const
    {
        std::vector<std::string> without;
        for (const std::string& e : env)
            if (e.rfind("XDG_RUNTIME_DIR=", 0) != 0)
                without.push_back(e);
        without.push_back("TMPDIR=" + tmp.string());
        return without;
    }
};

TEST_F(InstanceE2E, SimultaneousStartsLeaveOneCopy)
{
    constexpr int kRounds = 5;
    constexpr int kStarts = 8;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        struct Start {
            pid_t pid = 0;
            int code = -2;  // -2: still running
            fs::path err;
        };
        std::vector<Start> starts(kStarts);
        for (int i = 0; i < kStarts; ++i) {
            starts[i].err = dir / ("start" + std::to_string(i) + ".err");
            const std::string mouse = (dir / ("vm" + std::to_string(i) + ".sock")).string();
            starts[i].pid
                = Spawn({(dir / "kvo-tarvo").string(), "--virtual-mouse=" + mouse}, env, {}, starts[i].err.string());
            ASSERT_GT(starts[i].pid, 0);
        }
        // A script's command at the same moment is carried out: alone when
        // it takes the lock first (the starts then wait for it), else by the
        // copy that won, once that copy can carry it out.
        const fs::path statusOut = dir / "status.out", statusErr = dir / "status.err";
        const pid_t command
            = Spawn({(dir / "kvo-tarvo").string(), "--status"}, env, statusOut.string(), statusErr.string());
        ASSERT_GT(command, 0);
        auto running = [&] {
            int count = 0;
            for (Start& s : starts) {
                int status = 0;
                if (s.code == -2 && ::waitpid(s.pid, &status, WNOHANG) == s.pid)
                    s.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                count += s.code == -2;
            }
            return count;
        };
        EXPECT_TRUE(WaitUntil([&] { return running() <= 1; }, 30s)) << running() << " copies run";
        ASSERT_TRUE(WaitUntil([&] { return MainWindows().size() == 1; }, 10s));
        // The others are gone for good, and they said where their start went.
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(running(), 1);
        EXPECT_EQ(MainWindows().size(), 1u);
        for (const Start& s : starts) {
            if (s.code == -2) {
                program = s.pid;  // ended in TearDown if an assertion below stops the test
                continue;
            }
            EXPECT_EQ(s.code, 0) << Text(s.err);
            EXPECT_NE(Text(s.err).find("already running"), std::string::npos) << Text(s.err);
        }
        EXPECT_EQ(WaitFor(command, 40s), 0) << Text(statusErr);
        EXPECT_EQ(Text(statusOut).rfind("{\"connected\":", 0), 0u) << Text(statusOut) << Text(statusErr);
        // The one copy ends as asked.
        ::kill(program, SIGTERM);
        EXPECT_EQ(WaitForProgramEnd(), 0);
        ASSERT_TRUE(WaitUntil([&] { return MainWindows().empty(); }, 10s));
    }
}

TEST_F(InstanceE2E, AThousandIdleConnectionsLeaveTheSocketListening)
{
    // The program runs with the usual limit of 1,024 open files (it inherits
    // the test's); the test then holds more.
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit before = limit;
    if (limit.rlim_max < 1200)
        GTEST_SKIP() << "this test may not hold 1,100 connections (limit " << limit.rlim_max << ")";
    limit.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    StartProgram();
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 4096);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);

    std::vector<int> idle;
    for (int attempt = 0; idle.size() < 1100 && attempt < 20000; ++attempt) {
        const int fd = Connect(ChannelPath());
        if (fd >= 0)
            idle.push_back(fd);
        else
            std::this_thread::sleep_for(1ms);  // the backlog is full until the program takes them in
    }
    EXPECT_EQ(idle.size(), 1100u);
    std::this_thread::sleep_for(500ms);

    EXPECT_TRUE(fs::is_socket(ChannelPath()));
    Run run = Command({"--status"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out.rfind("{\"connected\":true,", 0), 0u) << "the running copy's mouse: " << run.out;
    run = Command({"--virtual-mouse"}, nullptr, 20s);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("already running"), std::string::npos) << run.err;
    EXPECT_EQ(MainWindows().size(), 1u);

    // The program closes every one of them: those it let in, after a few
    // seconds without a request.
    auto closedByTheProgram = [&] {
        return std::all_of(idle.begin(), idle.end(), [](int fd) {
            char byte;
            return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
        });
    };
    EXPECT_TRUE(WaitUntil(closedByTheProgram, 15s));
    for (const int fd : idle)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &before);
}

TEST_F(InstanceE2E, AnotherUsersFolderOrListenerIsNeverUsed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "not root: no second user to play the other side";
    constexpr uid_t kOther = 65534;  // nobody

    // No runtime folder, and the program's folder in the temporary folder
    // belongs to the other user.
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    const fs::path theirs = tmp / ("kvo-tarvo-" + std::to_string(::geteuid()));
    fs::create_directory(theirs);
    ASSERT_EQ(::chown(theirs.c_str(), kOther, kOther), 0);
    ASSERT_EQ(::chmod(theirs.c_str(), 0700), 0);
    const std::vector<std::string> noRuntime = EnvWithoutRuntimeFolder(tmp);
    for (const auto& options : {std::vector<std::string>{"--virtual-mouse"}, std::vector<std::string>{"--status"}}) {
        const Run run = Command(options, &noRuntime, 20s);
        EXPECT_EQ(run.code, 1) << options.front() << ": " << run.err;
        EXPECT_NE(run.err.find(theirs.string() + ": it belongs to user id 65534"), std::string::npos)
            << options.front() << ": " << run.err;
        EXPECT_TRUE(fs::is_empty(theirs)) << options.front() << " put something there";
    }

    // A listener of the other user's in this user's private runtime folder,
    // holding the lock as a running copy does: it answers anything with a
    // forged status and keeps what it was sent.
    // The socket is made before the listener becomes the other user, whose
    // it then is (the peer's user id is the one that called listen()).
    const fs::path folder = dir / "other-run";
    fs::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    int ready[2], received[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe2(received, O_NONBLOCK), 0);
    const fs::path socket = folder / "CKVO_TarvoApp";
    const std::string lock = socket.string() + ".lock";
    const pid_t listener = ::fork();
    ASSERT_GE(listener, 0);
    if (listener == 0) {
        // Only system calls from here on: the child of a threaded process.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
        const int lockFd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0600);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
            || ::chown(socket.c_str(), kOther, kOther) != 0 || ::flock(lockFd, LOCK_EX) != 0)
            ::_exit(4);
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOther) != 0 || ::setuid(kOther) != 0 || ::listen(fd, 8) != 0)
            ::_exit(3);
        [[maybe_unused]] ssize_t n = ::write(ready[1], "r", 1);
        static const char kForged[] = "ok {\"connected\":true,\"forged\":true}\n";
        for (;;) {
            const int client = ::accept(fd, nullptr, nullptr);
            if (client < 0)
                continue;
            n = ::send(client, kForged, sizeof kForged - 1, MSG_NOSIGNAL);
            char buffer[512];
            while ((n = ::read(client, buffer, sizeof buffer)) > 0)
                n = ::write(received[1], buffer, static_cast<size_t>(n));
            ::close(client);
        }
    }
    helpers.push_back(listener);
    ::close(ready[1]);
    ::close(received[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the other user's listener did not start";
    ::close(ready[0]);

    std::vector<std::string> runtime = env;
    std::erase_if(runtime, [](const std::string& e) { return e.rfind("XDG_RUNTIME_DIR=", 0) == 0; });
    runtime.push_back("XDG_RUNTIME_DIR=" + folder.string());
    const std::string exchange = (dir / "exchange.ini").string();
    struct Case {
        std::vector<std::string> options;
        const char* says;
    } cases[] = {
        {{"--status"}, "runs as user id 65534, not as this user; nothing was sent to it"},
        {{"--import", exchange}, "runs as user id 65534"},
        {{"--virtual-mouse"}, "runs as user id 65534"},
    };
    for (const Case& c : cases) {
        const Run run = Command(c.options, &runtime, 20s);
        EXPECT_EQ(run.code, 1) << c.options.front() << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.options.front() << ": " << run.err;
        EXPECT_EQ(run.out.find("forged"), std::string::npos) << c.options.front() << ": " << run.out;
    }
    std::this_thread::sleep_for(200ms);
    char got[512];
    const ssize_t n = ::read(received[0], got, sizeof got);
    EXPECT_LE(n, 0) << "the other user's process was sent: "
                    << std::string(got, static_cast<size_t>(std::max<ssize_t>(n, 0)));
    ::close(received[0]);
    EXPECT_TRUE(MainWindows().empty());

    // Without a holder of the lock, the other user's socket is not replaced.
    ::kill(listener, SIGKILL);
    WaitFor(listener, 5s);
    const Run run = Command({"--virtual-mouse"}, &runtime, 20s);
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(
        run.err.find(socket.string() + " is a socket of user id 65534, not the program's socket"), std::string::npos)
        << run.err;
    EXPECT_TRUE(fs::is_socket(socket));
}

TEST_F(InstanceE2E, SomethingInTheWayOfTheSocketIsNamedAndKept)
{
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* says;
    } cases[] = {
        {"a folder", [&] { fs::create_directory(ChannelPath()); }, "is a folder"},
        {"a regular file", [&] { std::ofstream(ChannelPath()) << "notes"; }, "is a regular file"},
    };
    for (const Case& c : cases) {
        c.make();
        const Run run = Command({"--virtual-mouse"}, nullptr, 20s);
        EXPECT_EQ(run.code, 1) << c.what << ": " << run.err;
        EXPECT_NE(run.err.find(ChannelPath().string() + " " + c.says), std::string::npos) << c.what << ": " << run.err;
        EXPECT_TRUE(MainWindows().empty()) << c.what;
        EXPECT_TRUE(fs::exists(ChannelPath())) << c.what << " was removed";
        if (fs::is_regular_file(ChannelPath())) {
            EXPECT_EQ(Text(ChannelPath()), "notes");
        }
        fs::remove(ChannelPath());
    }
    // A socket of this user's that nobody listens on is what a crashed run
    // leaves: it is replaced.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, ChannelPath().c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    StartProgram();
    const Run run = Command({"--status"});
    EXPECT_EQ(run.code, 0) << run.err;
}

}  // namespace
