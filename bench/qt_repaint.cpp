// The main window's repaint, in-process (no outside way makes the program
// redraw a whole page without changing it): the real window shown on a
// private Xvfb through Qt's xcb platform, one repaint() of each page timed
// until the X server reports the window drawn (XDamage on a connection of
// its own), so the flush to the server is in the figure. Beside it, the same
// for a plain widget of the same size that draws one image (the baseline),
// and the off-screen composition alone. Start-up is measured from outside
// (bench_real_window). The skin and data files come from the build's program
// folder (KVO_PROGRAM_DIR), copied to a temporary folder first because
// start-up and shutdown write config.ini.
#include "adapters/files/file_io.h"
#include "adapters/sim/virtual_mouse.h"
#include "adapters/system/system_clock.h"
#include "core/device/apply.h"
#include "core/device/device.h"
#include "core/profile/paths.h"
#include "core/profile/profile.h"
#include "core/program.h"
#include "core/session/driver_session.h"
#include "core/window/animation.h"
#include "core/window/pointer.h"
#include "core/window/skin_files.h"
#include "shell/app/application.h"
#include "shell/app/main_window.h"
#include "shell/app/qt_ui.h"
#include "shell/app/start_up.h"

#include "support/fake_dialogs.h"
#include "support/xvfb.h"

#include <QApplication>
#include <QPainter>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The private copy of the program folder the benchmarks run from.
std::string g_programCopy;

std::string ProgramDir()
{
    return g_programCopy;
}

// Copies what the program reads and writes beside itself; empty on failure.
std::string CopyProgramFolder()
{
    const char* env = std::getenv("KVO_PROGRAM_DIR");
    const fs::path from = env ? fs::path(env) : fs::path(KVO_BENCH_PROGRAM_DIR);
    std::string pattern = (fs::temp_directory_path() / "kvo-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return {};
    std::error_code error;
    for (const char* name : {"config.ini", "Macro.dat"})
        if (fs::exists(from / name))
            fs::copy(from / name, fs::path(pattern) / name, error);
    if (!error && fs::exists(from / "skins"))
        fs::copy(from / "skins", fs::path(pattern) / "skins", fs::copy_options::recursive, error);
    if (error) {
        fs::remove_all(pattern, error);
        return {};
    }
    return pattern;
}

// The benchmark must not type keys or change the pointer speed of the machine.
class QuietInput : public InputSink {
public:
    void SendKey(InputKey, InputAction) override { }
    void SendButton(MouseButton, InputAction) override { }
};
class QuietShell : public SystemShell {
public:
    void OpenComputerFolder() override { }
    void StartCalculator() override { }
    void StartTerminal() override { }
    void LockSession() override { }
    std::optional<int> GetPointerSpeed() override { return 10; }
    bool SetPointerSpeed(int) override { return true; }
};

struct World {
    VirtualMouse mouse;
    QuietInput input;
    QuietShell shell;
    SystemClock clock;
    FakeDialogs dialogs;  // no modal box stops the benchmark
    QtUi ui{dialogs};
    LinuxFileSystem files;
    // The animations' timers, as the program gives them.
    QtPhaseScheduler scheduler;
    Program program{Ports{&mouse, &input, &shell, &clock, &ui, &files}};
    DriverSession session{program};
    World() { program.animations.SetScheduler(&scheduler); }
    ~World()
    {
        session.StopWorkers();
        program.animations.SetScheduler(nullptr);
    }
};

// The benchmark's own connection to the X server, which sees what the
// window's repaints draw.
class DamageWatch {
public:
    explicit DamageWatch(const std::string& display) : m_display(XOpenDisplay(display.c_str()))
    {
        int error = 0;
        if (m_display && !XDamageQueryExtension(m_display, &m_event, &error)) {
            XCloseDisplay(m_display);
            m_display = nullptr;
        }
    }
    ~DamageWatch()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool Usable() const { return m_display != nullptr; }
    void Watch(WId window)
    {
        m_area = 0;
        XWindowAttributes a;
        if (XGetWindowAttributes(m_display, static_cast<Window>(window), &a))
            m_area = static_cast<long>(a.width) * a.height;
        m_damage = XDamageCreate(m_display, static_cast<Window>(window), XDamageReportRawRectangles);
        XSync(m_display, False);
    }
    void Unwatch()
    {
        XDamageDestroy(m_display, m_damage);
        XSync(m_display, False);
    }
    // What one whole repaint draws (less than the window where its shape
    // clips it): the least of three, since the window's first paint after
    // showing may still reach the server during one of them.
    bool Calibrate(QWidget& window)
    {
        long least = 0;
        for (int i = 0; i < 3; ++i) {
            if (CalibrateOnce(window) && (least == 0 || m_area < least))
                least = m_area;
        }
        m_area = least;
        return m_area > 0;
    }
    // What the server reports for one repaint until 30 ms pass without a report.
    bool CalibrateOnce(QWidget& window)
    {
        Drain();
        window.repaint();
        m_area = 0;
        auto last = std::chrono::steady_clock::now();
        const auto end = last + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < end
            && (m_area == 0 || std::chrono::steady_clock::now() - last < std::chrono::milliseconds(30))) {
            QCoreApplication::processEvents();
            while (XPending(m_display)) {
                XEvent e;
                XNextEvent(m_display, &e);
                if (e.type == m_event + XDamageNotify) {
                    const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
                    m_area += static_cast<long>(d.area.width) * d.area.height;
                    last = std::chrono::steady_clock::now();
                }
            }
            pollfd p{ConnectionNumber(m_display), POLLIN, 0};
            poll(&p, 1, 1);
        }
        return m_area > 0;
    }
    // Runs Qt's event loop until the server has drawn as much as one whole
    // repaint draws (or a second passed); whether it did.
    bool WaitForWholeWindow() { return Collect(std::chrono::seconds(1)) >= m_area; }
    long Collect(std::chrono::milliseconds limit)
    {
        long drawn = 0;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (drawn < m_area && std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents();  // also sends what Qt still holds
            while (XPending(m_display)) {
                XEvent e;
                XNextEvent(m_display, &e);
                if (e.type == m_event + XDamageNotify) {
                    const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
                    drawn += static_cast<long>(d.area.width) * d.area.height;
                }
            }
            if (drawn < m_area) {
                pollfd p{ConnectionNumber(m_display), POLLIN, 0};
                poll(&p, 1, 1);
            }
        }
        return drawn;
    }
    void Drain()
    {
        QCoreApplication::processEvents();
        XSync(m_display, False);
        while (XPending(m_display)) {
            XEvent e;
            XNextEvent(m_display, &e);
        }
    }

private:
    Display* m_display;
    int m_event = 0;
    Damage m_damage = 0;
    long m_area = 0;
};

