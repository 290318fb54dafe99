// How the real program deals with the process around it, under a private
// Xvfb: a termination signal (SIGTERM, SIGINT, SIGHUP) runs the same shutdown
// as closing the window, so a macro that holds a key lets it go, the pointer
// acceleration is put back and the mouse gets its goodbye; and the control
// socket path of --virtual-mouse=PATH only ever replaces a stale socket,
// never a file or a socket another program listens on.
#include "core/macros/macro.h"
#include "core/profile/ini_file.h"
#include "e2e_fixture.h"
#include "support/test_ports.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <sys/stat.h>

#include <fstream>

namespace {

using namespace e2e;

constexpr uint8_t kVirtualKeyA = 0x41;

// An X client of the test's own that stays connected while the program ends.
class Observer {
public:
    explicit Observer(const std::string& display) : m_display(XOpenDisplay(display.c_str())) { }
    ~Observer()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;
    bool Ok() const { return m_display != nullptr; }

    bool KeyDown(KeySym keysym)
    {
        const KeyCode code = XKeysymToKeycode(m_display, keysym);
        char keys[32] = {};
        XQueryKeymap(m_display, keys);
        return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
    }

    // The pointer acceleration as numerator/denominator.
    std::pair<int, int> Acceleration()
    {
        int numerator = 0, denominator = 0, threshold = 0;
        XGetPointerControl(m_display, &numerator, &denominator, &threshold);
        return {numerator, denominator};
    }

private:
    Display* m_display;
};

class ProcessE2E : public ProgramTest {
protected:
    // Button 4 of profile 1 plays a macro that presses A and waits a minute
    // before it lets go; the profile's pointer speed (8) changes the
    // acceleration on apply.
    void AssignHoldingMacro()
    {
        MacroTable macros;
        macros.Load(TestPorts(), (dir / "Macro.dat").string());
        const auto added = macros.Add(u"hold A");
        ASSERT_TRUE(added.has_value());
        const int m = added->index;
        ASSERT_TRUE(macros.InsertEvent(m, 0, kVirtualKeyA, MACRO_ACTION_PRESS));
        ASSERT_TRUE(macros.InsertEvent(m, 1, kVirtualKeyA, MACRO_ACTION_RELEASE));
        ASSERT_TRUE(macros.SetDelay(m, 0, 60000));
        ASSERT_TRUE(macros.Save(TestPorts(), (dir / "Macro.dat").string()));
        ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Init", "CurConfig", "1"));
        ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Config1", "K4", std::to_string(41 + m)));
        ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Config1", "MACRO_MODE2", "0"));
        ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Config1", "DPI_SPEED", "8"));
    }

    struct Run {
        int exitCode;       // -1 while it still ran (it is then ended)
        bool answered;      // the control socket at the path answered
        std::string error;  // what it wrote on standard error
    };

    // Starts the program with --virtual-mouse=PATH and waits until it either
    // ended or answers on the path.
    Run RunWithSocketPath(const std::string& path)
    {
        const fs::path err = dir / "stderr.txt";
        const pid_t pid = Spawn({(dir / "kvo-tarvo").string(), "--virtual-mouse=" + path}, env, {}, err.string());
        if (pid == 0)
            return {-1, false, "could not start"};
        program = pid;

        Run run{-1, false, {}};
        int status = 0;
        bool ended = false;
        WaitUntil(
            [&] {
                if (waitpid(pid, &status, WNOHANG) == pid)
                    return ended = true;
                return run.answered = SocketCommand(path, "state").find("\"functions\"") != std::string::npos;
            },
            10s);
        if (ended) {
            program = 0;
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        } else {
            kill(pid, SIGKILL);
            WaitForProgramEnd();
        }
        std::ifstream in(err);
        run.error.assign(std::istreambuf_iterator<char>(in), {});
        return run;
    }
};

TEST_F(ProcessE2E, TerminationSignalsRunTheShutdownAndLetGoOfAHeldKey)
{
    // The goodbye report is only visible in a mouse that outlives the program;
    // without /dev/fuse the virtual mouse stands in and the rest is checked.
    const std::string noEmulator = UseEmulatedMouse();
    AssignHoldingMacro();
    Observer observer(xvfb->display);
    ASSERT_TRUE(observer.Ok());
    const auto initialAcceleration = observer.Acceleration();

    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        StartProgram();
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(WaitUntil([&] { return observer.Acceleration() != initialAcceleration; }))
            << "the profile's pointer speed was not applied";

        // The run click starts the driver; the next press plays the macro.
        ASSERT_EQ(Mouse("press 4"), "ok");
        ASSERT_EQ(Mouse("release 4"), "ok");
        std::this_thread::sleep_for(200ms);
        ASSERT_EQ(Mouse("press 4"), "ok");
        ASSERT_TRUE(WaitUntil([&] { return observer.KeyDown(XK_a); })) << "the macro did not press A";
        ASSERT_EQ(Mouse("release 4"), "ok");
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(observer.KeyDown(XK_a)) << "the macro let go of A before its delay";

        kill(program, signal);
        EXPECT_EQ(WaitForProgramEnd(), 0) << "the signal did not end the program through its shutdown";
        EXPECT_FALSE(observer.KeyDown(XK_a)) << "A stays held on the X server";
        EXPECT_EQ(observer.Acceleration(), initialAcceleration) << "the pointer acceleration was not put back";
        if (noEmulator.empty()) {
            const std::string state = Mouse("state");
            EXPECT_NE(state.find("\"goodbye\":true"), std::string::npos) << state;
            // The next run starts from a mouse that has not said goodbye yet.
            emulated.reset();
            ASSERT_EQ(UseEmulatedMouse(), "");
        }
    }
    if (!noEmulator.empty())
        std::printf("[  NOTE    ] goodbye not checked: %s\n", noEmulator.c_str());
}

