// The whole program under a private Xvfb with the virtual mouse: record the
// selected macro by typing with xdotool while another X client has the focus,
// stop, save it with the repeat button, then play it with a press of mouse
// button 2 on the virtual mouse; the other client receives the played keys
// and none of the typed ones. Skips when Xvfb, xdotool or the built program
// is missing.
#include "linux_input/xvfb_fixture.h"
#include "macros/macro.h"
#include "profile/ini_file.h"
#include "skin/skin_files.h"

#include "record_x_client.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <fcntl.h>

#include <filesystem>
#include <memory>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A private Xvfb with a screen large enough for the whole window.
class BigXvfb {
public:
    BigXvfb()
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
    ~BigXvfb()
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

constexpr int kKeycodeA = 38;
constexpr int kKeycodeB = 56;

class RecordProgramE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* programDir = std::getenv("KVO_PROGRAM_DIR");
        if (!programDir || !fs::exists(fs::path(programDir) / "kvo-tarvo") ||
            !fs::exists(fs::path(programDir) / "skins") || !fs::exists(fs::path(programDir) / "Macro.dat"))
            GTEST_SKIP() << "the built program, its skins or Macro.dat are missing";
        xvfb = std::make_unique<BigXvfb>();
        if (xvfb->display.empty())
            GTEST_SKIP() << "Xvfb is not installed or did not start (bash scripts/setup.sh installs it)";
        display = xvfb->display;
        if (Run({"xdotool", "version"}) != 0)
            GTEST_SKIP() << "xdotool is not installed (bash scripts/setup.sh installs it)";

        // The program writes beside itself: run a copy.
        dir = fs::temp_directory_path() / ("kvo_record_e2e_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "run");
        fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
        for (const char* name : {"kvo-tarvo", "config.ini", "Macro.dat"})
            fs::copy(fs::path(programDir) / name, dir / name);
        fs::copy(fs::path(programDir) / "skins", dir / "skins", fs::copy_options::recursive);
        ASSERT_TRUE(LoadSkinLayout((dir / "skins").string()));
        socketPath = (dir / "vm.sock").string();

        // The advanced page opens on the macro the file names current; button
        // 2 of the current profile plays that macro.
        LoadMacros((dir / "Macro.dat").string());
        recorded = g_nCurMacro.load();
        ASSERT_GE(recorded, 0);
        ASSERT_LT(recorded, g_nMacroCount.load());
        const std::string config = (dir / "config.ini").string();
        const std::string cur = ReadIniString(config, "Init", "CurConfig", "1", 16);
        ASSERT_TRUE(WriteIniString(config, "Config" + cur, "K2", std::to_string(41 + recorded)));
    }

    void TearDown() override
    {
        if (program > 0) {
            kill(program, SIGTERM);
            Wait(program, 5s);
        }
        ResetSkinState();
        ResetMacroState();
        if (!dir.empty())
            fs::remove_all(dir);
    }

    std::vector<std::string> Env() const
    {
        return {"DISPLAY=" + display, "XDG_RUNTIME_DIR=" + (dir / "run").string(), "HOME=" + dir.string(),
                "LANG=C.UTF-8", "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
    }

    pid_t Spawn(std::vector<std::string> args)
    {
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = Env();
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : 0;
    }

    static int Wait(pid_t pid, std::chrono::milliseconds timeout)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            std::this_thread::sleep_for(10ms);
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }

    // Runs a tool; its exit code, and its first output line in *out.
    int Run(std::vector<std::string> args, std::string* out = nullptr)
    {
        const fs::path outFile = dir.empty() ? fs::path("/dev/null") : dir / "tool.out";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = Env();
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        const int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (err != 0)
            return -1;
        const int code = Wait(pid, 20s);
        if (out) {
            out->clear();
            if (FILE* f = std::fopen(outFile.c_str(), "r")) {
                int c;
                while ((c = std::fgetc(f)) != EOF && c != '\n')
                    out->push_back(static_cast<char>(c));
                std::fclose(f);
            }
        }
        return code;
    }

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

    // Clicks the middle of a skin rectangle of the program's window.
    void Click(const SkinRect& r)
    {
        ASSERT_EQ(Run({"xdotool", "mousemove", "--window", window, std::to_string(r.x + r.width / 2),
                       std::to_string(r.y + r.height / 2), "click", "1"}),
                  0);
        std::this_thread::sleep_for(200ms);
    }

    std::unique_ptr<BigXvfb> xvfb;
    std::string display;
    std::string window;
    fs::path dir;
    std::string socketPath;
    pid_t program = 0;
    int recorded = 0;
};

TEST_F(RecordProgramE2E, RecordSaveAndPlayWithAMouseButton)
{
    program = Spawn({(dir / "kvo-tarvo").string(), "--virtual-mouse=" + socketPath});
    ASSERT_GT(program, 0);
    bool ready = false;
    for (int i = 0; i < 200 && !ready; ++i) {
        const std::string state = Command("state");
        ready = state.find("\"reports\":") != std::string::npos && state.find("\"reports\":0,") == std::string::npos;
        if (!ready)
            std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(ready) << "the program did not start";
    ASSERT_EQ(Run({"xdotool", "search", "--sync", "--name", "岚枢6键宏编程游戏鼠"}, &window), 0);
    ASSERT_FALSE(window.empty());

    OtherClient other(display);
    ASSERT_TRUE(other.Ok());

    Click(m_rcMain[10]);     // the advanced page
    Click(m_rcAdvanced[4]);  // record
    other.TakeFocus();
    ASSERT_EQ(Run({"xdotool", "keydown", "a", "sleep", "0.2", "keydown", "b", "keyup", "a", "keyup", "b"}), 0);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(other.Keys(200).empty()) << "a typed key reached the other client while recording";
    Click(m_rcAdvanced[4]);  // stop
    Click(m_rcAdvanced[5]);  // repeat count: saves Macro.dat

    ResetMacroState();
    LoadMacros((dir / "Macro.dat").string());
    const MacroRecord r = CopyMacro(recorded);
    ASSERT_EQ(r.byEventCount, 4);
    const MacroEvent expected[] = {{0x41, 1}, {0x42, 1}, {0x41, 2}, {0x42, 2}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(r.aEvent[k].byKey, expected[k].byKey) << k;
        EXPECT_EQ(r.aEvent[k].byAction, expected[k].byAction) << k;
    }
    EXPECT_GE(r.awDelay[0], 150);

    // Button 2 carries the macro: its first click starts the driver, the
    // next plays the macro into the focused client.
    other.TakeFocus();
    EXPECT_EQ(Command("press 2"), "ok");
    EXPECT_EQ(Command("release 2"), "ok");
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(Command("press 2"), "ok");
    EXPECT_EQ(Command("release 2"), "ok");
    EXPECT_EQ(other.Keys(1500), (std::vector<int>{kKeycodeA, kKeycodeB, -kKeycodeA, -kKeycodeB}));
}

}  // namespace
