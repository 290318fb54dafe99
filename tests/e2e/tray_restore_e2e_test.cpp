// Bringing the window back from the tray, with and without a window manager.
// Under openbox a hidden window had been minimised first, and showing it again
// left it iconic (WM_STATE Iconic, _NET_WM_STATE_HIDDEN): the tray icon went
// away and the window never came back. Every way back (a click or a double
// click on the icon, the tray menu's show item, a second start) must leave
// the window mapped and in the normal state; the icon stays all along. Skips where Xvfb, xdotool, xprop, trayer or
// openbox is missing.
#include "e2e_fixture.h"

namespace {

using namespace e2e;

constexpr int kHideEntry = 13;

class TrayRestoreE2E : public ProgramTest, public ::testing::WithParamInterface<bool> {
protected:
    bool WithWindowManager() const { return GetParam(); }

    // Why the window does not count as restored; empty when it does.
    std::string NotRestored()
    {
        if (!MainWindowVisible())
            return "no main window is mapped";
        const std::string info = Tool({"xwininfo", "-id", window});
        const std::string state = Tool({"xprop", "-id", window, "WM_STATE", "_NET_WM_STATE"});
        if (info.find("IsViewable") == std::string::npos)
            return "the window is not viewable:\n" + state;
        if (state.find("_NET_WM_STATE_HIDDEN") != std::string::npos)
            return "_NET_WM_STATE holds _NET_WM_STATE_HIDDEN:\n" + state;
        if (state.find("Iconic") != std::string::npos)
            return "WM_STATE is Iconic:\n" + state;
        // A window manager records the state; without one nobody does.
        if (WithWindowManager() && state.find("window state: Normal") == std::string::npos)
            return "WM_STATE is not Normal:\n" + state;
        return {};
    }

    void Hide(const std::string& before)
    {
        SCOPED_TRACE("hide before " + before);
        ClickEntry(kHideEntry);
        ASSERT_TRUE(WaitUntil([&] { return !MainWindowVisible(); })) << "the window stayed mapped";
        ASSERT_TRUE(WaitUntil([&] { return !ProgramTrayIcon().empty(); })) << "no tray icon appeared";
    }

    void ExpectRestored(const std::string& way)
    {
        SCOPED_TRACE(way);
        std::string why;
        EXPECT_TRUE(WaitUntil([&] { return (why = NotRestored()).empty(); })) << why;
    }
};

TEST_P(TrayRestoreE2E, EveryWayBackFromTheTrayLeavesTheWindowNormalAndMapped)
{
    if (!Installed("trayer") || !Installed("xprop") || !Installed("xwininfo"))
        GTEST_SKIP() << "trayer or x11-utils is not installed (bash scripts/setup.sh installs them)";
    if (WithWindowManager()) {
        if (!Installed("openbox"))
            GTEST_SKIP() << "openbox is not installed (bash scripts/setup.sh installs it)";
        ASSERT_TRUE(StartOpenbox()) << "openbox did not take the display";
    }
    ASSERT_TRUE(StartTrayer()) << "trayer did not show its panel";
    StartProgram();
    ASSERT_EQ(NotRestored(), "");

    // A double click on the icon.
    Hide("the double click");
    auto [x, y] = WindowCentre(ProgramTrayIcon());
    Tool(
        {"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "--repeat", "2", "--delay", "80", "1"});
    ExpectRestored("double click on the tray icon");
    EXPECT_FALSE(ProgramTrayIcon().empty()) << "the icon went after the double click";

    // A single click shows the hidden window, and the next one hides it again.
    Hide("the single click");
    std::tie(x, y) = WindowCentre(ProgramTrayIcon());
    Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    ExpectRestored("a click on the tray icon");
    std::this_thread::sleep_for(700ms);  // a second click, not the end of a double click
    Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    EXPECT_TRUE(WaitUntil([&] { return !MainWindowVisible(); })) << "a click on the icon did not hide the window";
    std::this_thread::sleep_for(700ms);
    Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    ExpectRestored("a click on the tray icon");

    // The tray menu's first item, "显示界面".
    Hide("the tray menu");
    std::tie(x, y) = WindowCentre(ProgramTrayIcon());
    Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "3"});
    ASSERT_TRUE(WaitUntil([&] { return VisibleWindows("--class", "kvo-tarvo").size() >= 2; }))
        << "the tray menu did not open";
    std::this_thread::sleep_for(200ms);
    Tool({"xdotool", "key", "Down", "Return"});
    ExpectRestored("the tray menu's show item");
    EXPECT_FALSE(ProgramTrayIcon().empty()) << "the icon went after the show item";

    // A second start of the program.
    Hide("the second start");
    const pid_t second = Spawn({(dir / "kvo-tarvo").string(), "--virtual-mouse"}, env);
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitFor(second, 10s), 0);
    ExpectRestored("a second start");
    Screenshot(WithWindowManager() ? "restored_under_openbox.png" : "restored_without_wm.png");
}

INSTANTIATE_TEST_SUITE_P(
    WindowManagers, TrayRestoreE2E, ::testing::Values(false, true), [](const ::testing::TestParamInfo<bool>& testInfo) {
        return testInfo.param ? std::string("Openbox") : std::string("NoWindowManager");
    });

}  // namespace
