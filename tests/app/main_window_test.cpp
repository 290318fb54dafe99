// The main window offscreen: start-up, rendering of the shipped skin, pointer
// work through real Qt events, and the shutdown sequence.
#include "adapters/sim/virtual_mouse.h"
#include "adapters/system/system_clock.h"
#include "core/commands/remote_command.h"
#include "core/device/apply.h"
#include "core/device/device.h"
#include "core/device/driver_state.h"
#include "core/device/listener.h"
#include "core/device/profile_transfer.h"
#include "core/files.h"
#include "core/macros/macro.h"
#include "core/macros/macro_edit.h"
#include "core/profile/function_codes.h"
#include "core/profile/ini_file.h"
#include "core/profile/paths.h"
#include "core/profile/profile.h"
#include "core/program.h"
#include "core/session/driver_session.h"
#include "core/window/animation.h"
#include "core/window/event_lines.h"
#include "core/window/paint_plan.h"
#include "core/window/pointer.h"
#include "core/window/skin_files.h"
#include "core/window/window_shape.h"
#include "shell/app/about_dialog.h"
#include "shell/app/advanced_page.h"
#include "shell/app/application.h"
#include "shell/app/main_window.h"
#include "shell/app/qt_ui.h"
#include "shell/app/settings_items.h"
#include "shell/app/start_up.h"
#include "shell/app/translations.h"
#include "shell/app/tray_icon.h"
#include "shell/app/window_on_demand.h"
#include "shell/painting/skin_painter.h"
#include "support/fake_dialogs.h"
#include "support/fakes.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "support/test_ports.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <utility>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path ProgramDir()
{
    const char* dir = std::getenv("KVO_PROGRAM_DIR");
    return dir ? fs::path(dir) : fs::path();
}

// Calls back at each paint event of a widget.
class PaintCounter : public QObject {
public:
    PaintCounter(QWidget* widget, std::function<void()> onPaint) : m_widget(widget), m_onPaint(std::move(onPaint))
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            m_onPaint();
        return false;
    }

private:
    QWidget* m_widget;
    std::function<void()> m_onPaint;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApp();
        if (!fs::exists(ProgramDir() / "skins" / "main_mask.jpg"))
            GTEST_SKIP() << "the generated skin is missing from " << ProgramDir() << " (build skingen first)";
        ASSERT_TRUE(temp.Create("kvo_app_")) << temp.Error();
        dir = temp.Path();
        fs::copy(ProgramDir() / "skins", dir / "skins", fs::copy_options::recursive);
        for (const char* file : {"config.ini", "Macro.dat"}) {
            if (fs::exists(ProgramDir() / file))
                fs::copy(ProgramDir() / file, dir / file);
        }
        program.paths = DeriveProgramPaths(dir.string());
        program.animations.SetScheduler(&scheduler);
        // A portable program's dialogs start in its folder.
        ui.SetStartFolder(QString::fromStdString(program.paths.appDir));
    }
    void TearDown() override
    {
        trayIcon.reset();
        windows.reset();
        dialog = nullptr;
        session.reset();
        program.animations.SetScheduler(nullptr);
        temp.Remove();
    }

    // Shows the window and, unless told not to, waits (boundedly) for the
    // start-up's profile, which follows the first frame.
    MainWindow& Start(bool waitForApply = true)
    {
        // A window of its own session, as each start of the program makes.
        trayIcon.reset();
        windows.reset();
        session = std::make_unique<DriverSession>(program);
        windows = std::make_unique<WindowOnDemand>(*session, ui, &settings);
        dialog = &windows->Make();
        trayIcon = std::make_unique<TrayIcon>(*session, settings);
        ConnectTrayAndWindow(*trayIcon, *windows);
        started = StartWithWindow(*session, *dialog, ui);
        skin = dialog->Model().skin;
        shape = dialog->Model().shape;
        if (started)
            dialog->show();
        for (int i = 0; started && waitForApply && i < 1000 && !dialog->StartUpFinished(); ++i)
            QTest::qWait(5);
        return *dialog;
    }
    // The driver runs, so the run prompt's blink stops and paints no more.
    void StopBlink()
    {
        program.handover.driverRunning = true;
        for (int i = 0; i < 1000 && program.animations.blinkRunning.load(); ++i)
            QTest::qWait(10);
    }
    static QPoint Centre(const SkinRect& r) { return QPoint(r.x + r.width / 2, r.y + r.height / 2); }
    // The pointer position outlives a test; moving it away first makes sure
    // the window sees a movement.
    void Hover(const QPoint& p)
    {
        QTest::mouseMove(dialog, p + QPoint(1, 1));
        QTest::mouseMove(dialog, p);
    }
    void Click(const SkinRect& r)
    {
        Hover(Centre(r));
        QTest::mouseClick(dialog, Qt::LeftButton, Qt::NoModifier, Centre(r));
    }
    std::string Config(const std::string& section, const std::string& key)
    {
        return ReadIniString(RealFileSystem(), program.paths.configPath, section, key, "", 64);
    }

    TempDir temp;
    fs::path dir;
    VirtualMouse mouse;
    RecordingInputSink input;
    FakeSystemShell system;
    SystemClock clock;
    // The user's answers to the window's questions; what it showed.
    FakeDialogs dialogs;
    QtUi ui{dialogs};
    const std::vector<std::string>& messages = dialogs.messages;
    // The animations' timers, as the program gives them.
    QtPhaseScheduler scheduler;
    Program program{TestPorts({&mouse, &input, &system, &clock, &ui})};
    std::unique_ptr<DriverSession> session;
    // The window's skin and outline, as its start loaded them.
    SkinLayout skin;
    WindowShape shape;
    SettingsItems settings{&ui};
    std::unique_ptr<WindowOnDemand> windows;
    MainWindow* dialog = nullptr;
    std::unique_ptr<TrayIcon> trayIcon;
    bool started = false;
};

