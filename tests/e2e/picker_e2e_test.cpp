// The function picker in the real program under a private Xvfb with the
// virtual mouse: a user gives button 2 the second macro through the two
// picker levels, applies, and the virtual mouse then holds device function 31
// (the button reports to the host) for device button 2. Driven with xdotool;
// skips when Xvfb, xdotool or the built program is missing.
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
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Picker geometry of the shipped skin (its "menu" and "submenu" panels).
constexpr int kMenuWidth = 150;
constexpr int kMenuRow = 30;

class PickerXvfb {
public:
    PickerXvfb()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addclosefrom_np(&actions, 4);
        const char* argv[] = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x900x24", nullptr};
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
    ~PickerXvfb()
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

class PickerE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* programDir = std::getenv("KVO_PROGRAM_DIR");
        if (!programDir || !fs::exists(fs::path(programDir) / "kvo-tarvo") ||
            !fs::exists(fs::path(programDir) / "skins"))
            GTEST_SKIP() << "the built program and its skins are missing";
        if (!Installed("xdotool"))
            GTEST_SKIP() << "xdotool is not installed (bash scripts/setup.sh installs it)";
        xvfb = std::make_unique<PickerXvfb>();
        if (xvfb->display.empty())
            GTEST_SKIP() << "Xvfb is not installed or did not start (bash scripts/setup.sh installs it)";

