// A start in the background makes no window until one is shown, under a
// private Xvfb with a StatusNotifier host (Debian's status-notifier-watcher
// and gtk-sni-tray-standalone) and the accessibility bus on a private session
// bus: a profile chosen in the tray menu goes to the mouse, the per-program
// rules dialog opens from it and the menu's exit ends the program with its
// goodbye, while none of the window's skin files is
// ever opened (the skin folder is watched with inotify); a window shown later
// is made then and shows the profile the tray applied, as a screen reader
// reads it; an outline that cannot be read is named at that first show and
// the driver goes on in the tray. Skips where Xvfb, xdotool, D-Bus, at-spi2-core, pyatspi or the
// two host programs are missing.
#include "atspi_fixture.h"
#include "core/profile/ini_file.h"
#include "opened_files.h"
#include "status_notifier_host.h"
#include "support/image_files.h"
#include "support/qt_app.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>

namespace {

using namespace e2e;

// The files of the window's skin: its tables and its outline.
const std::set<std::string> kWindowFiles
    = {"skin_main.ini", "skin_color.ini", "skin_advance.ini", "LBWarning.ini", "main_mask.jpg"};

class WindowOnDemandE2E : public AtSpiTest {
protected:
    void SetUp() override
    {
        AtSpiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* tool : {"status-notifier-watcher", "gtk-sni-tray-standalone"})
            if (!Installed(tool))
                GTEST_SKIP() << tool << " is not installed (bash scripts/setup.sh installs it)";
        EnsureQtApp();
        std::string address;
        for (const std::string& variable : env)
            if (variable.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0)
                address = variable.substr(variable.find('=') + 1);
        ASSERT_FALSE(address.empty());
        host = std::make_unique<HostView>(address);
        ASSERT_GT(StartHelper({"status-notifier-watcher"}), 0);
        ASSERT_GT(StartHelper({"gtk-sni-tray-standalone", "--top", "--end"}), 0);
        ASSERT_TRUE(WaitUntil([&] { return host->HostRegistered(); }, 20s)) << "the host did not register";
        opened = std::make_unique<OpenedFiles>((dir / "skins").string());
        ASSERT_TRUE(opened->Watching());
    }

    // Started in the background, its item registered and the start-up's
    // profile sent.
    void StartInTheBackground()
    {
        programErrors = (dir / "program.err").string();
        std::vector<std::string> args = ProgramArgs();
        args.push_back("--background");
        program = Spawn(args, ProgramEnv(), {}, programErrors);
        ASSERT_GT(program, 0);
        ASSERT_TRUE(WaitUntil([&] { return MouseApplied(); }, 10s)) << "the start-up apply never reached the mouse";
        ASSERT_TRUE(WaitUntil([&] { return host->FindItem(); }, 10s)) << "no item registered with the watcher";
    }

    // Profile 3 chosen in the tray menu: the mouse has it, config.ini and the
    // menu name it.
    void ChooseProfile3()
    {
        ASSERT_TRUE(WaitUntil([&] { return Item("配置 3") && Item("配置 3")->enabled; }))
            << "the menu offers no profile 3";
        ASSERT_TRUE(host->Click(Item("配置 3")->id));
        EXPECT_TRUE(WaitUntil([&] { return Mouse("state").find("\"level\":1,") != std::string::npos; }))
            << Mouse("state");
        EXPECT_TRUE(WaitUntil([&] { return ReadIniString(RealFileSystem(), config, "Init", "CurConfig") == "3"; }))
            << "config.ini does not name the profile chosen";
        EXPECT_TRUE(WaitUntil([&] {
            const auto marked = Item("配置 3");
            return marked && marked->toggleState == 1;
        })) << "the menu does not mark the profile";
    }

    // The window's files the program opened since the last look.
    std::string WindowFilesOpened()
    {
        std::string names;
        for (const std::string& name : opened->Opened())
            if (kWindowFiles.count(name))
                names += (names.empty() ? "" : ", ") + name;
        return names.empty() ? "none" : names;
    }

    // The menu's item whose label starts with text, or none.
    std::optional<MenuItem> Item(const std::string& text)
    {
        for (const MenuItem& item : host->Layout())
            if (item.label.rfind(text, 0) == 0)
                return item;
        return std::nullopt;
    }