TEST_F(MainWindowTest, StartsAppliesAndRendersTheDefaultSkin)
{
    MainWindow& w = Start();
    ASSERT_TRUE(started);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(w.windowTitle(), QString("岚枢6键宏编程游戏鼠"));
    EXPECT_EQ(w.size(), QSize(shape.width, shape.height));
    EXPECT_GT(mouse.Model().AcceptedCount(), 0) << "the profile was written into the mouse";

    const QImage canvas = w.RenderCanvas();
    ASSERT_FALSE(canvas.isNull());
    // The status line is drawn in yellow inside its entry.
    const SkinRect& status = skin.mainRects[kMainStatus];
    int yellow = 0;
    for (int y = status.y; y < status.y + status.height; ++y)
        for (int x = std::max(0, status.x); x < std::min(canvas.width(), status.x + status.width); ++x) {
            const QColor c = canvas.pixelColor(x, y);
            yellow += c.red() > 200 && c.green() > 200 && c.blue() < 80;
        }
    EXPECT_GT(yellow, 10);
}

// The window shows before the start-up sends the profile, and nothing the
// user does is handled before the mouse has it.
TEST_F(MainWindowTest, TheStartUpProfileFollowsTheFirstFrameAndPrecedesInput)
{
    for (const bool inputFirst : {false, true}) {
        SCOPED_TRACE(inputFirst ? "input before the first frame" : "first frame");
        windows.reset();
        MainWindow& w = Start(false);
        ASSERT_TRUE(started);
        const int before = mouse.Model().AcceptedCount();
        EXPECT_FALSE(w.StartUpFinished());
        if (inputFirst) {
            QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
            EXPECT_TRUE(w.StartUpFinished());
            EXPECT_GT(mouse.Model().AcceptedCount(), before);
            QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
            continue;
        }
        int atFirstPaint = -1;
        PaintCounter counter(&w, [&] {
            if (atFirstPaint < 0)
                atFirstPaint = mouse.Model().AcceptedCount();
        });
        for (int i = 0; i < 1000 && !w.StartUpFinished(); ++i)
            QTest::qWait(5);
        EXPECT_TRUE(w.StartUpFinished());
        EXPECT_EQ(atFirstPaint, before) << "the first frame came after the profile, or never";
        EXPECT_GT(mouse.Model().AcceptedCount(), before);
    }
}

// The window starts the run prompt's blink wherever an apply arms it: at
// start-up and from the apply entry after a run click ended the last prompt.
TEST_F(MainWindowTest, AnApplyThatArmsTheRunPromptStartsItsBlink)
{
    // Waits for the blink to run or to end; the bound only keeps a
    // broken build from hanging.
    auto blinkRunning = [this](bool running) {
        for (int i = 0; i < 1000 && program.animations.blinkRunning.load() != running; ++i)
            QTest::qWait(10);
        return program.animations.blinkRunning.load() == running;
    };
    for (int button = 1; button <= 6; ++button)
        program.profile.buttonFunctions[static_cast<size_t>(button)] = button == 2 ? 31 : 1;
    SaveProfile(program.profile, program.ports, program.paths.configPath, 1);
    WriteIniString(RealFileSystem(), program.paths.configPath, "Init", "CurConfig", "1");
    MainWindow& w = Start();
    ASSERT_TRUE(started);
    ASSERT_FALSE(program.handover.driverRunning.load());
    EXPECT_TRUE(program.animations.blink.started.load());
    EXPECT_TRUE(blinkRunning(true));

    // The run click: the driver runs and the blink ends within its round.
    const uint8_t release[] = {0x06, 0x00};
    ASSERT_EQ(HandleInputReport(ListenerPartsOf(program), release, sizeof release), ListenerAction::StartDriver);
    ASSERT_TRUE(blinkRunning(false));

    Click(skin.mainRects[kMainApply]);  // apply: the profile still has its software button
    EXPECT_FALSE(program.handover.driverRunning.load());
    EXPECT_TRUE(program.animations.blinkRunning.load());
    (void)w;
}

TEST_F(MainWindowTest, HoverChangesExactlyThatEntry)
{
    MainWindow& w = Start();
    ASSERT_TRUE(started);
    // The run prompt blinks on its own thread; with the driver running the
    // face holds still between the two pictures.
    program.handover.driverRunning = true;
    const QImage before = w.RenderCanvas();
    const SkinRect& save = skin.mainRects[kMainSave];
    Hover(Centre(save));
    ASSERT_EQ(w.Pointer().hoverMain, 0);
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
    MainWindow& w = Start();
    ASSERT_TRUE(started);
    w.RenderCanvas();
    const int decodes = w.Painter().Cache().Decodes();
    w.RenderCanvas();
    EXPECT_EQ(w.Painter().Cache().Decodes(), decodes);

    // A replaced image shows at the next repaint.
    const QString over = QString::fromStdString(program.paths.skinDir + "/main_over.jpg");
    QImage red(shape.width, shape.height, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(over + ".new.jpg", "JPG"));
    fs::rename((over + ".new.jpg").toStdString(), over.toStdString());
    Hover(Centre(skin.mainRects[kMainSave]));
    const QImage canvas = w.RenderCanvas();
    EXPECT_GT(w.Painter().Cache().Decodes(), decodes);
    const QColor c = canvas.pixelColor(skin.mainRects[kMainSave].x + 1, skin.mainRects[kMainSave].y + 1);
    EXPECT_GT(c.red(), 200);
    EXPECT_LT(c.green(), 60);
}

