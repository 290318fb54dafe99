// The real program under a private Xvfb with the virtual mouse: started from
// a copy of the program folder, driven with xdotool, checked through the
// virtual mouse's control socket, config.ini and screenshots (kept in
// tests/e2e-artefacts of the build folder). Skips when Xvfb, xdotool or the
// built program is missing.
#include "profile/ini_file.h"
#include "skin/skin_files.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return 0;
    return pid;
}

// Waits for a child; its exit code, or -1 when it did not end in time (then it is killed).
int WaitFor(pid_t pid, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(20ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

class Xvfb {
public:
    Xvfb()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addclosefrom_np(&actions, 4);
        const char* argv[] = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1024x768x24", nullptr};
        const int err = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (err != 0) {
            m_pid = 0;
            close(fds[0]);
            return;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 10000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (!number.empty())
            display = ":" + number;
    }
    ~Xvfb()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status;
            waitpid(m_pid, &status, 0);
        }
    }
    std::string display;

private:
    pid_t m_pid = 0;
};

bool Installed(const char* program)
{
    const std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

class ProgramE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* programDir = std::getenv("KVO_PROGRAM_DIR");
        if (!programDir || !fs::exists(fs::path(programDir) / "kvo-tarvo") ||
            !fs::exists(fs::path(programDir) / "skins"))
            GTEST_SKIP() << "the built program and its skins are missing";
        if (!Installed("xdotool") || !Installed("import"))
            GTEST_SKIP() << "xdotool or ImageMagick is not installed (bash scripts/setup.sh installs them)";
        xvfb = std::make_unique<Xvfb>();
        if (xvfb->display.empty())
            GTEST_SKIP() << "Xvfb is not installed or did not start (bash scripts/setup.sh installs it)";

        // The program writes config.ini beside itself: run a copy.
        dir = fs::temp_directory_path() / ("kvo_e2e_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "run");
        for (const char* name : {"kvo-tarvo", "config.ini", "Macro.dat"})
            fs::copy(fs::path(programDir) / name, dir / name);
        fs::copy(fs::path(programDir) / "skins", dir / "skins", fs::copy_options::recursive);
        fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
        artefacts = fs::path(programDir).parent_path() / "tests" / "e2e-artefacts";
        fs::create_directories(artefacts);
        socketPath = (dir / "vm.sock").string();
        env = {"DISPLAY=" + xvfb->display, "XDG_RUNTIME_DIR=" + (dir / "run").string(), "HOME=" + dir.string(), "LANG=C.UTF-8",
               "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
        ASSERT_TRUE(LoadSkinLayout((dir / "skins").string()));
    }
    void TearDown() override
    {
        if (program > 0)
            WaitFor(program, 1ms);
        ResetSkinState();
        if (!dir.empty())
            fs::remove_all(dir);
    }

    void StartProgram()
    {
        program = Spawn({(dir / "kvo-tarvo").string(), "--virtual-mouse=" + socketPath}, env);
        ASSERT_GT(program, 0);
        // Ready when the virtual mouse holds the profile of the start-up apply.
        for (int i = 0; i < 200; ++i) {
            if (Command("state").find("\"reports\":") != std::string::npos &&
                Command("state").find("\"reports\":0,") == std::string::npos)
                break;
            std::this_thread::sleep_for(50ms);
        }
        for (int i = 0; i < 100 && window.empty(); ++i) {
            window = Tool({"xdotool", "search", "--onlyvisible", "--name", "岚枢6键宏编程游戏鼠"});
            if (window.empty())
                std::this_thread::sleep_for(100ms);
        }
        ASSERT_FALSE(window.empty());
        window = window.substr(0, window.find('\n'));
    }

    // One line to the control socket, its answer without the newline.
    std::string Command(const std::string& line)
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
        std::string answer;
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            const std::string out = line + "\n";
            (void)!write(fd, out.data(), out.size());
            pollfd p{fd, POLLIN, 0};
            char c;
            while (poll(&p, 1, 3000) > 0 && read(fd, &c, 1) == 1 && c != '\n')
                answer += c;
        }
        close(fd);
        return answer;
    }

    // Runs a tool with the test's display; its standard output.
    std::string Tool(const std::vector<std::string>& args)
    {
        const fs::path out = dir / "tool.out";
        std::string cmd;
        for (const std::string& e : env)
            cmd += "'" + e + "' ";
        for (const std::string& a : args)
            cmd += "'" + a + "' ";
        // No tool may hold the test up for long.
        cmd = "timeout 10 env -i " + cmd + "> '" + out.string() + "' 2>/dev/null";
        if (std::system(cmd.c_str()) != 0)
            return {};
        std::string text;
        FILE* f = std::fopen(out.c_str(), "r");
        if (f) {
            char buffer[512];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                text.append(buffer, n);
            std::fclose(f);
        }
        return text;
    }

    void ClickEntry(int entry)
    {
        const SkinRect& r = m_rcMain[entry];
        Tool({"xdotool", "mousemove", "--window", window, std::to_string(r.x + r.width / 2),
              std::to_string(r.y + r.height / 2), "click", "1"});
        std::this_thread::sleep_for(150ms);
    }
    void Screenshot(const std::string& name)
    {
        Tool({"import", "-window", "root", "-crop", "800x600+0+0", (artefacts / name).string()});
    }

    std::unique_ptr<Xvfb> xvfb;
    fs::path dir, artefacts;
    std::string socketPath;
    std::vector<std::string> env;
    pid_t program = 0;
    std::string window;
};

TEST_F(ProgramE2E, ApplyPagesSecondStartAndClose)
{
    StartProgram();
    const std::string atStart = Command("state");
    EXPECT_NE(atStart.find("\"goodbye\":false"), std::string::npos) << atStart;
    Screenshot("main_page.png");

    // Profile 3 chosen and applied by clicks.
    ClickEntry(6);
    ClickEntry(3);
    const std::string config = (dir / "config.ini").string();
    EXPECT_EQ(ReadIniString(config, "Init", "CurConfig", "", 16), "3");
    const std::string applied = Command("state");
    const std::string wheel = ReadIniString(config, "Config3", "WHEEL_STATUS", "", 16);
    EXPECT_NE(applied.find("\"wheel\":" + wheel), std::string::npos) << applied;
    EXPECT_NE(applied, atStart);

    ClickEntry(10);
    Screenshot("advanced_page.png");
    ClickEntry(11);
    Screenshot("colour_page.png");
    ClickEntry(9);

    // A button of the virtual mouse reaches the program (the run click or an action).
    EXPECT_EQ(Command("press 2"), "ok");
    EXPECT_EQ(Command("release 2"), "ok");
    EXPECT_EQ(Command("press 9").substr(0, 6), "error:");

    // A second start hands over to the first and exits at once.
    const pid_t second = Spawn({(dir / "kvo-tarvo").string(), "--virtual-mouse"}, env);
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitFor(second, 10s), 0);

    // The window's own menu: Alt+Space, then Close.
    Tool({"xdotool", "windowactivate", "--sync", window});
    Tool({"xdotool", "windowfocus", "--sync", window});
    Tool({"xdotool", "key", "--window", window, "alt+space"});
    std::this_thread::sleep_for(300ms);
    Tool({"xdotool", "key", "c"});
    EXPECT_EQ(WaitFor(program, 10s), 0) << "the program ends through its shutdown";
    program = 0;
}

}  // namespace
