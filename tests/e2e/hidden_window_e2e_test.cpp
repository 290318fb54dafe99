// A window nobody sees holds no picture of itself, under a private Xvfb: a
// start in the background opens none of the skin's page images until the
// window is first shown, and a window hidden to the tray reads them again
// when it is shown once more, with the same face as before. The skin folder
// is watched with inotify for the files the program opens. Skips where
// Xvfb, xdotool or trayer is missing.
#include "core/macros/macro.h"
#include "core/profile/ini_file.h"
#include "core/window/skin_files.h"
#include "e2e_fixture.h"
#include "opened_files.h"
#include "support/test_ports.h"

#include <QImage>

#include <set>

namespace {

using namespace e2e;

constexpr int kHideEntry = 13;

std::string Names(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? "none" : text;
}

class HiddenWindowE2E : public ProgramTest {
protected:
    // The number of pixels in which two faces differ.
    static long Differing(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size())
            return static_cast<long>(a.width()) * a.height() + 1;
        long differing = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                differing += a.pixel(x, y) != b.pixel(x, y);
        return differing;
    }

    // A second start of the program, which shows the running one's window.
    void ShowBySecondStart()
    {
        const pid_t second = Spawn({(dir / "kvo-tarvo").string(), "--virtual-mouse"}, env);
        ASSERT_GT(second, 0);
        EXPECT_EQ(WaitFor(second, 10s), 0);
        ASSERT_TRUE(WaitUntil([&] { return MainWindowVisible(); }, 10s)) << "the window did not show";
        window = MainWindows().front();
    }

    // The window's face with the pointer away from it, once it stopped changing.
    QImage Face(const std::string& name)
    {
        Tool({"xdotool", "mousemove", "1000", "700"});
        QImage last;
        for (int attempt = 0; attempt < 10; ++attempt) {
            std::this_thread::sleep_for(300ms);
            Screenshot(name);
            QImage shot
                = QImage(QString::fromStdString((artefacts / name).string())).convertToFormat(QImage::Format_RGB32);
            if (!shot.isNull() && shot == last)
                return shot;
            last = shot;
        }
        return last;
    }
};

TEST_F(HiddenWindowE2E, BackgroundStartOpensNoPageImageUntilTheWindowShows)
{
    OpenedFiles opened(dir / "skins");
    ASSERT_TRUE(opened.Watching());
    std::vector<std::string> args = ProgramArgs();
    args.push_back("--background");
    program = Spawn(args, env);
    ASSERT_GT(program, 0);
    ASSERT_TRUE(WaitUntil([&] { return MouseApplied(); }, 10s)) << "the start-up apply never reached the mouse";
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(MainWindowVisible());
    EXPECT_EQ(Names(opened.PageImages()), "none") << "page images were opened for a window nobody sees";

    // Shown, the window reads what its face draws.
    ShowBySecondStart();
    EXPECT_TRUE(WaitUntil([&] { return opened.PageImages().count("main_normal.jpg") > 0; }, 10s))
        << "the shown window never opened its main page's image";

    kill(program, SIGTERM);
    EXPECT_EQ(WaitForProgramEnd(), 0);
}

TEST_F(HiddenWindowE2E, WindowHiddenToTheTrayReadsItsPageImagesAgainWhenShownAndLooksAsBefore)
{
    if (!Installed("trayer"))
        GTEST_SKIP() << "trayer is not installed (bash scripts/setup.sh installs it)";
    ASSERT_TRUE(StartTrayer()) << "trayer did not show its panel";
    OpenedFiles opened(dir / "skins");
    ASSERT_TRUE(opened.Watching());
    StartProgram();
    // The run click: the driver runs, and the run prompt's blink stops.
    ASSERT_EQ(Mouse("press 6"), "ok");
    ASSERT_EQ(Mouse("release 6"), "ok");
    const QImage before = Face("reshow_before.png");
    ASSERT_FALSE(before.isNull());
    EXPECT_TRUE(opened.PageImages().count("main_normal.jpg") > 0) << "the first frame read no page image";

    ClickEntry(kHideEntry);
    ASSERT_TRUE(WaitUntil([&] { return !MainWindowVisible() && !ProgramTrayIcon().empty(); }))
        << "the window did not go to the tray";
    std::this_thread::sleep_for(500ms);
    opened.PageImages();

    // Shown again (a second start, as from a launcher), twice over: each
    // time the face is composed anew from the files.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        if (round > 0) {
            ClickEntry(kHideEntry);
            ASSERT_TRUE(WaitUntil([&] { return !MainWindowVisible(); })) << "the window did not go to the tray";
            std::this_thread::sleep_for(500ms);
            opened.PageImages();
        }
        ShowBySecondStart();
        EXPECT_TRUE(WaitUntil([&] { return opened.PageImages().count("main_normal.jpg") > 0; }, 10s))
            << "the window shown again drew from images it kept while hidden";
        const QImage after = Face("reshow_after.png");
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(Differing(after, before), 0) << "the face shown again differs from the first one (reshow_before.png, "
                                                  "reshow_after.png)";
    }
}