// Records the areas the window's own paint events draw.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* window) : m_window(window) { window->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
    QRegion Union() const
    {
        QRegion all;
        for (const QRegion& r : regions)
            all += r;
        return all;
    }
    std::vector<QRegion> regions;

private:
    QWidget* m_window;
};

QRect ToQRect(const SkinRect& r)
{
    return QRect(r.x, r.y, r.width, r.height);
}

// The window as drawn: the offscreen platform's screen grab is the window's
// backing store, which keeps what every partial paint left, unlike a new
// render of the widget.
QImage Shown(QWidget& w)
{
    return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels inside the window's outline where shown and expected differ.
int DifferingPixels(const QImage& shown, const QImage& expected, const QRegion& outline)
{
    int differ = 0;
    for (const QRect& r : outline)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                differ += shown.pixel(x, y) != expected.pixel(x, y);
    return differ;
}

// Each change repaints only the area it touches, and what the window then
// shows equals a full composition of the new state: a kept page image that
// missed a change (an edit, a replaced skin image, a hover left on another
// page) would show here.
TEST_F(MainWindowTest, PartialRepaintsShowWhatAFullRepaintShows)
{
    MainWindow& w = Start();
    ASSERT_TRUE(started);
    StopBlink();  // the test blinks by hand
    ASSERT_FALSE(program.animations.blinkRunning.load());
    program.handover.driverRunning = false;
    program.handover.runButton = 2;
    QRegion outline;
    for (const SkinRect& r : shape.window.rects)
        outline += QRect(r.x, r.y, r.width, r.height);
    QApplication::processEvents();
    ui.Invalidate();
    QApplication::processEvents();

    const QRect status = ToQRect(skin.mainRects[kMainStatus]);
    const QRect dot = ToQRect(skin.mainRects[static_cast<size_t>(kMainRunPromptFirst - 1 + 2)]);
    struct Case {
        const char* what;
        std::function<void()> change;
        QRegion allowed;  // empty: anywhere
    } cases[] = {
        {"blink phase", [&] { program.animations.blink.on = !program.animations.blink.on.load(); },
            QRegion(status) + dot},
        {"blink phase back", [&] { program.animations.blink.on = !program.animations.blink.on.load(); },
            QRegion(status) + dot},
        {"hover", [&] { Hover(Centre(skin.mainRects[kMainSave])); }, QRegion(ToQRect(skin.mainRects[kMainSave]))},
        {"hover to another entry", [&] { Hover(Centre(skin.mainRects[kMainApply])); },
            QRegion(ToQRect(skin.mainRects[kMainSave])) + ToQRect(skin.mainRects[kMainApply])},
        {"button function edited", [&] { program.profile.buttonFunctions[1] = 3; }, {}},
        {"macro renamed",
            [&] {
                program.profile.buttonFunctions[2] = FUNC_MACRO_FIRST;
                program.macros.ResetForRecording(0, u"改名的宏");
            },
            {}},
        {"wheel edited", [&] { program.profile.wheel = program.profile.wheel == 0 ? 1 : 0; }, {}},
        {"colour page and back with another hover",
            [&] {
                // Back on the main page a waiting driver would start the
                // blink again, whose phases would then change the prompt
                // between the two images compared here and in the next case.
                program.handover.driverRunning = true;
                Click(skin.mainRects[kMainTabColour]);
                QApplication::processEvents();
                Hover(Centre(skin.mainRects[kMainProfileFirst + 1]));
                Click(skin.mainRects[kMainTabMain]);
            },
            {}},
        {"skin image replaced",
            [&] {
                const QString normal = QString::fromStdString(program.paths.skinDir + "/main_normal.jpg");
                QImage image(normal);
                image.invertPixels();
                ASSERT_TRUE(image.save(normal + ".new.jpg", "JPG"));
                fs::rename((normal + ".new.jpg").toStdString(), normal.toStdString());
                // A replaced file shows at the next repaint, whatever asked for it.
                program.animations.blink.on = !program.animations.blink.on.load();
            },
            {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaintLog log(&w);
        c.change();
        ui.Invalidate();  // as a worker asks after changing the state
        QApplication::processEvents();
        QApplication::processEvents();
        // A slow build (ThreadSanitizer) may still have the repaint queued:
        // wait for it, boundedly. A kept image that missed the change stays
        // wrong however long one waits.
        int differ = DifferingPixels(Shown(w), w.RenderCanvas(), outline);
        for (int i = 0; i < 100 && differ != 0; ++i) {
            QTest::qWait(20);
            differ = DifferingPixels(Shown(w), w.RenderCanvas(), outline);
        }
        ASSERT_FALSE(log.regions.empty()) << "nothing was repainted";
        if (!c.allowed.isEmpty()) {
            EXPECT_EQ(log.Union() - c.allowed, QRegion()) << "painted outside what changed";
        }
        EXPECT_EQ(differ, 0);
    }
}

// The first visit of the advanced page draws the window once, its new
// controls included.
TEST_F(MainWindowTest, FirstVisitOfTheAdvancedPagePaintsOnce)
{
    MainWindow& w = Start();
    ASSERT_TRUE(started);
    program.handover.driverRunning = true;
    QApplication::processEvents();
    Hover(Centre(skin.mainRects[kMainTabAdvanced]));
    QApplication::processEvents();
    QRegion outline;
    for (const SkinRect& r : shape.window.rects)
        outline += QRect(r.x, r.y, r.width, r.height);
    PaintLog log(&w);
    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, Centre(skin.mainRects[kMainTabAdvanced]));
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_EQ(program.animations.page.load(), kPageAdvanced);
    ASSERT_TRUE(w.ListMacros());
    int whole = 0;
    std::string paints;
    for (const QRegion& r : log.regions) {
        whole += (outline - r).isEmpty();
        const QRect b = r.boundingRect();
        paints += " " + std::to_string(b.width()) + "x" + std::to_string(b.height()) + "+" + std::to_string(b.x()) + "+"
            + std::to_string(b.y());
    }
    EXPECT_EQ(whole, 1) << "paints:" << paints;
}

// A page switch asks once for a paint and then for nothing more: no second
// request for the face (the advanced page's refill asked for the whole
// window again) and no request that paints nothing (an area kept as still
// to paint outside the outline, where nothing is ever painted, came back
// after every paint). On X each request flushes the window once more.
TEST_F(MainWindowTest, APageSwitchAsksForOnePaint)
{
    MainWindow& w = Start();
    ASSERT_TRUE(started);
    StopBlink();
    struct Requests : QObject {
        std::string seen;  // U: update request, P: paint
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::UpdateRequest)
                seen += 'U';
            else if (event->type() == QEvent::Paint)
                seen += 'P';
            return false;
        }
    } requests;
    w.installEventFilter(&requests);
    for (const int tab : {10, 9, 10, 11}) {
        SCOPED_TRACE(tab);
        const QPoint at = Centre(skin.mainRects[static_cast<size_t>(tab)]);
        Hover(at);
        QApplication::processEvents();
        requests.seen.clear();
        QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, at);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        ASSERT_FALSE(requests.seen.empty());
        EXPECT_EQ(requests.seen.find("UU"), std::string::npos) << requests.seen;
        EXPECT_NE(requests.seen.back(), 'U') << requests.seen;
        if (program.animations.page.load() != kPageColour) {  // the LED preview repaints on its own
            EXPECT_EQ(std::count(requests.seen.begin(), requests.seen.end(), 'U'), 1) << requests.seen;
        }
        QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }
    w.removeEventFilter(&requests);
}

