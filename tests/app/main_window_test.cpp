// The main window offscreen: start-up, rendering of the shipped skin, pointer
// work through real Qt events, and the shutdown sequence.
#include "app/main_dialog.h"
#include "app/qt_ui.h"
#include "device/apply.h"
#include "device/device.h"
#include "device/driver_state.h"
#include "device/profile_transfer.h"
#include "engine/animation.h"
#include "macros/macro.h"
#include "macros/macro_edit.h"
#include "platform/linux/system_clock.h"
#include "platform/sim/virtual_mouse.h"
#include "profile/ini_file.h"
#include "profile/paths.h"
#include "profile/profile.h"
#include "skin/pointer.h"
#include "skin/skin_files.h"
#include "skin/window_shape.h"
#include "support/fakes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

QApplication* App()
{
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

fs::path ProgramDir()
{
    const char* dir = std::getenv("KVO_PROGRAM_DIR");
    return dir ? fs::path(dir) : fs::path();
}

void ResetAll()
{
    ResetAnimationState();
    ResetPointerState();
    ResetProfileState();
    ResetDriverState();
    ResetDeviceState();
    ResetApplyState();
    ResetProfileTransferState();
    ResetMacroState();
    ResetMacroEditState();
    ResetSkinState();
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        if (!fs::exists(ProgramDir() / "skins" / "main_mask.jpg"))
            GTEST_SKIP() << "the generated skin is missing from " << ProgramDir() << " (build skingen first)";
        ResetAll();
        dir = fs::temp_directory_path() /
              ("kvo_app_" + std::to_string(getpid()) + "_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy(ProgramDir() / "skins", dir / "skins", fs::copy_options::recursive);
        for (const char* file : {"config.ini", "Macro.dat"}) {
            if (fs::exists(ProgramDir() / file))
                fs::copy(ProgramDir() / file, dir / file);
        }
        DeriveProgramPaths(dir.string());
        ui.messageHook = [this](const QString& text) { messages.push_back(text.toStdString()); };
        SetPorts({&mouse, &input, &system, &clock, &ui});
    }
    void TearDown() override
    {
        dialog.reset();
        SetPorts({});
        ResetAll();
        if (!dir.empty())
            fs::remove_all(dir);
    }

    CKVO_TarvoDlg& Start()
    {
        dialog = std::make_unique<CKVO_TarvoDlg>(ui);
        started = dialog->OnInitDialog();
        if (started)
            dialog->show();
        return *dialog;
    }
    static QPoint Centre(const SkinRect& r) { return QPoint(r.x + r.width / 2, r.y + r.height / 2); }
    // The pointer position outlives a test; moving it away first makes sure
    // the window sees a movement.
    void Hover(const QPoint& p)
    {
        QTest::mouseMove(dialog.get(), p + QPoint(1, 1));
        QTest::mouseMove(dialog.get(), p);
    }
    void Click(const SkinRect& r)
    {
        Hover(Centre(r));
        QTest::mouseClick(dialog.get(), Qt::LeftButton, Qt::NoModifier, Centre(r));
    }
    std::string Config(const std::string& section, const std::string& key)
    {
        return ReadIniString(g_strConfigPath, section, key, "", 64);
    }

    fs::path dir;
    VirtualMouse mouse;
    RecordingInputSink input;
    FakeSystemShell system;
    SystemClock clock;
    QtUi ui;
    std::vector<std::string> messages;
    std::unique_ptr<CKVO_TarvoDlg> dialog;
    bool started = false;
};

TEST_F(MainWindowTest, StartsAppliesAndRendersTheDefaultSkin)
{
    CKVO_TarvoDlg& w = Start();
    ASSERT_TRUE(started);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(w.windowTitle(), QString("岚枢6键宏编程游戏鼠"));
    EXPECT_EQ(w.size(), QSize(g_nSkinWidth, g_nSkinHeight));
    EXPECT_GT(mouse.Model().AcceptedCount(), 0) << "the profile was written into the mouse";

    const QImage canvas = w.RenderCanvas();
    ASSERT_FALSE(canvas.isNull());
    // The status line is drawn in yellow inside its entry.
    const SkinRect& status = m_rcMain[1];
    int yellow = 0;
    for (int y = status.y; y < status.y + status.height; ++y)
        for (int x = std::max(0, status.x); x < std::min(canvas.width(), status.x + status.width); ++x) {
            const QColor c = canvas.pixelColor(x, y);
            yellow += c.red() > 200 && c.green() > 200 && c.blue() < 80;
        }
    EXPECT_GT(yellow, 10);
}

TEST_F(MainWindowTest, HoverChangesExactlyThatEntry)
{
    CKVO_TarvoDlg& w = Start();
    ASSERT_TRUE(started);
    // The run prompt blinks on its own thread; with the driver running the
    // face holds still between the two pictures.
    g_bDriverRunning = 1;
    const QImage before = w.RenderCanvas();
    const SkinRect& save = m_rcMain[0];
    Hover(Centre(save));
    ASSERT_EQ(g_nHoverMain, 0);
    const QImage after = w.RenderCanvas();
    int changed = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            if (before.pixel(x, y) == after.pixel(x, y))
                continue;
            ++changed;
            ASSERT_TRUE(save.Contains(x, y)) << "pixel " << x << "," << y << " outside the hovered entry";
        }
    EXPECT_GT(changed, 0);
}

