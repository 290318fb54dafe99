// The start at login, under a private Xvfb: --background starts the program
// with no window, also where there is no tray yet (its icon shows once a tray
// appears, and a second start shows the window), and the start-at-login items
// of the window menu and the tray menu write and remove the XDG autostart
// entry, each time from what the file says when the menu opens. Skips where
// Xvfb, xdotool or trayer is missing.
#include "e2e_fixture.h"

#include <fstream>
#include <iterator>

namespace {

using namespace e2e;

constexpr int kHideEntry = 13;

class BackgroundE2E : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The entry goes under XDG_CONFIG_HOME when it is set.
        env.push_back("XDG_CONFIG_HOME=" + (dir / "xdg").string());
        entry = dir / "xdg" / "autostart" / "kvo-tarvo.desktop";
    }

    std::string Entry()
    {
        std::ifstream in(entry);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The window menu's start-at-login item (Alt+Space, then L).
    void WindowMenuLoginStart()
    {
        Tool({"xdotool", "windowfocus", "--sync", window});
        Tool({"xdotool", "key", "--window", window, "alt+space"});
        std::this_thread::sleep_for(300ms);
        Tool({"xdotool", "key", "l"});
    }

    // The tray menu's start-at-login item (key L).
    void TrayMenuLoginStart()
    {
        // The last menu is gone first: a click while it still closes would go
        // to closing it. A click the tray did not pass on (a busy machine) is
        // made again, a bounded number of times.
        auto menuShows = [&] { return VisibleWindows("--class", "kvo-tarvo").size() >= 2; };
        ASSERT_TRUE(WaitUntil([&] { return !menuShows(); }, 10s)) << "the last tray menu stayed open";
        const auto [x, y] = WindowCentre(ProgramTrayIcon());
        bool open = false;
        for (int attempt = 0; attempt < 3 && !open; ++attempt) {
            Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "3"});
            open = WaitUntil(menuShows, 5s);
        }
        ASSERT_TRUE(open) << "the tray menu did not open";
        std::this_thread::sleep_for(200ms);
        Tool({"xdotool", "key", "l"});
    }

    fs::path entry;
};

TEST_F(BackgroundE2E, StartsHiddenWithoutATrayAndShowsItsIconOnceATrayAppears)
{
    if (!Installed("trayer"))
        GTEST_SKIP() << "trayer is not installed (bash scripts/setup.sh installs it)";
    std::vector<std::string> args = ProgramArgs();
    args.push_back("--background");
    program = Spawn(args, env);
    ASSERT_GT(program, 0);
    ASSERT_TRUE(WaitUntil([&] { return MouseApplied(); }, 10s)) << "the start-up apply never reached the mouse";
    EXPECT_FALSE(MainWindowVisible()) << "a background start showed its window";
    EXPECT_TRUE(ProgramTrayIcon().empty());

    // A tray showing up later, as it may while a session starts.
    ASSERT_TRUE(StartTrayer()) << "trayer did not show its panel";
    EXPECT_TRUE(WaitUntil([&] { return !ProgramTrayIcon().empty(); }, 10s)) << "no tray icon appeared";
    EXPECT_FALSE(MainWindowVisible());

    // A second start shows the window.
    const pid_t second = Spawn({(dir / "kvo-tarvo").string(), "--virtual-mouse"}, env);
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitFor(second, 10s), 0);
    EXPECT_TRUE(WaitUntil([&] { return MainWindowVisible(); }, 10s)) << "the second start did not show the window";

    kill(program, SIGTERM);
    EXPECT_EQ(WaitForProgramEnd(), 0);
}

TEST_F(BackgroundE2E, StartAtLoginItemsWriteAndRemoveTheAutostartEntry)
{
    if (!Installed("trayer"))
        GTEST_SKIP() << "trayer is not installed (bash scripts/setup.sh installs it)";
    ASSERT_TRUE(StartTrayer()) << "trayer did not show its panel";
    StartProgram();
    ASSERT_FALSE(fs::exists(entry));

    // The window menu writes the entry, which runs this program in the background.
    WindowMenuLoginStart();
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(entry); })) << "the window menu wrote no entry";
    const std::string text = Entry();
    EXPECT_NE(text.find("\nExec=" + (dir / "kvo-tarvo").string() + " --background\n"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << text;

    // Removed by hand, the item is off when the menu opens again: it writes.
    fs::remove(entry);
    WindowMenuLoginStart();
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(entry); })) << "the menu did not see the entry gone";
    WindowMenuLoginStart();
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(entry); })) << "the window menu did not remove the entry";

    // The tray menu, likewise.
    ClickEntry(kHideEntry);
    ASSERT_TRUE(WaitUntil([&] { return !ProgramTrayIcon().empty() && !MainWindowVisible(); }))
        << "the window did not go to the tray";
    TrayMenuLoginStart();
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(entry); })) << "the tray menu wrote no entry";
    fs::remove(entry);
    TrayMenuLoginStart();
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(entry); })) << "the tray menu did not see the entry gone";
    TrayMenuLoginStart();
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(entry); })) << "the tray menu did not remove the entry";
    Screenshot("background_tray.png");
}

TEST_F(BackgroundE2E, EntryOfAProgramAtAPathWithAPercentSignStartsThroughGlib)
{
    // GNOME's autostart starts the entry through GLib's Gio.DesktopAppInfo.
    const char* python = "/usr/bin/python3";
    if (Tool({python, "-c", "import gi; print('yes')"}) != "yes\n")
        GTEST_SKIP() << "python3-gi is missing (bash scripts/setup.sh installs it)";
    const fs::path folder = dir / "100% \"mine\"";
    fs::create_directories(folder);
    for (const char* name : {"kvo-tarvo", "config.ini", "Macro.dat", "skins"})
        fs::rename(dir / name, folder / name);
    const fs::path executable = folder / "kvo-tarvo";
    program = Spawn({executable.string(), "--virtual-mouse=" + socketPath}, env);
    ASSERT_GT(program, 0);
    ASSERT_TRUE(WaitUntil([&] { return MouseApplied(); }, 10s)) << "the start-up apply never reached the mouse";
    ASSERT_TRUE(WaitUntil([&] { return MainWindowVisible(); }, 10s)) << "the main window never showed";
    window = MainWindows().front();
    WindowMenuLoginStart();
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(entry); })) << "the window menu wrote no entry";
    CloseThroughWindowMenu();
    ASSERT_EQ(WaitForProgramEnd(), 0);

    // In the program's place, one that records how it was started.
    const fs::path argv = dir / "argv";
    fs::remove(executable);
    std::ofstream(executable) << "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > '" << argv.string() << "'\n";
    fs::permissions(executable, fs::perms::owner_all);
    const char* source = std::getenv("KVO_SOURCE_DIR");
    const std::string probe = std::string(source ? source : ".") + "/tests/profile/desktop_entry_launch.py";
    EXPECT_EQ(Tool({python, probe, entry.string(), argv.string()}), "started\n") << Entry();
    std::ifstream in(argv, std::ios::binary);
    EXPECT_EQ(
        std::string(std::istreambuf_iterator<char>(in), {}), executable.string() + std::string("\0--background\0", 14))
        << Entry();
}

}  // namespace