// The LED preview starts with the switch to the colour page; its first step
// shows in the switch's own paint instead of bringing a second paint (and
// flush) right after it. The preview's later steps follow on its own timer:
// on a slow run (a whole-window paint under ThreadSanitizer on a loaded
// machine can take longer than a step) they paint within the wait, each
// showing a step of its own, and are not the switch's paints.
TEST_F(MainWindowTest, TheColourPageShowsItsFirstLedStepInTheSwitchsPaint)
{
    MainWindow& w = Start();
    ASSERT_TRUE(started);
    StopBlink();
    using LedState = std::pair<bool, int>;  // dark, level
    const Animations& animations = program.animations;
    auto led = [&] { return LedState(animations.ledPreviewDark.load(), animations.ledPreviewLevel.load()); };
    // The window's paints, each with the preview step it shows.
    struct LedPaints : QObject {
        QWidget* window = nullptr;
        std::function<LedState()> led;
        std::vector<LedState> shown;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched == window && event->type() == QEvent::Paint)
                shown.push_back(led());
            return false;
        }
    };
    for (const int from : {9, 10}) {  // the tab of the page the switch leaves
        SCOPED_TRACE(from);
        Click(skin.mainRects[static_cast<size_t>(from)]);
        for (int i = 0; i < 1000 && program.animations.ledRunning.load(); ++i)
            QTest::qWait(10);
        ASSERT_FALSE(program.animations.ledRunning.load());
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        const QPoint at = Centre(skin.mainRects[kMainTabColour]);
        Hover(at);
        QApplication::processEvents();
        const LedState before = led();
        LedPaints paints;
        paints.window = &w;
        paints.led = led;
        w.installEventFilter(&paints);
        QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, at);
        for (int i = 0; i < 500 && paints.shown.empty(); ++i)
            QTest::qWait(10);
        // A second paint of the switch would be asked for by the first one
        // or by the step's own request, both handled in the next rounds.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        w.removeEventFilter(&paints);
        EXPECT_EQ(program.animations.page.load(), kPageColour);
        ASSERT_FALSE(paints.shown.empty()) << "the switch painted nothing";
        const LedState first = paints.shown.front();
        EXPECT_NE(first, before) << "the switch's paint shows the preview as it was before its first step";
        EXPECT_EQ(std::count(paints.shown.begin(), paints.shown.end(), first), 1)
            << "the first step was painted again after the switch's paint";
        QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, at);
    }
}

// Every control of the advanced page is drawn once when the page shows, on
// its first visit as on a later one: the window is painted around the
// see-through controls in the same pass, not in a second one that drew them
// all again.
TEST_F(MainWindowTest, TheAdvancedPageDrawsEachOfItsControlsOnce)
{
    MainWindow& w = Start();
    ASSERT_TRUE(started);
    StopBlink();
    struct ControlPaints : QObject {
        QWidget* window = nullptr;
        std::map<std::string, int> count;  // by the control's name
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (event->type() == QEvent::Paint && widget && widget != window && widget->window() == window) {
                QWidget* control = widget;
                while (control->parentWidget() != window)
                    control = control->parentWidget();
                ++count[control->objectName().toStdString() + "/" + widget->metaObject()->className() + " "
                    + widget->objectName().toStdString()];
            }
            return false;
        }
    } paints;
    paints.window = &w;
    qApp->installEventFilter(&paints);
    for (const char* visit : {"first", "second"}) {
        SCOPED_TRACE(visit);
        Click(skin.mainRects[kMainTabMain]);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        paints.count.clear();
        Click(skin.mainRects[kMainTabAdvanced]);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        ASSERT_TRUE(w.ListEvents());
        EXPECT_FALSE(paints.count.empty());
        for (const auto& [name, n] : paints.count)
            EXPECT_EQ(n, 1) << name;
    }
    qApp->removeEventFilter(&paints);
}