TEST_F(MainWindowTest, RepaintDecodesNothingWhenNothingChanged)
{
    CKVO_TarvoDlg& w = Start();
    ASSERT_TRUE(started);
    w.RenderCanvas();
    const int decodes = w.Painter().Cache().Decodes();
    w.RenderCanvas();
    EXPECT_EQ(w.Painter().Cache().Decodes(), decodes);

    // A replaced image shows at the next repaint.
    const QString over = QString::fromStdString(g_strSkinDir + "/main_over.jpg");
    QImage red(g_nSkinWidth, g_nSkinHeight, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(over + ".new.jpg", "JPG"));
    fs::rename((over + ".new.jpg").toStdString(), over.toStdString());
    Hover(Centre(m_rcMain[0]));
    const QImage canvas = w.RenderCanvas();
    EXPECT_GT(w.Painter().Cache().Decodes(), decodes);
    const QColor c = canvas.pixelColor(m_rcMain[0].x + 1, m_rcMain[0].y + 1);
    EXPECT_GT(c.red(), 200);
    EXPECT_LT(c.green(), 60);
}

TEST_F(MainWindowTest, ClickSequenceWritesTheExpectedProfile)
{
    CKVO_TarvoDlg& w = Start();
    ASSERT_TRUE(started);
    Click(m_rcMain[6]);  // profile 3
    ASSERT_EQ(g_nCurConfig.load(), 3);
    Click(m_rcMain[52]);  // level 2's slider to step 2
    const bool wasEnabled = g_abDpiEnabled[3].load() != 0;
    Click(m_rcMain[30]);  // toggle level 4
    Click(m_rcMain[0]);   // save
    (void)w;
    EXPECT_EQ(Config("Config3", "DPI_SET2"), "2");
    EXPECT_EQ(Config("Config3", "DPI_SET_EN4"), wasEnabled ? "0" : "1");
    EXPECT_EQ(Config("Init", "CurConfig"), "1") << "selecting a profile does not apply it";
}

TEST_F(MainWindowTest, AdvancedPageHasItsFourControlsOnlyWhileShown)
{
    CKVO_TarvoDlg& w = Start();
    ASSERT_TRUE(started);
    Click(m_rcMain[10]);
    ASSERT_EQ(g_nPage.load(), 1);
    ASSERT_TRUE(w.EditRepeat() && w.EditMacroName() && w.ListMacros() && w.ListEvents());
    EXPECT_EQ(w.ListMacros()->geometry(),
              QRect(g_rcListMacros.left, g_rcListMacros.top, g_rcListMacros.right - g_rcListMacros.left,
                    g_rcListMacros.bottom - g_rcListMacros.top));
    EXPECT_EQ(w.ListMacros()->count(), g_nMacroCount.load());
    EXPECT_EQ(w.ListMacros()->palette().color(QPalette::Text), QColor(Qt::white));

    Click(m_rcMain[11]);
    EXPECT_EQ(g_nPage.load(), 2);
    EXPECT_FALSE(w.EditRepeat() || w.EditMacroName() || w.ListMacros() || w.ListEvents());
}

