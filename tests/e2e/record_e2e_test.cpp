// Recording under a real X server (a private Xvfb): the advanced page records
// keys typed with xdotool while another X client has the focus, that client
// receives none of them, the events and delays show in the list, the macro is
// saved and loaded back, and played through XTest into the other client.
// Skips when Xvfb or xdotool is missing.
#include <gtest/gtest.h>  // before X11, whose macros break it

#include <spawn.h>

#include "adapters/system/system_clock.h"
#include "adapters/x11/xtest_input.h"
#include "core/engine/macro_player.h"
#include "core/macros/macro.h"
#include "core/macros/recorder.h"
#include "core/ports.h"
#include "core/profile/paths.h"
#include "core/program.h"
#include "core/window/animation.h"
#include "shell/app/advanced_page.h"
#include "shell/app/key_recorder.h"
#include "shell/app/qt_dialogs.h"
#include "shell/controls/editable_list_box.h"
#include "support/qt_app.h"
#include "support/xvfb.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

// Xlib after Qt: its macros would change Qt's headers.
#include "record_x_client.h"
#include "support/test_ports.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Runs xdotool on the display while the Qt event loop keeps going; false
// when it could not be started.
bool RunXdotool(const std::string& display, std::vector<std::string> args)
{
    args.insert(args.begin(), "xdotool");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string displayVar = "DISPLAY=" + display;
    char* envp[] = {displayVar.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), envp) != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The last keys may still be on their way.
    QTest::qWait(300);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool HaveXdotool(const std::string& display)
{
    const char* argv[] = {"xdotool", "version", nullptr};
    std::string displayVar = "DISPLAY=" + display;
    char* envp[] = {displayVar.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, const_cast<char**>(argv), envp) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The program's QApplication on the Xvfb display.
bool EnsureXcbApp(const std::string& display)
{
    if (QCoreApplication::instance())
        return QGuiApplication::platformName() == "xcb";
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DISPLAY", QByteArray::fromStdString(display));
    EnsureQtApp();
    return QGuiApplication::platformName() == "xcb";
}

// "    %dms"
bool IsDelayLine(const std::string& line)
{
    if (line.size() < 7 || line.compare(0, 4, "    ") != 0 || line.compare(line.size() - 2, 2, "ms") != 0)
        return false;
    const std::string digits = line.substr(4, line.size() - 6);
    return digits.find_first_not_of("0123456789") == std::string::npos;
}

constexpr int kKeycodeA = 38;
constexpr int kKeycodeB = 56;
constexpr int kKeycodeC = 54;

TEST(RecordE2E, TypedKeysAreRecordedNotPassedOnThenSavedAndPlayed)
{
    REQUIRE_XVFB();
    const std::string display = XvfbEnvironment::Get().Display();
    if (!HaveXdotool(display))
        GTEST_SKIP() << "xdotool is not installed (bash scripts/setup.sh installs it)";
    ASSERT_TRUE(EnsureXcbApp(display)) << "no xcb QApplication on " << display;

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SystemClock clock;
    XTestInputSink sink(display);
    Program program(TestPorts({.input = &sink, .clock = &clock}));
    program.paths.macroFile = (dir.path() + "/Macro.dat").toStdString();
    program.animations.page = 1;
    ASSERT_TRUE(program.macros.Add(u"typed"));

    QWidget window;
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setGeometry(0, 0, 380, 260);
    auto* editRepeat = new QLineEdit(&window);
    auto* editName = new QLineEdit(&window);
    auto* listMacros = new QListWidget(&window);
    auto* listEvents = new EditableListBox(&window);
    editRepeat->setGeometry(10, 10, 60, 24);
    editName->setGeometry(80, 10, 120, 24);
    listMacros->setGeometry(10, 40, 150, 200);
    listEvents->setGeometry(170, 40, 200, 200);
    QtDialogs dialogs;
    AdvancedPage page(program, &window, dialogs);
    page.AttachControls(editRepeat, editName, listMacros, listEvents);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    page.RefillMacroList();

    OtherClient other(display);
    ASSERT_TRUE(other.Ok());
    other.TakeFocus();

    // Record: the program takes the keyboard; the focused client gets nothing.
    page.ToggleRecording();
    ASSERT_TRUE(program.recorder.recording);
    ASSERT_TRUE(page.Recorder().HasGrab());
    ASSERT_TRUE(RunXdotool(display, {"keydown", "a", "sleep", "0.2", "keydown", "b", "keyup", "a", "keyup", "b"}));
    EXPECT_TRUE(other.Keys(200).empty());
    page.ToggleRecording();
    EXPECT_FALSE(program.recorder.recording);
    EXPECT_FALSE(page.Recorder().HasGrab());

    std::vector<std::string> lines;
    for (int i = 0; i < listEvents->count(); ++i)
        lines.push_back(listEvents->item(i)->text().toStdString());
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "[↓]A");
    EXPECT_EQ(lines[2], "[↓]B");
    EXPECT_EQ(lines[4], "[↑]A");
    EXPECT_EQ(lines[6], "[↑]B");
    for (int i : {1, 3, 5})
        EXPECT_TRUE(IsDelayLine(lines[i])) << lines[i];
    EXPECT_GE(program.macros.Record(0).awDelay[0], 150);  // xdotool slept 0.2 s between the presses

    // Save with the repeat button and load back.
    page.ApplyRepeatCount();
    MacroTable saved;
    saved.Load(program.ports, program.paths.macroFile);
    ASSERT_EQ(saved.Count(), 1);
    ASSERT_EQ(saved.Record(0).byEventCount, 4);

    // Played back, the keys reach the focused client again, in order.
    std::thread player([&saved, &program] { PlayMacro(program.ports, program.handover, saved, 0, 0); });
    player.join();
    EXPECT_EQ(other.Keys(500), (std::vector<int>{kKeycodeA, kKeycodeB, -kKeycodeA, -kKeycodeB}));

    // A recording whose window hides gives the keyboard back.
    page.ToggleRecording();
    ASSERT_TRUE(page.Recorder().HasGrab());
    window.hide();
    EXPECT_FALSE(page.Recorder().HasGrab());
    other.TakeFocus();
    ASSERT_TRUE(RunXdotool(display, {"key", "c"}));
    EXPECT_EQ(other.Keys(200), (std::vector<int>{kKeycodeC, -kKeycodeC}));
    // Shown again, it takes the keyboard back until the recording stops.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(100);
    EXPECT_TRUE(page.Recorder().HasGrab());
    page.ToggleRecording();
    EXPECT_FALSE(page.Recorder().HasGrab());
}

}  // namespace