// A click into another window and back neither repaints the face nor the
// controls' lines: nothing on them looks different in an inactive window,
// and each repaint flushed the whole window once more.
TEST_F(MainWindowTest, ClickingIntoAndOutOfTheWindowRepaintsNothing)
{
    MainWindow& w = Start();
    ASSERT_TRUE(started);
    StopBlink();
    QWidget other;
    other.setGeometry(w.geometry().right() + 20, 0, 100, 100);
    other.show();
    for (const int tab : {9, 10}) {
        SCOPED_TRACE(tab);
        Click(skin.mainRects[static_cast<size_t>(tab)]);
        Hover(QPoint(2, w.height() / 2));  // no entry under the pointer
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        PaintLog log(&w);
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(log.Union().isEmpty())
            << "painted " << log.regions.size() << " times, within " << log.Union().boundingRect().width() << "x"
            << log.Union().boundingRect().height();
    }
}

// A line added to the event list (a recorded key, a refill) repaints the
// key counters it changed, not the whole window.
TEST_F(MainWindowTest, AnEventLineRepaintsOnlyWhatItChanged)
{
    MainWindow& w = Start();
    ASSERT_TRUE(started);
    StopBlink();
    Click(skin.mainRects[kMainTabAdvanced]);
    ASSERT_EQ(program.animations.page.load(), kPageAdvanced);
    const int m = program.macros.Current();
    ASSERT_GT(program.macros.Record(m).byEventCount, 0) << "the shipped macros have events";
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QRegion outline;
    for (const SkinRect& r : shape.window.rects)
        outline += QRect(r.x, r.y, r.width, r.height);
    PaintLog log(&w);
    w.Advanced().AddEventLine(m, 0);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_FALSE(log.regions.empty()) << "the counters changed";
    EXPECT_FALSE((outline - log.Union()).isEmpty()) << "the whole window was repainted";
}

TEST_F(MainWindowTest, ClickSequenceWritesTheExpectedProfile)
{
    MainWindow& w = Start();
    ASSERT_TRUE(started);
    Click(skin.mainRects[kMainProfileFirst + 2]);  // profile 3
    ASSERT_EQ(program.profile.number, 3);
    Click(skin.mainRects[kMainDpiSliderFirst + 7]);  // level 2's slider to its middle: 2000 DPI, step 3
    const bool wasEnabled = program.profile.dpiEnabled[3];
    Click(skin.mainRects[kMainDpiEnableLast]);  // toggle level 4
    Click(skin.mainRects[kMainSave]);           // save
    (void)w;
    EXPECT_EQ(Config("Config3", "DPI_SET2"), "3");
    EXPECT_EQ(Config("Config3", "DPI_SET_EN4"), wasEnabled ? "0" : "1");
    EXPECT_EQ(Config("Init", "CurConfig"), "1") << "selecting a profile does not apply it";
}

TEST_F(MainWindowTest, AdvancedPageHasItsFourControlsOnlyWhileShown)
{
    MainWindow& w = Start();
    ASSERT_TRUE(started);
    Click(skin.mainRects[kMainTabAdvanced]);
    ASSERT_EQ(program.animations.page.load(), 1);
    ASSERT_TRUE(w.EditRepeat() && w.EditMacroName() && w.ListMacros() && w.ListEvents());
    EXPECT_EQ(w.ListMacros()->geometry(),
        QRect(skin.macroList.left, skin.macroList.top, skin.macroList.right - skin.macroList.left,
            skin.macroList.bottom - skin.macroList.top));
    EXPECT_EQ(w.ListMacros()->count(), w.State().macros.Count());
    EXPECT_EQ(w.ListMacros()->palette().color(QPalette::Text), QColor(Qt::white));

    Click(skin.mainRects[kMainTabColour]);
    EXPECT_EQ(program.animations.page.load(), 2);
    EXPECT_FALSE(w.EditRepeat() || w.EditMacroName() || w.ListMacros() || w.ListEvents());
}

TEST_F(MainWindowTest, ResetOnTheAdvancedPageRefillsTheMacroListWithTheFactoryMacros)
{
    MainWindow& w = Start();
    ASSERT_TRUE(started);
    Click(skin.mainRects[kMainTabAdvanced]);
    ASSERT_NE(w.ListMacros(), nullptr);
    const int shipped = w.ListMacros()->count();
    ASSERT_GT(shipped, 1) << "the shipped Macro.dat holds more than one macro";
    Click(skin.advancedRects[kAdvancedDeleteMacro]);  // delete the selected macro
    ASSERT_EQ(w.ListMacros()->count(), shipped - 1);

    dialogs.resetAnswer = true;
    Click(skin.mainRects[kMainReset]);
    QStringList factory;
    for (int i = 0; i < w.State().macros.Count(); ++i)
        factory << QString::fromStdU16String(std::u16string(w.State().macros.Record(i).szName));
    ASSERT_FALSE(factory.isEmpty());
    QStringList shown;
    for (int row = 0; row < w.ListMacros()->count(); ++row)
        shown << w.ListMacros()->item(row)->text();
    EXPECT_EQ(shown.join(" | ").toStdString(), factory.join(" | ").toStdString());
}