        // The program writes beside itself: run a copy.
        dir = fs::temp_directory_path() / ("kvo_picker_e2e_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "run");
        for (const char* name : {"kvo-tarvo", "config.ini", "Macro.dat"})
            fs::copy(fs::path(programDir) / name, dir / name);
        fs::copy(fs::path(programDir) / "skins", dir / "skins", fs::copy_options::recursive);
        fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
        artefacts = fs::path(programDir).parent_path() / "tests" / "e2e-artefacts";
        fs::create_directories(artefacts);
        socketPath = (dir / "vm.sock").string();
        env = {"DISPLAY=" + xvfb->display, "XDG_RUNTIME_DIR=" + (dir / "run").string(), "HOME=" + dir.string(),
               "LANG=C.UTF-8", "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
        ASSERT_TRUE(LoadSkinLayout((dir / "skins").string()));
    }
    void TearDown() override
    {
        if (program > 0) {
            kill(program, SIGKILL);
            int status;
            waitpid(program, &status, 0);
        }
        ResetSkinState();
        if (!dir.empty())
            fs::remove_all(dir);
    }

    void StartProgram()
    {
        std::vector<std::string> args{(dir / "kvo-tarvo").string(), "--virtual-mouse=" + socketPath};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        ASSERT_EQ(posix_spawnp(&program, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
        // Ready when the virtual mouse holds the profile of the start-up apply.
        for (int i = 0; i < 200; ++i) {
            const std::string state = Command("state");
            if (state.find("\"reports\":") != std::string::npos && state.find("\"reports\":0,") == std::string::npos)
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
        const std::string shell = Tool({"xdotool", "getwindowgeometry", "--shell", window});
        origin = {Field(shell, "X="), Field(shell, "Y=")};
    }

    static int Field(const std::string& text, const std::string& key)
    {
        const size_t at = text.find(key);
        return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + key.size());
    }

    // The device functions of device buttons 1 to 6 in the virtual mouse.
    std::vector<int> DeviceFunctions()
    {
        const std::string state = Command("state");
        std::vector<int> functions;
        size_t at = state.find("\"functions\":[");
        if (at == std::string::npos)
            return functions;
        at += 13;
        while (at < state.size() && state[at] != ']') {
            functions.push_back(std::atoi(state.c_str() + at));
            at = state.find_first_of(",]", at);
            if (at != std::string::npos && state[at] == ',')
                ++at;
        }
        return functions;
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

    // Runs a tool with the test's display (no shell words from outside: every
    // argument is quoted); its standard output.
    std::string Tool(const std::vector<std::string>& args)
    {
        const fs::path out = dir / "tool.out";
        std::string cmd;
        for (const std::string& e : env)
            cmd += "'" + e + "' ";
        for (const std::string& a : args)
            cmd += "'" + a + "' ";
        cmd = "timeout 10 env -i " + cmd + "> '" + out.string() + "' 2>/dev/null";
        if (std::system(cmd.c_str()) != 0)
            return {};
        std::string text;
        if (FILE* f = std::fopen(out.c_str(), "r")) {
            char buffer[512];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                text.append(buffer, n);
            std::fclose(f);
        }
        return text;
    }

    void MoveTo(int x, int y)
    {
        Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
        std::this_thread::sleep_for(250ms);
    }
    void ClickAt(int x, int y)
    {
        Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
        std::this_thread::sleep_for(300ms);
    }
    void ClickEntry(int entry)
    {
        const SkinRect& r = m_rcMain[static_cast<size_t>(entry)];
        ClickAt(origin.first + r.x + r.width / 2, origin.second + r.y + r.height / 2);
    }
    bool PickerShown() { return !Tool({"xdotool", "search", "--onlyvisible", "--name", "MainMenuDlg"}).empty(); }
    void Screenshot(const std::string& name)
    {
        if (Installed("import"))
            Tool({"import", "-window", "root", "-crop", "1100x800+0+0", (artefacts / name).string()});
    }

    std::unique_ptr<PickerXvfb> xvfb;
    fs::path dir, artefacts;
    std::string socketPath;
    std::vector<std::string> env;
    pid_t program = 0;
    std::string window;
    std::pair<int, int> origin;
};

TEST_F(PickerE2E, AssignASecondMacroToButtonTwoAndApply)
{
    StartProgram();
    const int macros = std::atoi(ReadIniString((dir / "Macro.dat").string(), "Macros", "macroNum", "", 16).c_str());
    ASSERT_GE(macros, 2) << "the shipped Macro.dat has at least two macros";

    // Button 2's label; button 1 keeps the primary click, so no warning.
    ClickEntry(18);
    ASSERT_TRUE(PickerShown());
    const SkinRect& label = m_rcMain[18];
    const int left = origin.first + label.x;
    const int top = origin.second + label.y + label.height;

    // Row 9 lists the macros beside the first level, ending with row 9.
    MoveTo(left + kMenuWidth / 2, top + 8 * kMenuRow + kMenuRow / 2);
    const int subTop = top + (9 - macros) * kMenuRow;
    MoveTo(left + kMenuWidth + kMenuWidth / 2, subTop + kMenuRow + kMenuRow / 2);
    Screenshot("picker_macros.png");
    ClickAt(left + kMenuWidth + kMenuWidth / 2, subTop + kMenuRow + kMenuRow / 2);
    EXPECT_FALSE(PickerShown()) << "both levels closed after the choice";

    ClickEntry(3);  // apply
    const std::vector<int> functions = DeviceFunctions();
    ASSERT_EQ(functions.size(), 6u) << Command("state");
    EXPECT_EQ(functions[1], 31) << "device button 2 reports to the host";
    EXPECT_EQ(ReadIniString((dir / "config.ini").string(), "Config6", "K2", "", 16), "42");
    Screenshot("picker_applied.png");
}

TEST_F(PickerE2E, WarningBeforeTheLastPrimaryButtonChanges)
{
    StartProgram();
    ASSERT_TRUE(LoadWarningLayout((dir / "skins").string()));
    // Button 1 is the only primary click of the shipped profile 1.
    const SkinRect& label = m_rcMain[17];
    const int left = origin.first + label.x;
    const int top = origin.second + label.y + label.height;
    const auto centre = [&](int k) {
        const SkinRect& r = g_rcWarn[static_cast<size_t>(k)];
        return std::pair<int, int>{left + r.x + r.width / 2, top + r.y + r.height / 2};
    };

    ClickEntry(17);
    Screenshot("warning.png");
    auto [mx, my] = centre(2);
    ClickAt(mx, my);  // the message: nothing happens
    auto [cx, cy] = centre(1);
    ClickAt(cx, cy);
    EXPECT_FALSE(PickerShown()) << "cancel opens no picker";

    ClickEntry(17);
    auto [ox, oy] = centre(0);
    ClickAt(ox, oy);
    EXPECT_TRUE(PickerShown()) << "continue opens the picker";
    // A click elsewhere on the main page closes it.
    ClickAt(origin.first + 300, origin.second + 280);
    EXPECT_FALSE(PickerShown());
}

}  // namespace
