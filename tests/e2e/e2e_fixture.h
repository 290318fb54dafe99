// What the whole-program tests share: a private Xvfb, a copy of the program
// folder to run (the program writes config.ini and Macro.dat beside itself),
// the mouse it talks to (the virtual mouse through its control socket, or the
// hidraw emulator through --device-dir), X tools run without a shell, and
// bounded waits. Every process a test starts is ended in TearDown, also when
// an assertion failed half-way.
#pragma once

#include "core/window/skin_files.h"
#include "hidraw/emulated_mouse.h"
#include "shell/app/window_title.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/test_ports.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using child_process::Installed;
using child_process::SocketCommand;
using child_process::Spawn;
using child_process::WaitFor;
using child_process::WaitUntil;

// The real program run from a private copy of the built program folder under
// a private Xvfb. Tests call UseEmulatedMouse() before StartProgram() to run
// it against the hidraw emulator instead of the virtual mouse.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* programDir = std::getenv("KVO_PROGRAM_DIR");
        if (!programDir || !fs::exists(fs::path(programDir) / "kvo-tarvo")
            || !fs::exists(fs::path(programDir) / "skins"))
            GTEST_SKIP() << "the built program and its skins are missing";
        if (!Installed("xdotool") || !Installed("import"))
            GTEST_SKIP() << "xdotool or ImageMagick is not installed (bash scripts/setup.sh installs them)";
        xvfb = std::make_unique<XvfbServer>();
        if (xvfb->display.empty())
            GTEST_SKIP() << "Xvfb is not installed or did not start (bash scripts/setup.sh installs it)";

        ASSERT_TRUE(temp.Create("kvo_e2e_")) << temp.Error();
        dir = temp.Path();
        fs::create_directories(dir / "run");
        for (const char* name : {"kvo-tarvo", "config.ini", "Macro.dat"})
            fs::copy(fs::path(programDir) / name, dir / name);
        fs::copy(fs::path(programDir) / "skins", dir / "skins", fs::copy_options::recursive);
        fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
        artefacts = fs::path(programDir).parent_path() / "tests" / "e2e-artefacts";
        fs::create_directories(artefacts);
        socketPath = (dir / "vm.sock").string();
        config = (dir / "config.ini").string();
        env = {"DISPLAY=" + xvfb->display, "XDG_RUNTIME_DIR=" + (dir / "run").string(), "HOME=" + dir.string(),
            "LANG=C.UTF-8", "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
        // The program speaks Chinese, as the tests expect, though the test
        // machines have no Chinese locale; UseLocale() chooses another. The C
        // library's own messages (strerror) stay English, as before.
        env.push_back("LANGUAGE=zh_CN");
        env.push_back("LC_MESSAGES=C");
        ASSERT_TRUE(LoadSkinLayout(skin, TestPorts(), (dir / "skins").string()));
    }

    void TearDown() override
    {
        if (program > 0)
            WaitFor(program, 1ms);
        program = 0;
        for (pid_t helper : helpers)
            if (helper > 0) {
                kill(helper, SIGTERM);
                WaitFor(helper, 3s);
            }
        helpers.clear();
        emulated.reset();
        temp.Remove();
    }

    // Empty when the hidraw emulator runs; else why it cannot (for GTEST_SKIP).
    // options go to the emulator (such as --deny-write).
    std::string UseEmulatedMouse(const std::vector<std::string>& options = {})
    {
        std::string reason = EmulatedMouse::SkipReason();
        if (!reason.empty())
            return reason;
        emulated = std::make_unique<EmulatedMouse>();
        for (const std::string& option : options)
            emulated->AddOption(option);
        if (!emulated->Start(reason)) {
            emulated.reset();
            return reason;
        }
        return {};
    }

    // Starts the program under locale (such as "en_US.UTF-8") alone, so that
    // it chooses its language from it; title is its window's title in that
    // language. The X tools keep the C.UTF-8 locale. Under a locale the
    // machine lacks, Xlib writes a non-ASCII title into WM_NAME as Latin-1,
    // which xdotool cannot match: an empty title finds the window by class.
    void UseLocale(const std::string& locale, const std::string& title)
    {
        programEnv = {"LANG=" + locale};
        windowTitle = title;
    }

    // A control command to whichever mouse the program talks to.
    std::string Mouse(const std::string& line)
    {
        return emulated ? emulated->Command(line) : SocketCommand(socketPath, line);
    }

    // The mouse's state line once it holds the start-up apply.
    bool MouseApplied()
    {
        const std::string state = Mouse("state");
        return state.find("\"reports\":") != std::string::npos && state.find("\"reports\":0,") == std::string::npos;
    }

    std::vector<std::string> ProgramArgs()
    {
        std::vector<std::string> args = {(dir / "kvo-tarvo").string(),
            emulated ? "--device-dir=" + emulated->DeviceDir() : "--virtual-mouse=" + socketPath};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        return args;
    }

    // env with programEnv's variables in place: the program may run under a
    // locale that is not installed, where the tools could not read UTF-8.
    std::vector<std::string> ProgramEnv() const
    {
        std::vector<std::string> all = env;
        // A locale of the test's own is the program's only one: the Chinese
        // of every other test goes.
        if (std::any_of(
                programEnv.begin(), programEnv.end(), [](const std::string& v) { return v.rfind("LANG=", 0) == 0; }))
            std::erase_if(all,
                [](const std::string& v) { return v.rfind("LANGUAGE=", 0) == 0 || v.rfind("LC_MESSAGES=", 0) == 0; });
        for (const std::string& var : programEnv) {
            const std::string name = var.substr(0, var.find('=') + 1);
            std::erase_if(all, [&](const std::string& v) { return v.rfind(name, 0) == 0; });
            all.push_back(var);
        }
        return all;
    }

    void StartProgram()
    {
        program = Spawn(ProgramArgs(), ProgramEnv(), {}, programErrors);
        ASSERT_GT(program, 0);
        ASSERT_TRUE(WaitUntil([&] { return MouseApplied(); }, 10s)) << "the start-up apply never reached the mouse";
        ASSERT_TRUE(WaitUntil([&] { return !MainWindows().empty(); }, 10s)) << "the main window never showed";
        window = MainWindows().front();
    }

    // A helper program (such as a tray host) ended in TearDown.
    pid_t StartHelper(const std::vector<std::string>& args)
    {
        const pid_t pid = Spawn(args, env, (dir / "helper.out").string());
        if (pid > 0)
            helpers.push_back(pid);
        return pid;
    }

    // Starts a private D-Bus daemon listening on dir/<socket>; its address,
    // or "" when it did not come up.
    std::string StartPrivateBus(const std::string& socket)
    {
        const std::string address = "unix:path=" + (dir / socket).string();
        if (StartHelper({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address}) <= 0
            || !WaitUntil([&] { return fs::exists(dir / socket); }, 10s))
            return {};
        return address;
    }

    // Starts a tray host (trayer) at the top right, clear of the 800x600
    // window at the origin; true once its panel shows.
    bool StartTrayer()
    {
        // On a busy machine a trayer now and then never shows its panel: it
        // makes way for a second one.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const pid_t pid = StartHelper({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                "--height", "32", "--SetDockType", "true"});
            if (pid <= 0)
                return false;
            if (WaitUntil([&] { return !VisibleWindows("--class", "trayer").empty(); }, 20s))
                return true;
            kill(pid, SIGKILL);
        }
        return false;
    }

    // Starts openbox on the test's display and waits until it manages windows
    // (it then names itself on the root window). False when it is missing or
    // did not take the display.
    bool StartOpenbox()
    {
        if (!Installed("openbox") || !Installed("xprop"))
            return false;
        // An openbox that lost a race at start-up now and then never takes
        // the display: a second one gets the chance.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (StartHelper({"openbox", "--sm-disable"}) <= 0)
                return false;
            if (WaitUntil(
                    [&] {
                        return Tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id")
                            != std::string::npos;
                    },
                    15s))
                return true;
        }
        return false;
    }

    // The program's tray icon: a mapped window of its class other than the main window.
    std::string ProgramTrayIcon()
    {
        for (const std::string& id : VisibleWindows("--class", "kvo-tarvo"))
            if (id != window)
                return id;
        return {};
    }

    // A window's place on the screen: x, y, width, height.
    std::array<int, 4> WindowGeometry(const std::string& id)
    {
        const std::string shell = Tool({"xdotool", "getwindowgeometry", "--shell", id});
        auto value = [&](const std::string& key) {
            const size_t at = shell.find(key + "=");
            return at == std::string::npos ? 0 : std::atoi(shell.c_str() + at + key.size() + 1);
        };
        return {value("X"), value("Y"), value("WIDTH"), value("HEIGHT")};
    }

    // A window's centre on the screen.
    std::pair<int, int> WindowCentre(const std::string& id)
    {
        const auto [x, y, width, height] = WindowGeometry(id);
        return {x + width / 2, y + height / 2};
    }

    // Runs a tool on the test's display, without a shell; its standard output
    // (empty when it failed or took longer than ten seconds).
    std::string Tool(const std::vector<std::string>& args)
    {
        const fs::path out = dir / "tool.out";
        const pid_t pid = Spawn(args, env, out.string());
        if (pid <= 0 || WaitFor(pid, 10s) != 0)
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

    // Mapped windows that match an xdotool search (--name TEXT, --class TEXT).
    std::vector<std::string> VisibleWindows(const std::string& by, const std::string& what)
    {
        std::vector<std::string> ids;
        std::stringstream lines(Tool({"xdotool", "search", "--onlyvisible", by, what}));
        std::string line;
        while (std::getline(lines, line))
            if (!line.empty())
                ids.push_back(line);
        return ids;
    }

    // The mapped main window, by its title, or by its class when the title
    // is not to be matched (see UseLocale): the program's other windows of
    // that class, the tray icon and the menus, are named for the program.
    std::vector<std::string> MainWindows()
    {
        if (!windowTitle.empty())
            return VisibleWindows("--name", windowTitle);
        std::vector<std::string> ids = VisibleWindows("--class", "kvo-tarvo");
        std::erase_if(ids, [&](const std::string& id) {
            return Tool({"xdotool", "getwindowname", id}) == "kvo-tarvo\n";
        });
        return ids;
    }

    // Hidden to the tray, the program lets its window go and makes a new one
    // (with a new id) at the next show: window follows the one shown.
    bool MainWindowVisible()
    {
        const std::vector<std::string> ids = MainWindows();
        if (!ids.empty())
            window = ids.front();
        return !ids.empty();
    }

    void ClickEntry(int entry)
    {
        const SkinRect& r = skin.mainRects[entry];
        Tool({"xdotool", "mousemove", "--window", window, std::to_string(r.x + r.width / 2),
            std::to_string(r.y + r.height / 2), "click", "1"});
        std::this_thread::sleep_for(150ms);
    }

    void Screenshot(const std::string& name)
    {
        Tool({"import", "-window", "root", "-crop", "800x600+0+0", (artefacts / name).string()});
    }

    // Closes the program through its window menu: Alt+Space, then Close.
    void CloseThroughWindowMenu()
    {
        Tool({"xdotool", "windowfocus", "--sync", window});
        Tool({"xdotool", "key", "--window", window, "alt+space"});
        std::this_thread::sleep_for(300ms);
        Tool({"xdotool", "key", "c"});
    }

    // The program's exit code once it ended (-1 when it had to be killed).
    int WaitForProgramEnd(std::chrono::milliseconds timeout = 10s)
    {
        const int code = WaitFor(program, timeout);
        program = 0;
        return code;
    }

    std::unique_ptr<XvfbServer> xvfb;
    std::unique_ptr<EmulatedMouse> emulated;
    TempDir temp;
    fs::path dir, artefacts;
    std::string socketPath, config;
    std::vector<std::string> env;
    pid_t program = 0;
    // Further options StartProgram passes (such as --input=uinput).
    std::vector<std::string> extraArgs;
    // Variables StartProgram sets for the program only (such as LANG=en_US.UTF-8).
    std::vector<std::string> programEnv;
    // Where StartProgram puts the program's standard error (empty: the test's).
    std::string programErrors;
    std::vector<pid_t> helpers;
    std::string window;
    std::string windowTitle = kWindowTitle;
    // The copied skin's tables, read the way the program reads them.
    SkinLayout skin;
};

}  // namespace e2e