// The advanced page's macro file entries: the window shows the file dialog
// the rule asked for, in the program's folder, and carries the chosen file
// on to the rule.
TEST_F(MainWindowTest, TheMacroFileDialogsAskInTheProgramsFolderAndTheirFileIsUsed)
{
    MainWindow& w = Start();
    ASSERT_TRUE(started);
    Click(skin.mainRects[kMainTabAdvanced]);
    ASSERT_NE(w.ListMacros(), nullptr);
    const int shown = w.ListMacros()->count();
    const std::string copy = (dir / "copy.dat").string();
    dialogs.fileAnswer = copy;
    Click(skin.advancedRects[kAdvancedExport]);
    ASSERT_EQ(dialogs.files.size(), 1u);
    EXPECT_TRUE(dialogs.files[0].save);
    EXPECT_EQ(dialogs.files[0].filter.toStdString(), "宏文件 (*.dat)");
    EXPECT_EQ(dialogs.files[0].defaultSuffix.toStdString(), "dat");
    EXPECT_EQ(dialogs.files[0].folder.toStdString(), program.paths.appDir);
    ASSERT_TRUE(fs::exists(copy));

    Click(skin.advancedRects[kAdvancedDeleteMacro]);
    ASSERT_EQ(w.ListMacros()->count(), shown - 1);
    Click(skin.advancedRects[kAdvancedImport]);
    ASSERT_EQ(dialogs.files.size(), 2u);
    EXPECT_FALSE(dialogs.files[1].save);
    EXPECT_EQ(w.ListMacros()->count(), shown) << "the loaded copy is the list again";
    EXPECT_EQ(ReadWholeFile(RealFileSystem(), program.paths.macroFile), ReadWholeFile(RealFileSystem(), copy));
}

TEST_F(MainWindowTest, EventCountersBelongToTheMacroWhoseEventsAreShown)
{
    MainWindow& w = Start();
    ASSERT_TRUE(started);
    // The counters as the next repaint draws them (advanced entries 14 and 15).
    auto counters = [this, &w] {
        const PaintPlan plan = BuildPaintPlan(
            w.Model().skin, CapturePaintState(program, w.Pointer()), [](const std::string&) { return TextSize{}; });
        std::string shown;
        for (const TextOp& op : plan.texts)
            if (op.field == 17 + 14 || op.field == 17 + 15)
                shown += op.text;
        return shown;
    };
    Click(skin.mainRects[kMainTabAdvanced]);
    ASSERT_NE(w.ListEvents(), nullptr);
    ASSERT_GT(w.ListEvents()->count(), 0) << "the shipped first macro has events";
    ASSERT_NE(counters(), "↓0↑0");

    w.EditMacroName()->setText("new macro");
    Click(skin.advancedRects[kAdvancedAddMacro]);  // add
    ASSERT_EQ(w.ListMacros()->currentItem()->text(), "new macro");
    EXPECT_EQ(w.ListEvents()->count(), 0);
    EXPECT_EQ(counters(), "↓0↑0") << "a new, empty macro shows the previous macro's counters";
}

