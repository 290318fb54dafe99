// How the real program ends, under a private Xvfb: closing it sends the
// goodbye report to a mouse that outlives the program (the hidraw emulator,
// reached through --device-dir), and with Debian's trayer as the tray host
// the icon is there for as long as the program runs, hiding puts the window
// in the tray, a double click on the icon or a second start brings it back,
// and the tray menu's exit runs the whole shutdown. Skips where Xvfb,
// xdotool, trayer or /dev/fuse is missing.
#include "e2e_fixture.h"

namespace {

using namespace e2e;

constexpr int kHideEntry = 13;

class ShutdownE2E : public ProgramTest {
protected:
    void HideAndExpectTrayIcon(const char* when)
    {
        SCOPED_TRACE(when);
        ClickEntry(kHideEntry);
        EXPECT_TRUE(WaitUntil([&] { return !MainWindowVisible(); })) << "the window stayed mapped";
        EXPECT_FALSE(ProgramTrayIcon().empty()) << "the tray icon went with the window";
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
    EXPECT_TRUE(WaitUntil([&] { return !ProgramTrayIcon().empty(); })) << "no tray icon beside the shown window";

    // Hide, then a double click on the icon brings the window back; the icon stays.
    HideAndExpectTrayIcon("first hide");
    Screenshot("hidden_to_tray.png");
    auto [x, y] = WindowCentre(ProgramTrayIcon());
    Tool(
        {"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "--repeat", "2", "--delay", "80", "1"});
    EXPECT_TRUE(WaitUntil([&] { return MainWindowVisible(); })) << "the double click did not restore the window";
    EXPECT_FALSE(ProgramTrayIcon().empty()) << "the icon went after the double click";

    // Hidden again, a second start brings the first window back and exits.
    HideAndExpectTrayIcon("after the double click");
    const pid_t second = Spawn({(dir / "kvo-tarvo").string(), "--virtual-mouse"}, env);
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitFor(second, 10s), 0);
    EXPECT_TRUE(WaitUntil([&] { return MainWindowVisible(); })) << "the second start did not restore the window";

    // Hidden once more, the tray menu's exit (its last item, key X) ends the program.
    HideAndExpectTrayIcon("after the second start");
    const std::string icon = ProgramTrayIcon();
    ASSERT_FALSE(icon.empty());
    std::tie(x, y) = WindowCentre(icon);
    Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "3"});
    ASSERT_TRUE(WaitUntil([&] { return VisibleWindows("--class", "kvo-tarvo").size() >= 2; }))
        << "the tray menu did not open";
    std::this_thread::sleep_for(200ms);
    Tool({"xdotool", "key", "x"});
    EXPECT_EQ(WaitForProgramEnd(), 0) << "the tray menu's exit runs the shutdown";
    if (!noEmulator.empty()) {
        std::printf("[  NOTE    ] goodbye not checked: %s\n", noEmulator.c_str());
        return;
    }
    const std::string state = Mouse("state");
    EXPECT_NE(state.find("\"goodbye\":true"), std::string::npos) << state;
}

}  // namespace