TEST_F(MainWindowTest, WithoutTheMouseOneMessageAndShutDown)
{
    mouse.Model().Unplug();
    const std::string before = ReadIniString(g_strConfigPath, "Init", "CurConfig", "", 64);
    system.speed = 14;
    Start();
    EXPECT_FALSE(started);
    EXPECT_EQ(messages, (std::vector<std::string>{"请插入【岚枢】USB鼠标"}));
    EXPECT_EQ(Config("Init", "CurConfig"), before);
    EXPECT_EQ(system.speed, 10);
    EXPECT_TRUE(dialog->IsShutDown());
}

TEST_F(MainWindowTest, MissingSkinFileStopsStartUp)
{
    fs::remove(dir / "skins" / "skin_color.ini");
    Start();
    EXPECT_FALSE(started);
    EXPECT_EQ(messages, (std::vector<std::string>{"找不到配置文件：" + (dir / "skins" / "skin_color.ini").string()}));
}

TEST_F(MainWindowTest, ShutDownSaysGoodbyeInOrder)
{
    CKVO_TarvoDlg& w = Start();
    ASSERT_TRUE(started);
    system.speed = 3;
    int finishedCode = -1;
    QObject::connect(&w, &CKVO_TarvoDlg::finished, [&](int code) { finishedCode = code; });
    w.close();  // Alt+F4 and the taskbar's close come here
    EXPECT_TRUE(w.IsShutDown());
    EXPECT_EQ(finishedCode, 0);
    EXPECT_TRUE(mouse.Model().Goodbye());
    EXPECT_EQ(system.speed, 10);
    const auto calls = input.Calls();
    ASSERT_GE(calls.size(), 6u);
    for (size_t i = calls.size() - 6; i < calls.size(); ++i)
        EXPECT_EQ(calls[i], (InputCall{InputCall::Key, 0x12, 0, KEYEVENTF_KEYUP}));
    w.ShutDown();  // a second call does nothing
    EXPECT_EQ(input.Calls().size(), calls.size());
}

TEST_F(MainWindowTest, EscapeAndReturnNeverCloseTheWindow)
{
    CKVO_TarvoDlg& w = Start();
    ASSERT_TRUE(started);
    QTest::keyClick(&w, Qt::Key_Escape);
    QTest::keyClick(&w, Qt::Key_Return);
    EXPECT_FALSE(w.IsShutDown());
    EXPECT_TRUE(w.isVisible());
}

TEST_F(MainWindowTest, HidingWithoutATrayMinimisesInstead)
{
    CKVO_TarvoDlg& w = Start();
    ASSERT_TRUE(started);
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "a tray is available here";
    Click(m_rcMain[13]);
    EXPECT_FALSE(w.TrayIconVisible());
    EXPECT_TRUE(w.isVisible()) << "the window must stay reachable";
    w.ShowAndRestore();
    EXPECT_FALSE(w.isMinimized());
}

TEST_F(MainWindowTest, UnpluggingEndsTheProgramWithoutGoodbye)
{
    CKVO_TarvoDlg& w = Start();
    ASSERT_TRUE(started);
    int finishedCode = -1;
    QObject::connect(&w, &CKVO_TarvoDlg::finished, [&](int code) { finishedCode = code; });
    mouse.SetChangeCallback([](const std::string& path, bool arrived) { OnDeviceChange(path, arrived); });
    mouse.Model().Unplug();
    QCoreApplication::processEvents();
    EXPECT_EQ(finishedCode, 0);
    EXPECT_FALSE(mouse.Model().Goodbye());
}

}  // namespace