// Each entry of the advanced page shows the macro table as it is then: the
// macro list, the chosen macro's name and events from the top, an unapplied
// name typed before leaving given up; also when the table changed while the
// page was away (the lists are kept between visits, not made anew).
TEST_F(MainWindowTest, TheAdvancedPageShowsTheMacroTableAsItIsOnEachEntry)
{
    MainWindow& w = Start();
    ASSERT_TRUE(started);
    auto lines = [](QListWidget* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->item(i)->text().toStdString());
        return out;
    };
    auto expectedEvents = [this](int m) {
        std::vector<std::string> out;
        for (int k = 0; k < program.macros.Record(m).byEventCount; ++k) {
            const EventLines event = GetEventLines(program.ports.texts, program.macros.Record(m), k);
            if (event.delayLine)
                out.push_back(*event.delayLine);
            out.push_back(event.eventLine);
        }
        return out;
    };
    struct Case {
        const char* what;
        std::function<void()> whileAway;
    } cases[] = {
        {"nothing changed", [] {}},
        {"the chosen macro deleted", [this] { program.macros.Delete(program.macros.Current()); }},
        {"another macro chosen", [this] { program.macros.SetCurrent(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Click(skin.mainRects[kMainTabAdvanced]);
        ASSERT_TRUE(w.ListMacros());
        ASSERT_GE(w.ListMacros()->count(), 2) << "the shipped macros";
        w.ListMacros()->setCurrentRow(1);  // as a click on the second macro
        ASSERT_EQ(program.macros.Current(), 1);
        w.ListEvents()->scrollToBottom();
        w.EditMacroName()->setText("typed, not added");
        Click(skin.mainRects[kMainTabMain]);
        c.whileAway();
        Click(skin.mainRects[kMainTabAdvanced]);
        ASSERT_TRUE(w.ListMacros());
        std::vector<std::string> names;
        for (int i = 0; i < program.macros.Count(); ++i)
            names.push_back(program.macros.NameUtf8(i));
        EXPECT_EQ(lines(w.ListMacros()), names);
        const int m = program.macros.Current();
        ASSERT_GE(m, 0);
        EXPECT_EQ(w.ListMacros()->currentRow(), m);
        EXPECT_EQ(w.EditMacroName()->text().toStdString(), program.macros.NameUtf8(m));
        EXPECT_EQ(lines(w.ListEvents()), expectedEvents(m));
        if (w.ListEvents()->count() > 0) {
            EXPECT_EQ(w.ListEvents()->indexAt(QPoint(1, 1)).row(), 0) << "the events show from the top";
        }
        Click(skin.mainRects[kMainTabMain]);
    }
}

// Share of light pixels in a widget as it paints itself.
double LightShare(QWidget* widget)
{
    const QImage img = widget->grab().toImage();
    int light = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            light += img.pixelColor(x, y).lightness() > 160;
    return img.isNull() ? 1.0 : double(light) / (img.width() * img.height());
}

TEST_F(MainWindowTest, ScrollBarsAndStockWindowsAreDark)
{
    MainWindow& w = Start();
    ASSERT_TRUE(started);
    Click(skin.mainRects[kMainTabAdvanced]);
    ASSERT_NE(w.ListEvents(), nullptr);
    for (QAbstractScrollArea* list :
        {static_cast<QAbstractScrollArea*>(w.ListMacros()), static_cast<QAbstractScrollArea*>(w.ListEvents())}) {
        SCOPED_TRACE(list->objectName().toStdString());
        EXPECT_LT(LightShare(list->verticalScrollBar()), 0.1) << "a light scroll bar in a dark window";
    }
    AboutWindow about(&w);
    about.adjustSize();
    EXPECT_LT(LightShare(&about), 0.1) << "a light About box";
}

TEST_F(MainWindowTest, WithoutTheMouseOneMessageAndShutDown)
{
    mouse.Model().Unplug();
    const std::string before = ReadIniString(RealFileSystem(), program.paths.configPath, "Init", "CurConfig", "", 64);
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
    MainWindow& w = Start();
    ASSERT_TRUE(started);
    system.speed = 3;
    int finishedCode = -1;
    QObject::connect(&w, &MainWindow::finished, [&](int code) { finishedCode = code; });
    w.close();  // Alt+F4 and the taskbar's close come here
    EXPECT_TRUE(w.IsShutDown());
    EXPECT_EQ(finishedCode, 0);
    EXPECT_TRUE(mouse.Model().Goodbye());
    EXPECT_EQ(system.speed, 10);
    const auto calls = input.Calls();
    ASSERT_GE(calls.size(), 6u);
    for (size_t i = calls.size() - 6; i < calls.size(); ++i)
        EXPECT_EQ(calls[i], InputCall::Release(InputKey::LeftAlt));
    w.ShutDown();  // a second call does nothing
    EXPECT_EQ(input.Calls().size(), calls.size());
}

TEST_F(MainWindowTest, EscapeAndReturnNeverCloseTheWindow)
{
    MainWindow& w = Start();
    ASSERT_TRUE(started);
    QTest::keyClick(&w, Qt::Key_Escape);
    QTest::keyClick(&w, Qt::Key_Return);
    EXPECT_FALSE(w.IsShutDown());
    EXPECT_TRUE(w.isVisible());
}

TEST_F(MainWindowTest, HidingWithoutATrayMinimisesInstead)
{
    MainWindow& w = Start();
    ASSERT_TRUE(started);
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "a tray is available here";
    Click(skin.mainRects[kMainHide]);
    EXPECT_TRUE(trayIcon->Visible()) << "the icon waits for a tray to appear";
    EXPECT_TRUE(w.isVisible()) << "the window must stay reachable";
    w.ShowAndRestore();
    EXPECT_FALSE(w.isMinimized());
}

// The items of a menu as a pattern: 'i' an item, '|' a separator.
std::string MenuGroups(const QMenu& menu)
{
    std::string groups;
    for (const QAction* action : menu.actions())
        groups += action->isSeparator() ? '|' : 'i';
    return groups;
}

// The window menu as it shows: an image of it with its first item
// highlighted, and its item pattern.
std::pair<QImage, std::string> WindowMenuShown(MainWindow& w)
{
    std::pair<QImage, std::string> shown;
    QTimer::singleShot(0, [&shown] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        menu->setActiveAction(menu->actions().at(0));
        shown = {menu->grab().toImage().convertToFormat(QImage::Format_RGB32), MenuGroups(*menu)};
        menu->close();
    });
    QTimer::singleShot(5000, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    w.ShowSystemMenu(QPoint(0, 0));
    return shown;
}

// The tray menu and the window menu are one program's: the same colours
// (background, highlighted item), groups parted by separators, a key for
// every item, the end last. Every text fits its item, in Chinese too, and the
// menu opened at the screen's corner stays on the screen.
TEST_F(MainWindowTest, TheTrayMenuAndTheWindowMenuLookAlikeAndFitTheirTexts)
{
    struct Case {
        const char* language;
        const char* exit;
        const char* rules;
    };
    const Case cases[] = {
        {"zh_CN", "退出驱动(&X)", "按程序切换配置(&P)..."},
        {"en", "E&xit driver", "Switch &profile by program..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const AppTranslations translations(c.language);
        MainWindow& w = Start();
        ASSERT_TRUE(started);
        QMenu* tray = trayIcon->Menu();
        ASSERT_NE(tray, nullptr) << "no tray menu once the start-up is through";

        EXPECT_EQ(MenuGroups(*tray), "i|iiiii|ii|i") << "show | five profiles | settings | exit";
        const QList<QAction*> actions = tray->actions();
        EXPECT_EQ(actions.back()->text().toStdString(), c.exit);
        EXPECT_EQ(actions.at(9)->text().toStdString(), c.rules);
        for (const QAction* action : actions) {
            if (action->isSeparator())
                continue;
            const QString text = action->text();
            EXPECT_GE(text.indexOf('&'), 0) << "no key: " << text.toStdString();
            const bool chinese = std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() >= 0x3000; });
            EXPECT_EQ(chinese, std::string(c.language) == "zh_CN") << text.toStdString();
        }

        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        tray->popup(screen.bottomRight());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tray));
        EXPECT_TRUE(screen.contains(tray->geometry())) << "the menu leaves the screen";
        const QFontMetrics metrics(tray->font());
        for (QAction* action : actions) {
            if (action->isSeparator())
                continue;
            const QString shown = QString(action->text()).remove('&');
            EXPECT_GE(tray->actionGeometry(action).width(), metrics.horizontalAdvance(shown))
                << "cut off: " << shown.toStdString();
        }
        tray->setActiveAction(actions.at(0));
        const QImage trayImage = tray->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect trayItem = tray->actionGeometry(actions.at(0));
        tray->close();

        const auto [windowImage, windowGroups] = WindowMenuShown(w);
        ASSERT_FALSE(windowImage.isNull()) << "the window menu did not open";
        EXPECT_EQ(windowGroups, "i|ii|ii") << "about | settings | minimise, close";
        EXPECT_EQ(trayImage.pixel(trayImage.width() / 2, trayImage.height() - 3),
            windowImage.pixel(windowImage.width() / 2, windowImage.height() - 3))
            << "background";
        EXPECT_EQ(trayImage.pixel(trayItem.left() + 4, trayItem.center().y()),
            windowImage.pixel(trayItem.left() + 4, trayItem.center().y()))
            << "highlighted item";
        windows.reset();
    }
}

