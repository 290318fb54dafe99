// How the real program ends, under a private Xvfb: closing it sends the
// goodbye report to a mouse that outlives the program (the hidraw emulator,
// reached through --device-dir), and with Debian's trayer as the tray host
// hiding puts the program in the tray, a double click on the icon or a
// second start brings the window back, and the tray menu's exit runs the
// whole shutdown. Skips where Xvfb, xdotool, trayer or /dev/fuse is missing.
#include "e2e_fixture.h"

namespace {

using namespace e2e;

constexpr int kHideEntry = 13;

class ShutdownE2E : public ProgramTest {
protected:
    // The program's tray icon: a mapped window of its class other than the main window.
    std::string TrayIcon()
    {
        for (const std::string& id : VisibleWindows("--class", "kvo-tarvo"))
            if (id != window)
                return id;
        return {};
    }

    // The icon's centre on the screen.
    std::pair<int, int> Centre(const std::string& id)
    {
        const std::string shell = Tool({"xdotool", "getwindowgeometry", "--shell", id});
        auto value = [&](const std::string& key) {
            const size_t at = shell.find(key + "=");
            return at == std::string::npos ? 0 : std::atoi(shell.c_str() + at + key.size() + 1);
        };
        return {value("X") + value("WIDTH") / 2, value("Y") + value("HEIGHT") / 2};
    }

    void HideAndExpectTrayIcon(const char* when)
    {
        SCOPED_TRACE(when);
        ClickEntry(kHideEntry);
        EXPECT_TRUE(WaitUntil([&] { return !MainWindowVisible(); })) << "the window stayed mapped";
        EXPECT_TRUE(WaitUntil([&] { return !TrayIcon().empty(); })) << "no tray icon appeared";
    }
};

TEST_F(ShutdownE2E, ClosingSendsTheGoodbyeReportToAMouseThatOutlivesTheProgram)
{
    const std::string reason = UseEmulatedMouse();
    if (!reason.empty())
        GTEST_SKIP() << reason;
    StartProgram();
    EXPECT_NE(Mouse("state").find("\"goodbye\":false"), std::string::npos) << Mouse("state");

    CloseThroughWindowMenu();
    EXPECT_EQ(WaitForProgramEnd(), 0) << "the program ends through its shutdown";
    const std::string state = Mouse("state");
    EXPECT_NE(state.find("\"goodbye\":true"), std::string::npos) << state;
    EXPECT_NE(state.find("\"refused\":0"), std::string::npos) << state;
}

TEST_F(ShutdownE2E, TrayHideDoubleClickSecondStartAndTrayExit)
{
    if (!Installed("trayer"))
        GTEST_SKIP() << "trayer is not installed (bash scripts/setup.sh installs it)";
    // The goodbye report is only visible in a mouse that outlives the program;
    // without /dev/fuse the virtual mouse stands in and only the exit is checked.
    const std::string noEmulator = UseEmulatedMouse();

    ASSERT_TRUE(StartTrayer()) << "trayer did not show its panel";
    StartProgram();
    EXPECT_TRUE(TrayIcon().empty()) << "a tray icon before the window was hidden";

    // Hide, then a double click on the icon brings the window back and takes the icon away.
    HideAndExpectTrayIcon("first hide");
    Screenshot("hidden_to_tray.png");
    auto [x, y] = Centre(TrayIcon());
    Tool(
        {"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "--repeat", "2", "--delay", "80", "1"});
    EXPECT_TRUE(WaitUntil([&] { return MainWindowVisible(); })) << "the double click did not restore the window";
    EXPECT_TRUE(WaitUntil([&] { return TrayIcon().empty(); })) << "the icon stayed after the double click";

    // Hidden again, a second start brings the first window back and exits.
    HideAndExpectTrayIcon("after the double click");
    const pid_t second = Spawn({(dir / "kvo-tarvo").string(), "--virtual-mouse"}, env);
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitFor(second, 10s), 0);
    EXPECT_TRUE(WaitUntil([&] { return MainWindowVisible(); })) << "the second start did not restore the window";

    // Hidden once more, the tray menu's second item ends the program.
    HideAndExpectTrayIcon("after the second start");
    const std::string icon = TrayIcon();
    ASSERT_FALSE(icon.empty());
    std::tie(x, y) = Centre(icon);
    Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "3"});
    ASSERT_TRUE(WaitUntil([&] { return VisibleWindows("--class", "kvo-tarvo").size() >= 2; }))
        << "the tray menu did not open";
    std::this_thread::sleep_for(200ms);
    Tool({"xdotool", "key", "Down", "Down", "Return"});
    EXPECT_EQ(WaitForProgramEnd(), 0) << "the tray menu's exit runs the shutdown";
    if (!noEmulator.empty()) {
        std::printf("[  NOTE    ] goodbye not checked: %s\n", noEmulator.c_str());
        return;
    }
    const std::string state = Mouse("state");
    EXPECT_NE(state.find("\"goodbye\":true"), std::string::npos) << state;
}

}  // namespace