// Hidden to the tray, the program lets its window go and makes a new one at
// the next show: the edits nobody saved (the session's), the page, what the
// advanced page's boxes hold and the window's place come back as they were,
// with and without a window manager.
class WindowMadeAgainE2E : public HiddenWindowE2E, public ::testing::WithParamInterface<bool> {
protected:
    void ClickAt(int x, int y)
    {
        Tool({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
        std::this_thread::sleep_for(250ms);
    }
    // Hides to the tray by a click on its icon (which leaves the focus where
    // it is) and shows by a second start; the faces before and after, and
    // the window's place, are the same.
    void ExpectSameAfterTheTray(const std::string& what)
    {
        SCOPED_TRACE(what);
        const auto [x, y, width, height] = WindowGeometry(window);
        const QImage before = Face(what + "_before.png");
        ASSERT_FALSE(before.isNull());
        const std::string oldWindow = window;
        ASSERT_TRUE(WaitUntil([&] { return !ProgramTrayIcon().empty(); })) << "no tray icon appeared";
        const auto [iconX, iconY] = WindowCentre(ProgramTrayIcon());
        Tool({"xdotool", "mousemove", std::to_string(iconX), std::to_string(iconY), "click", "1"});
        ASSERT_TRUE(WaitUntil([&] { return !MainWindowVisible(); })) << "the window did not go to the tray";
        std::this_thread::sleep_for(500ms);
        ShowBySecondStart();
        EXPECT_NE(window, oldWindow) << "the hidden window was kept, not made again";
        const auto [x2, y2, width2, height2] = WindowGeometry(window);
        EXPECT_EQ(std::make_pair(x2, y2), std::make_pair(x, y)) << "the window came back elsewhere";
        EXPECT_EQ(Differing(Face(what + "_after.png"), before), 0)
            << "the window made again shows other edits, another page or another place (" << what << "_before.png, "
            << what << "_after.png)";
    }
};

TEST_P(WindowMadeAgainE2E, KeepsTheEditsThePageAndThePlace)
{
    if (!Installed("trayer"))
        GTEST_SKIP() << "trayer is not installed (bash scripts/setup.sh installs it)";
    if (GetParam()) {
        if (!Installed("openbox"))
            GTEST_SKIP() << "openbox is not installed (bash scripts/setup.sh installs it)";
        ASSERT_TRUE(StartOpenbox()) << "openbox did not take the display";
    }
    ASSERT_TRUE(StartTrayer()) << "trayer did not show its panel";
    // Two macros of two events each, to select one and a line of its events.
    MacroTable macros;
    for (const char16_t* name : {u"A", u"B"}) {
        const auto added = macros.Add(name);
        ASSERT_TRUE(added);
        const uint8_t key = static_cast<uint8_t>(name[0]);
        ASSERT_TRUE(macros.InsertEvent(added->index, 0, key, MACRO_ACTION_PRESS));
        ASSERT_TRUE(macros.InsertEvent(added->index, 1, key, MACRO_ACTION_RELEASE));
    }
    ASSERT_TRUE(macros.Save(TestPorts(), (dir / "Macro.dat").string()));
    MakeControlRects(skin);
    StartProgram();
    ASSERT_EQ(Mouse("press 6"), "ok");  // the run click: the run prompt's blink stops
    ASSERT_EQ(Mouse("release 6"), "ok");
    Tool({"xdotool", "windowmove", "--sync", window, "137", "71"});
    std::this_thread::sleep_for(300ms);

    // The main page, the wheel mode changed and not saved.
    const std::string current = "Config" + ReadIniString(RealFileSystem(), config, "Init", "CurConfig", "1", 16);
    const std::string wheel = ReadIniString(RealFileSystem(), config, current, "WHEEL_STATUS", "", 16);
    ClickEntry(wheel == "1" ? kMainWheelOff : kMainWheelOn);
    ExpectSameAfterTheTray("main_page");

    // The advanced page: the second macro and its first line selected, a
    // name typed and not added, the repeat count typed and not applied.
    ClickAt(skin.mainRects[kMainTabAdvanced].x + skin.mainRects[kMainTabAdvanced].width / 2,
        skin.mainRects[kMainTabAdvanced].y + skin.mainRects[kMainTabAdvanced].height / 2);
    ClickAt(skin.macroList.left + 20, skin.macroList.top + 8 + 18);
    ClickAt((skin.repeatEdit.left + skin.repeatEdit.right) / 2, (skin.repeatEdit.top + skin.repeatEdit.bottom) / 2);
    Tool({"xdotool", "key", "End", "7"});
    ClickAt((skin.macroNameEdit.left + skin.macroNameEdit.right) / 2,
        (skin.macroNameEdit.top + skin.macroNameEdit.bottom) / 2);
    Tool({"xdotool", "key", "ctrl+a", "BackSpace"});
    Tool({"xdotool", "type", "Kept"});
    // Last the event line, so that no caret blinks in the pictures.
    ClickAt(skin.eventList.left + 20, skin.eventList.top + 8);
    ExpectSameAfterTheTray("advanced_page");

    // Nothing was saved on the way.
    EXPECT_EQ(ReadIniString(RealFileSystem(), config, current, "WHEEL_STATUS", "", 16), wheel)
        << "the edit was saved on the way";
    kill(program, SIGTERM);
    EXPECT_EQ(WaitForProgramEnd(), 0);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, WindowMadeAgainE2E, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& testInfo) {
        return testInfo.param ? std::string("Openbox") : std::string("NoWindowManager");
    });

}  // namespace