std::unique_ptr<XvfbServer> g_xvfb;

// Shows a window and waits until the server has drawn it once.
bool ShowAndWatch(QWidget& window, DamageWatch& watch)
{
    window.move(0, 0);
    window.show();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    watch.Watch(window.winId());
    return watch.Calibrate(window);
}

void TimeRepaints(benchmark::State& state, QWidget& window, DamageWatch& watch)
{
    for (auto _ : state) {
        state.PauseTiming();
        watch.Drain();
        state.ResumeTiming();
        window.repaint();
        if (!watch.WaitForWholeWindow()) {
            state.SkipWithError("the X server never reported the whole window drawn");
            break;
        }
    }
}

void BM_FullRepaint(benchmark::State& state)
{
    World world;
    world.program.paths = DeriveProgramPaths(ProgramDir());
    DamageWatch watch(g_xvfb->display);
    MainWindow dialog(world.session, world.ui);
    if (!watch.Usable() || !StartWithWindow(world.session, dialog, world.ui)) {
        state.SkipWithError("start-up failed: is the skin built, does Xvfb run?");
        return;
    }
    // The run prompt's blink repaints on the window thread's timer while Qt
    // runs events; stopped, only the benchmark's repaints reach the server.
    world.program.animations.Stop();
    world.program.animations.page = static_cast<int>(state.range(0));
    if (ShowAndWatch(dialog, watch))
        TimeRepaints(state, dialog, watch);
    else
        state.SkipWithError("the window never showed");
    watch.Unwatch();
    dialog.ShutDown();
}
BENCHMARK(BM_FullRepaint)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);

// The baseline: a plain widget of the window's size that draws one image.
class PlainWidget : public QWidget {
public:
    PlainWidget() : m_image(800, 600, QImage::Format_RGB32)
    {
        setWindowFlag(Qt::FramelessWindowHint);
        setFixedSize(800, 600);
        QPainter painter(&m_image);
        painter.fillRect(m_image.rect(), Qt::darkGray);
        painter.drawText(m_image.rect(), Qt::AlignCenter, "baseline");
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, m_image); }

private:
    QImage m_image;
};

void BM_PlainWidgetRepaint(benchmark::State& state)
{
    DamageWatch watch(g_xvfb->display);
    PlainWidget widget;
    if (!watch.Usable() || !ShowAndWatch(widget, watch)) {
        state.SkipWithError("the widget never showed");
        return;
    }
    TimeRepaints(state, widget, watch);
    watch.Unwatch();
}
BENCHMARK(BM_PlainWidgetRepaint)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);

// The off-screen composition of a page alone, without the flush.
void BM_ComposePage(benchmark::State& state)
{
    World world;
    world.program.paths = DeriveProgramPaths(ProgramDir());
    MainWindow dialog(world.session, world.ui);
    if (!StartWithWindow(world.session, dialog, world.ui)) {
        state.SkipWithError("start-up failed: is the skin built?");
        return;
    }
    world.program.animations.page = static_cast<int>(state.range(0));
    dialog.RenderCanvas();  // fills the image cache
    for (auto _ : state) {
        QImage canvas = dialog.RenderCanvas();
        benchmark::DoNotOptimize(canvas.constBits());
    }
    dialog.ShutDown();
}
BENCHMARK(BM_ComposePage)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The window must reach a real X server: a private Xvfb, through xcb.
    g_xvfb = std::make_unique<XvfbServer>("1024x768x24");
    if (g_xvfb->display.empty()) {
        std::fprintf(stderr, "bench_qt_repaint: %s\n", g_xvfb->reason.c_str());
        return 1;
    }
    setenv("DISPLAY", g_xvfb->display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    PrepareDisplayConnection();  // as the program connects
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_programCopy = CopyProgramFolder();
    if (g_programCopy.empty()) {
        std::fprintf(stderr, "cannot copy the program folder to a temporary folder\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(g_programCopy, ignored);
    g_xvfb.reset();
    return 0;
}
