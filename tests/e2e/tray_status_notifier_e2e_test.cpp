// The tray under a StatusNotifier host, the protocol of KDE Plasma, GNOME's
// AppIndicator extension and xfce4-panel: Debian's status-notifier-watcher
// and gtk-sni-tray-standalone on a private session bus, under a private Xvfb.
// The test talks to the program's item as a host does: it reads the item's
// properties, calls Activate and ContextMenu, reads the exported menu with
// com.canonical.dbusmenu.GetLayout and chooses its items through Event. A
// click shows and hides the window, the menu shows the window, switches the
// mouse to another profile and ends the program. Skips where Xvfb, xdotool,
// dbus-daemon or the two host programs are missing.
#include "e2e_fixture.h"
#include "status_notifier_host.h"

#include "core/profile/ini_file.h"
#include "support/qt_app.h"

#include <fstream>
#include <iterator>
#include <optional>

namespace {

using namespace e2e;

class TrayStatusNotifierE2E : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* tool : {"dbus-daemon", "status-notifier-watcher", "gtk-sni-tray-standalone", "xwininfo"})
            if (!Installed(tool))
                GTEST_SKIP() << tool << " is not installed (bash scripts/setup.sh installs it)";
        EnsureQtApp();
        const std::string address = StartPrivateBus("session.bus");
        ASSERT_FALSE(address.empty()) << "the private session bus did not start";
        env.push_back("DBUS_SESSION_BUS_ADDRESS=" + address);
        host = std::make_unique<HostView>(address);
        ASSERT_GT(StartHelper({"status-notifier-watcher"}), 0);
        ASSERT_GT(StartHelper({"gtk-sni-tray-standalone", "--top", "--end"}), 0);
        ASSERT_TRUE(WaitUntil([&] { return host->HostRegistered(); }, 20s)) << "the host did not register";
    }

    // The menu's item whose label starts with text, or none.
    std::optional<MenuItem> Item(const std::string& text)
    {
        for (const MenuItem& item : host->Layout())
            if (item.label.rfind(text, 0) == 0)
                return item;
        return std::nullopt;
    }

    bool Viewable()
    {
        return MainWindowVisible() && Tool({"xwininfo", "-id", window}).find("IsViewable") != std::string::npos;
    }

    // Two activations a double-click time apart are two requests.
    static void PastDoubleClickTime() { std::this_thread::sleep_for(700ms); }

    std::string Errors()
    {
        std::ifstream in(programErrors);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::unique_ptr<HostView> host;
};

TEST_F(TrayStatusNotifierE2E, AHostShowsTheIconAndWorksTheWindowAndTheMouseThroughItsMenu)
{
    programErrors = (dir / "program.err").string();
    StartProgram();
    ASSERT_TRUE(WaitUntil([&] { return host->FindItem(); }, 10s)) << "no item registered with the watcher";

    // The item has a menu a host can draw, in the window menu's groups.
    ASSERT_TRUE(WaitUntil([&] { return host->MenuPath() != "/NO_DBUSMENU" && !host->Layout().empty(); }))
        << "the item exports no menu: " << host->MenuPath();
    std::string shape;
    for (const MenuItem& item : host->Layout())
        shape += item.type == "separator" ? "|" : item.label + (item.toggleState == 1 ? "*" : "") + ";";
    EXPECT_EQ(shape,
        "显示界面(_S);|配置 1(_1)*;配置 2(_2);配置 3(_3);配置 4(_4);配置 5(_5);|登录时启动(_L);按程序切换配置(_P)...;|"
        "退出驱动(_X);");
    EXPECT_EQ(host->ToolTip(), "岚枢6键宏编程游戏鼠 - 配置 1 - DPI 1200（第 1 档）");

    // A click hides the shown window and shows the hidden one.
    ASSERT_TRUE(Viewable());
    ASSERT_TRUE(host->CallItem("Activate", 10, 10));
    EXPECT_TRUE(WaitUntil([&] { return !Viewable(); })) << "a click did not hide the window";
    PastDoubleClickTime();
    ASSERT_TRUE(host->CallItem("Activate", 10, 10));
    EXPECT_TRUE(WaitUntil([&] { return Viewable(); })) << "a click did not show the window";

    // Hidden once more, the menu's first item shows it.
    PastDoubleClickTime();
    ASSERT_TRUE(host->CallItem("Activate", 10, 10));
    ASSERT_TRUE(WaitUntil([&] { return !Viewable(); }));
    const auto show = Item("显示界面");
    ASSERT_TRUE(show);
    ASSERT_TRUE(host->Click(show->id));
    EXPECT_TRUE(WaitUntil([&] { return Viewable(); })) << "the show item did not show the window";

    // A host that asks the program for its menu gets it at the pointer.
    Tool({"xdotool", "mousemove", "900", "300"});
    ASSERT_TRUE(host->CallItem("ContextMenu", 900, 300));
    EXPECT_TRUE(WaitUntil([&] { return VisibleWindows("--class", "kvo-tarvo").size() >= 2; }))
        << "ContextMenu showed no menu";
    Tool({"import", "-window", "root", (artefacts / "status_notifier_menu.png").string()});
    Tool({"xdotool", "key", "Escape"});
    EXPECT_TRUE(WaitUntil([&] { return VisibleWindows("--class", "kvo-tarvo").size() == 1; }))
        << "the menu stayed after Escape";

    // A profile chosen there goes to the mouse, as the script command's does.
    const auto profile3 = Item("配置 3");
    ASSERT_TRUE(profile3);
    ASSERT_TRUE(host->Click(profile3->id));
    EXPECT_TRUE(WaitUntil([&] { return Mouse("state").find("\"level\":1,") != std::string::npos; })) << Mouse("state");
    EXPECT_EQ(ReadIniString(RealFileSystem(), config, "Init", "CurConfig"), "3");
    EXPECT_TRUE(WaitUntil([&] {
        const auto marked = Item("配置 3");
        return marked && marked->toggleState == 1 && Item("配置 1")->toggleState == 0;
    })) << "the menu does not mark the profile";
    EXPECT_EQ(host->ToolTip(), "岚枢6键宏编程游戏鼠 - 配置 3 - DPI 2400（第 2 档）");

    // The last item ends the program through its shutdown.
    const auto exit = Item("退出驱动");
    ASSERT_TRUE(exit);
    ASSERT_TRUE(host->Click(exit->id));
    EXPECT_EQ(WaitForProgramEnd(), 0) << Errors();
    EXPECT_NE(Errors().find("\"goodbye\":true"), std::string::npos) << Errors();
}

}  // namespace
