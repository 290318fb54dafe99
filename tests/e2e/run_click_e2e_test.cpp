// The run click in the real program: the user's own apply asks for it, but
// a profile the program sends by itself (the mouse plugged in again, a
// script's --profile and --import, the program in front, a wake from sleep,
// the next-profile button) keeps the running driver running, so the first
// press after it acts. Button 2 copies (Ctrl+C to the X server), and the
// presses that reached an action are read back with --reaction-times.
#include "e2e_fixture.h"

#include "core/profile/ini_file.h"
#include "core/profile/program_rules.h"
#include "support/reaction_record.h"

#include <cstdlib>
#include <functional>

// After the test headers: Xlib's macros (None, Status) would clash with theirs.
#include "active_window_client.h"

namespace {

using namespace e2e;

constexpr const char* kPython = "/usr/bin/python3";

class RunClickE2E : public ProgramTest {
protected:
    // The program with these options, as a script starts it; its standard output.
    std::string Command(const std::vector<std::string>& options)
    {
        std::vector<std::string> args = {(dir / "kvo-tarvo").string()};
        args.insert(args.end(), options.begin(), options.end());
        const fs::path out = dir / "command.out";
        const pid_t pid = Spawn(args, env, out.string());
        if (pid <= 0 || WaitFor(pid, 20s) != 0)
            return "failed";
        return Tool({"cat", out.string()});
    }

    size_t ActedPresses() { return reaction_record::Samples(Command({"--reaction-times"})).size(); }

    int Reports()
    {
        const std::string state = Mouse("state");
        const size_t at = state.find("\"reports\":");
        return at == std::string::npos ? -1 : std::atoi(state.c_str() + at + 10);
    }

    std::string CurConfig() { return ReadIniString(RealFileSystem(), config, "Init", "CurConfig"); }

    // A press and release of button 2; true once it copied (one more acted press).
    bool PressCopies()
    {
        const size_t before = ActedPresses();
        if (Mouse("press 2") != "ok" || Mouse("release 2") != "ok")
            return false;
        return WaitUntil([&] { return ActedPresses() == before + 1; }, 5s);
    }

    // The run click: the press starts the driver and does nothing else.
    void RunClick()
    {
        ASSERT_EQ(Mouse("press 2"), "ok");
        ASSERT_EQ(Mouse("release 2"), "ok");
        std::this_thread::sleep_for(300ms);
    }
};

TEST_F(RunClickE2E, OnlyTheUsersApplyAsksForTheRunClick)
{
    // Every profile copies on button 2 and goes to the next profile on button 3.
    for (int number = 1; number <= 5; ++number) {
        const std::string section = "Config" + std::to_string(number);
        ASSERT_TRUE(WriteIniString(RealFileSystem(), config, section, "K2", "31"));
        ASSERT_TRUE(WriteIniString(RealFileSystem(), config, section, "K3", "40"));
    }
    ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Init", "CurConfig", "1"));
    // The program in front: a test program that the rules give profile 3.
    fs::copy_file("/bin/sleep", dir / "alphagame");
    const pid_t game = StartHelper({(dir / "alphagame").string(), "600"});
    ASSERT_GT(game, 0);
    ProgramRules rules;
    rules.enabled = true;
    rules.rules = {{"alphagame", 3}};
    ASSERT_TRUE(SaveProgramRules(RealFileSystem(), config, rules, nullptr));
    // A private bus in the system bus's place, where a stand-in for logind wakes the program.
    const char* source = std::getenv("KVO_SOURCE_DIR");
    const std::string logind = std::string(source ? source : ".") + "/tests/e2e/logind_stand_in.py";
    const bool wakeable = Installed("dbus-daemon") && Tool({kPython, "-c", "import gi; print('yes')"}) == "yes\n";
    if (wakeable) {
        const std::string bus = StartPrivateBus("system.bus");
        ASSERT_NE(bus, "") << "the bus never came up";
        env.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + bus);
    }
    StartProgram();
    TestClient client(xvfb->display);
    ASSERT_TRUE(client.Open());
    const Window gameWindow = client.Create("alphawin", "AlphaWin", game);

    // The start-up asks for the run click; after it the driver acts.
    RunClick();
    ASSERT_TRUE(PressCopies()) << "the driver did not run after the run click";
    const std::string exchange = (dir / "exchange.ini").string();
    ASSERT_EQ(Command({"--export", exchange}), "");

    struct Step {
        const char* name;
        std::function<bool()> apply;  // true once the program's apply is through
    } steps[] = {
        {"the mouse plugged in again",
            [&] {
                const int before = Reports();
                return Mouse("unplug") == "ok" && Mouse("plug") == "ok"
                    && WaitUntil([&] { return Reports() >= before + 8; }, 10s);
            }},
        {"--profile",
            [&] {
                return Command({"--profile", "2"}) == "" && CurConfig() == "2";
            }},
        {"--import",
            [&] {
                const int before = Reports();
                return Command({"--import", exchange}) == "" && Reports() > before;
            }},
        {"the program in front",
            [&] {
                client.Activate(gameWindow);
                return WaitUntil([&] { return CurConfig() == "3"; }, 10s);
            }},
        {"a wake from sleep",
            [&] {
                if (!wakeable) {
                    std::printf("[  NOTE    ] dbus-daemon or python3-gi is missing: no wake-up\n");
                    return true;
                }
                // The watch begins once the start-up is through: the wake-up
                // is sent until the program has heard one.
                const int before = Reports();
                return WaitUntil([&] { return Tool({kPython, logind, "false"}) == "ok\n" && Reports() > before; }, 20s);
            }},
        {"the next-profile button",
            [&] {
                return Mouse("press 3") == "ok" && Mouse("release 3") == "ok"
                    && WaitUntil([&] { return CurConfig() == "4"; }, 10s);
            }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(step.apply()) << "the profile did not reach the mouse";
        std::this_thread::sleep_for(300ms);  // a second report of the same change may still be on its way
        EXPECT_TRUE(PressCopies()) << "the first press after the apply did nothing";
    }

    // The user's own apply asks for the run click again.
    ClickEntry(kMainApply);
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(PressCopies()) << "the user's apply did not ask for the run click";
    EXPECT_TRUE(PressCopies());
}

// Started in the background (as at login) the window is hidden, so no run
// prompt asks anybody for a click: the first press acts.
TEST_F(RunClickE2E, ABackgroundStartAsksForNoRunClick)
{
    ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Init", "CurConfig", "1"));
    ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Config1", "K2", "31"));
    std::vector<std::string> args = ProgramArgs();
    args.push_back("--background");
    program = Spawn(args, env);
    ASSERT_GT(program, 0);
    ASSERT_TRUE(WaitUntil([&] { return MouseApplied(); }, 10s)) << "the start-up apply never reached the mouse";
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(PressCopies()) << "the first press after a background start did nothing";
    kill(program, SIGTERM);
    EXPECT_EQ(WaitForProgramEnd(), 0);
}

}  // namespace
