#include "adapters/desktop/system_shell.h"
#include "adapters/system/spawn.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

class SpawnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.Create("kvo-spawn-")) << m_temp.Error();
        m_dir = m_temp.String();
    }
    void TearDown() override
    {
        m_children.WaitForAll(std::chrono::seconds(5));
        m_temp.Remove();
    }
    // Starts argv, waits for it and returns its exit status (-1 when it did not start).
    int Run(const std::vector<std::string>& argv)
    {
        std::atomic<int> status{-1};
        if (m_children.Spawn(argv, [&](int s) { status = s; }) != 0)
            return -1;
        EXPECT_TRUE(m_children.WaitForAll(std::chrono::seconds(5)));
        return status;
    }
    ChildProcesses m_children;
    TempDir m_temp;
    std::string m_dir;
};

}  // namespace

TEST_F(SpawnTest, ArgumentsReachTheProgramLiterallyWithoutAShell)
{
    const std::string name = m_dir + "/a b; touch injected $(id) `id` * > out";
    const int status = Run({"touch", name});
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(std::filesystem::exists(name));
    // A shell would have left other entries, such as injected or out.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), std::filesystem::directory_iterator{}), 1);
}

TEST_F(SpawnTest, MissingProgramReportsNotFound)
{
    EXPECT_EQ(m_children.Spawn({"kvo-no-such-program"}), ENOENT);
    EXPECT_EQ(m_children.Spawn({}), EINVAL);
    EXPECT_FALSE(StartFirstInstalled(m_children, {"kvo-no-such-1", "kvo-no-such-2"}, "test program"));
    EXPECT_TRUE(StartFirstInstalled(m_children, {"kvo-no-such-1", "true"}, "test program"));
}

TEST_F(SpawnTest, ChildRunsInItsOwnSessionAndIsReaped)
{
    // The child copies its own /proc status: fields 1 and 6 are its process
    // and session ids, equal for a session leader.
    const std::string out = m_dir + "/stat";
    ASSERT_EQ(Run({"cp", "/proc/self/stat", out}), 0);
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    // The program name in parentheses may itself contain spaces or brackets, so the fields are
    // counted from after the last closing one.
    const std::string rest = line.substr(line.rfind(')') + 2);
    std::istringstream fields(rest);
    std::string state;
    long ppid = 0, pgrp = 0, session = 0;
    fields >> state >> ppid >> pgrp >> session;
    const long pid = std::stol(line.substr(0, line.find(' ')));
    EXPECT_EQ(session, pid);
    // Reaped: no child of ours is left, zombie or not.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(SpawnTest, OurDescriptorsAreNotInherited)
{
    // It must be above 2, because the standard descriptors are passed on.
    const int fd = open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
    ASSERT_GE(fd, 3);
    const int status = Run({"test", "-e", "/proc/self/fd/" + std::to_string(fd)});
    close(fd);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    // While 0 to 2 are there.
    EXPECT_EQ(Run({"test", "-e", "/proc/self/fd/2"}), 0);
}

namespace {

size_t ThreadsOfOurs()
{
    return static_cast<size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator{}));
}

}  // namespace

TEST(ChildProcessesTest, AnOwnerGoingLeavesNoThreadOfOursAndNoZombie)
{
    // A first thread, so that a sanitizer's own helper thread is there before counting.
    std::thread([] {}).join();
    const size_t threadsBefore = ThreadsOfOurs();
    {
        ChildProcesses children;
        std::atomic<int> exited{0};
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(children.Spawn({"true"}, [&](int) { ++exited; }), 0);
        // A handler may start the next program, as the session lock's fallback does.
        ASSERT_EQ(children.Spawn({"false"}, [&](int) { children.Spawn({"true"}, [&](int) { ++exited; }); }), 0);
        EXPECT_EQ(ThreadsOfOurs(), threadsBefore + 1);  // one reaper for all of them
        ASSERT_TRUE(children.WaitForAll(std::chrono::seconds(5)));
        EXPECT_EQ(exited, 5);
        // Ended but not waited for: the owner's going reaps it.
        ASSERT_EQ(children.Spawn({"true"}), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(ThreadsOfOurs(), threadsBefore);
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}