    std::string Errors()
    {
        std::ifstream in(programErrors);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::unique_ptr<HostView> host;
    std::unique_ptr<OpenedFiles> opened;
};

TEST_F(WindowOnDemandE2E, TheTrayMenuAppliesAProfileAndExitsWithNoWindowEverMade)
{
    StartInTheBackground();
    ChooseProfile3();
    if (HasFatalFailure())
        return;
    // The per-program rules dialog opens on its own, with no window under it.
    const auto rules = Item("按程序切换配置");
    ASSERT_TRUE(rules);
    ASSERT_TRUE(host->Click(rules->id));
    ASSERT_TRUE(WaitUntil([&] { return !VisibleWindows("--name", "^按程序切换配置$").empty(); }, 10s))
        << "the rules dialog did not open";
    EscapeDialogs();
    EXPECT_TRUE(WaitUntil([&] { return VisibleWindows("--name", "^按程序切换配置$").empty(); }))
        << "the rules dialog stayed";
    const auto exit = Item("退出驱动");
    ASSERT_TRUE(exit);
    ASSERT_TRUE(host->Click(exit->id));
    EXPECT_EQ(WaitForProgramEnd(), 0) << Errors();
    EXPECT_NE(Errors().find("\"goodbye\":true"), std::string::npos) << Errors();
    EXPECT_EQ(WindowFilesOpened(), "none") << "the skin of a window nobody asked for was read";
}

TEST_F(WindowOnDemandE2E, AWindowShownLaterIsMadeThenAndShowsTheProfileTheTrayApplied)
{
    StartInTheBackground();
    ChooseProfile3();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(WindowFilesOpened(), "none") << "the skin of a window nobody asked for was read";
    EXPECT_FALSE(MainWindowVisible());

    ASSERT_TRUE(host->CallItem("Activate", 10, 10));
    ASSERT_TRUE(WaitUntil([&] { return MainWindowVisible(); }, 10s)) << "a click did not show the window";
    window = MainWindows().front();
    EXPECT_NE(WindowFilesOpened(), "none") << "the window shown read no skin";
    EXPECT_TRUE(TreeShows("radio button|配置 3|checked")) << Probe({"tree"});
    EXPECT_TRUE(TreeShows("radio button|配置 1|")) << Probe({"tree"});
    EXPECT_FALSE(Has(Tree(), "radio button|配置 1|checked")) << Probe({"tree"});

    kill(program, SIGTERM);
    EXPECT_EQ(WaitForProgramEnd(), 0) << Errors();
}

// An outline that cannot be read is found at the first show: the message
// names it, as at a start in the foreground, and the program goes on driving
// the mouse from the tray instead of ending.
TEST_F(WindowOnDemandE2E, AnOutlineRefusedAtTheFirstShowIsNamedAndTheDriverGoesOnInTheTray)
{
    const QByteArray huge = JpegClaiming(12000, 12000);
    ASSERT_FALSE(huge.isEmpty());
    std::ofstream(dir / "skins" / "main_mask.jpg", std::ios::binary | std::ios::trunc)
        .write(huge.constData(), static_cast<std::streamsize>(huge.size()));
    StartInTheBackground();
    if (HasFatalFailure())
        return;

    ASSERT_TRUE(host->CallItem("Activate", 10, 10));
    const std::string mask = (dir / "skins" / "main_mask.jpg").string();
    WaitForMessageNaming(mask);
    EscapeDialogs();
    EXPECT_TRUE(WaitUntil([&] { return Probe({"tree"}).find(mask) == std::string::npos; })) << "the message stayed";
    EXPECT_FALSE(MainWindowVisible());
    ASSERT_EQ(kill(program, 0), 0) << "the program ended";

    // The driver still takes the tray's commands, and ends through them.
    ChooseProfile3();
    const auto exit = Item("退出驱动");
    ASSERT_TRUE(exit);
    ASSERT_TRUE(host->Click(exit->id));
    EXPECT_EQ(WaitForProgramEnd(), 0) << Errors();
    EXPECT_NE(Errors().find("\"goodbye\":true"), std::string::npos) << Errors();
}

}  // namespace