// A profile chosen in the tray menu is chosen and applied: the mouse gets it,
// the menu marks it and the tooltip names it and the DPI level, also as a
// DPI button moves it. With edits
// nobody saved on screen it is not applied, and the edits stay.
TEST_F(MainWindowTest, TheTrayMenusProfilesSwitchTheMouseButKeepUnsavedEdits)
{
    MainWindow& w = Start();
    ASSERT_TRUE(started);
    QMenu* tray = trayIcon->Menu();
    ASSERT_NE(tray, nullptr);
    const auto profileItem = [tray](int number) { return tray->actions().at(1 + number); };
    const auto marked = [&] {
        std::string marks;
        for (int number = 1; number <= PROFILE_COUNT; ++number)
            marks += profileItem(number)->isChecked() ? '1' : '0';
        return marks;
    };
    ASSERT_EQ(Config("Init", "CurConfig"), "1");
    EXPECT_EQ(marked(), "10000");
    EXPECT_EQ(trayIcon->Icon()->toolTip().toStdString(), "岚枢6键宏编程游戏鼠 - 配置 1 - DPI 1200（第 1 档）");

    profileItem(3)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Config("Init", "CurConfig") == "3"; }, 5000));
    // Profile 3 of the shipped file: level 2 of 4, at 2400 DPI.
    EXPECT_NE(mouse.Model().StateJson().find("\"level\":1,"), std::string::npos) << mouse.Model().StateJson();
    EXPECT_EQ(w.State().profile.number, 3);
    EXPECT_EQ(marked(), "00100");
    EXPECT_EQ(trayIcon->Icon()->toolTip().toStdString(), "岚枢6键宏编程游戏鼠 - 配置 3 - DPI 2400（第 2 档）");
    EXPECT_TRUE(messages.empty());

    // Its button 4 moves the DPI level up; the tooltip follows the mouse.
    StopBlink();
    mouse.HandleCommand("press 4");
    mouse.HandleCommand("release 4");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return trayIcon->Icon()->toolTip().toStdString() == "岚枢6键宏编程游戏鼠 - 配置 3 - DPI 3200（第 3 档）";
        },
        5000))
        << trayIcon->Icon()->toolTip().toStdString();

    // An edit nobody saved: the switch asks first; cancel keeps the edit and the profile.
    w.State().profile.wheel ^= 1;
    const std::string before = mouse.Model().StateJson();
    const std::vector<int>& asked = dialogs.unsavedEditsQuestions;
    dialogs.unsavedEditsAnswer = UnsavedAnswer::Cancel;
    profileItem(4)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 1; }, 5000));
    EXPECT_EQ(asked[0], 3) << "the question names the profile on screen";
    QTest::qWait(50);
    EXPECT_EQ(Config("Init", "CurConfig"), "3");
    EXPECT_EQ(mouse.Model().StateJson(), before);
    EXPECT_EQ(w.State().profile.number, 3);
    EXPECT_TRUE(HasUnsavedEdits(w.State().profile, w.State().ports, w.State().paths.configPath)) << "the edit went";
    EXPECT_EQ(marked(), "00100");
    EXPECT_TRUE(messages.empty());
    // Discard: the switch goes on.
    dialogs.unsavedEditsAnswer = UnsavedAnswer::Discard;
    profileItem(4)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Config("Init", "CurConfig") == "4"; }, 5000));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(marked(), "00010");
}

TEST_F(MainWindowTest, UnpluggingKeepsTheWindowAndPluggingInResendsTheAppliedProfile)
{
    MainWindow& w = Start();
    ASSERT_TRUE(started);
    int finishedCode = -1;
    QObject::connect(&w, &MainWindow::finished, [&](int code) { finishedCode = code; });
    mouse.SetChangeCallback(
        [this](const std::string& path, bool arrived) { session->DeviceNodeChanged(path, arrived); });
    const int appliedWheel = program.profile.wheel;
    SetWheelStatus(program.profile, 1 - appliedWheel);  // an edit not yet applied

    mouse.Model().Unplug();
    QCoreApplication::processEvents();
    EXPECT_EQ(finishedCode, -1);
    EXPECT_FALSE(w.IsShutDown());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(CapturePaintState(program, w.Pointer()).statusNotice, "鼠标已断开，请重新插入【岚枢】USB鼠标");

    mouse.Model().ClearLog();
    mouse.Model().Plug();
    QCoreApplication::processEvents();
    EXPECT_TRUE(CapturePaintState(program, w.Pointer()).statusNotice.empty());
    EXPECT_EQ(mouse.Model().AcceptedReports().size(), 8u);  // six buttons, the wheel, the DPI level
    EXPECT_NE(mouse.Model().StateJson().find("\"wheel\":" + std::to_string(appliedWheel)), std::string::npos);
    EXPECT_EQ(program.profile.wheel, 1 - appliedWheel);

    // Closed while the mouse is out, the program still counts as started.
    mouse.Model().Unplug();
    QCoreApplication::processEvents();
    w.ShutDown();
    EXPECT_EQ(finishedCode, 0);
    EXPECT_FALSE(mouse.Model().Goodbye());
}

}  // namespace
