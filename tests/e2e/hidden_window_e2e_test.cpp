// A window nobody sees holds no picture of itself, under a private Xvfb: a
// start in the background opens none of the skin's page images until the
// window is first shown, and a window hidden to the tray reads them again
// when it is shown once more, with the same face as before. The skin folder
// is watched with inotify for the files the program opens. Skips where
// Xvfb, xdotool or trayer is missing.
#include "e2e_fixture.h"
#include "opened_files.h"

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
        long differing = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                differing += after.pixel(x, y) != before.pixel(x, y);
        EXPECT_EQ(differing, 0) << "the face shown again differs from the first one (reshow_before.png, "
                                   "reshow_after.png)";
    }
}

}  // namespace