TEST_F(ProcessE2E, TerminationSignalsEndAStartUpThatShowsAMessage)
{
    // With a config.ini it may not write, the start-up's save says so in a
    // message box and waits for its answer; a logout or Ctrl+C must still end
    // the program.
    ASSERT_EQ(::chmod(config.c_str(), 0444), 0);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        // The last run's message is gone before the next run's is looked for.
        ASSERT_TRUE(WaitUntil([&] { return VisibleWindows("--name", "^岚枢$").empty(); }, 10s));
        const fs::path err = dir / "stderr.txt";
        program = Spawn(ProgramArgs(), ProgramEnv(), {}, err.string());
        ASSERT_GT(program, 0);
        auto standardError = [&] {
            std::ifstream in(err);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        ASSERT_TRUE(WaitUntil([&] { return !VisibleWindows("--name", "^岚枢$").empty(); }, 15s))
            << "no message about the failed save: " << standardError();
        kill(program, signal);
        EXPECT_EQ(WaitForProgramEnd(15s), 0) << "the signal did not end the program: " << standardError();
        EXPECT_NE(standardError().find("\"goodbye\":true"), std::string::npos)
            << "no orderly shutdown: " << standardError();
    }
}

TEST_F(ProcessE2E, AFloodOfDpiPressesLeavesTheMousesLevelInTheFile)
{
    // Button 4 of profile 1 cycles through the four levels, so each press
    // changes the level.
    ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Init", "CurConfig", "1"));
    ASSERT_TRUE(UpdateIniFile(RealFileSystem(), config, [](IniFile& file) {
        file.Set("Config1", "K4", "6");
        for (int level = 1; level <= 4; ++level)
            file.Set("Config1", "DPI_SET_EN" + std::to_string(level), "1");
    }));
    auto levelIn = [](const std::string& state) {
        const size_t at = state.find("\"level\":");
        return at == std::string::npos ? std::string("?") : state.substr(at + 8, 1);
    };
    // Once the presses stop the file holds the mouse's level; and also when
    // a termination signal comes right after them.
    for (const bool signalAtOnce : {false, true}) {
        SCOPED_TRACE(signalAtOnce ? "signal at once" : "presses stopped");
        const fs::path err = dir / "stderr.txt";
        program = Spawn(ProgramArgs(), ProgramEnv(), {}, err.string());
        ASSERT_GT(program, 0);
        ASSERT_TRUE(WaitUntil([&] { return MouseApplied(); }, 10s)) << "the start-up apply never reached the mouse";
        // The run click starts the driver.
        ASSERT_EQ(Mouse("press 4"), "ok");
        ASSERT_EQ(Mouse("release 4"), "ok");
        std::this_thread::sleep_for(200ms);

        constexpr size_t kPresses = 20000;
        std::string lines;
        for (size_t i = 0; i < kPresses; ++i)
            lines += "press 4\nrelease 4\n";
        ASSERT_EQ(child_process::SocketFlood(socketPath, lines, 2 * kPresses), 2 * kPresses);
        if (!signalAtOnce) {
            const std::string level = levelIn(Mouse("state"));
            EXPECT_TRUE(WaitUntil(
                [&] { return ReadIniString(RealFileSystem(), config, "Config1", "DPI_LEVEL", "", 16) == level; }, 30s))
                << "the file never got the mouse's level " << level;
        }
        kill(program, SIGTERM);
        ASSERT_EQ(WaitForProgramEnd(30s), 0);
        std::ifstream in(err);
        const std::string error(std::istreambuf_iterator<char>(in), {});
        const size_t exit = error.find("the virtual mouse at exit: ");
        ASSERT_NE(exit, std::string::npos) << error;
        EXPECT_EQ(ReadIniString(RealFileSystem(), config, "Config1", "DPI_LEVEL", "", 16), levelIn(error.substr(exit)))
            << error.substr(exit);
    }
}

TEST_F(ProcessE2E, ControlSocketPathReplacesOnlyAStaleSocket)
{
    // A socket another program listens on.
    const fs::path live = dir / "live.sock";
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", live.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 4), 0);

    // A socket file left behind by a program that ended.
    const fs::path stale = dir / "stale.sock";
    const int old = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", stale.c_str());
    ASSERT_EQ(bind(old, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(old);

    const fs::path file = dir / "notes.txt";
    std::ofstream(file) << "keep me\n";
    const fs::path folder = dir / "folder";
    fs::create_directories(folder / "inside");
    const fs::path link = dir / "link.sock";
    fs::create_symlink(stale, link);

    struct Case {
        const char* what;
        fs::path path;
        bool refused;
    };
    const Case cases[] = {
        {"a regular file", file, true},
        {"a folder", folder, true},
        {"a symbolic link to a stale socket", link, true},
        {"a socket another program listens on", live, true},
        {"a stale socket", stale, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Run run = RunWithSocketPath(c.path.string());
        if (c.refused) {
            EXPECT_EQ(run.exitCode, 2) << run.error;
            EXPECT_NE(run.error.find(c.path.string()), std::string::npos)
                << "the message does not name the path: " << run.error;
        } else {
            EXPECT_TRUE(run.answered) << "the program did not take the stale socket's place: " << run.error;
        }
    }
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me\n");
    EXPECT_TRUE(fs::is_directory(folder / "inside"));
    EXPECT_TRUE(fs::is_symlink(link));
    // The listening program keeps its socket and still takes connections.
    struct stat st { };
    EXPECT_EQ(lstat(live.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", live.c_str());
    EXPECT_EQ(connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(client);
    close(listener);
}

}  // namespace
