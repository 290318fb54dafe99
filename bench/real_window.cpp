// The window of the real program as the X server sees it, each figure beside
// the minimal Qt Widgets window (bench/baseline_qt_window.cpp) measured in the
// same run on the same private Xvfb:
// - start-up: process start to the first painted frame (the window's
//   MapNotify, then the first XDamage report whose pixels are not all alike),
//   runs of the program and of a bare frameless window of its size
//   (bench/baseline_qt_bare_window.cpp) taking turns;
// - page switch: XTest button press on a page tab to the last XDamage report
//   of the repaint that follows (nothing more drawn for 80 ms), per page,
//   taking turns with a page switch of the baseline's stacked widget; and how
//   many whole windows the first visit of the advanced page draws;
// - picker: XTest press on a button's label to the first drawn frame of the
//   picker's window, taking turns with the baseline's plain pop-up menu;
// - idle: context switches per second and CPU per thread from /proc over a
//   window in each state (blinking run prompt, driver running, each page,
//   picker open), with the baseline window idle over the same seconds.
// All run under one private session bus, as on a desktop.
// The program runs against the hidraw emulator where /dev/fuse is usable,
// else against its built-in virtual mouse.
//
//   bench_real_window [--idle-seconds=N] [--runs=N] [--start-up-only]
#include "real_support.h"

#include "hidraw/emulated_mouse.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <memory>

namespace {

using namespace bench;

constexpr int kScreenWidth = 2600;
constexpr int kScreenHeight = 1300;
constexpr int kParkX = kScreenWidth - 5;
constexpr int kParkY = kScreenHeight - 5;

struct Options {
    int idleSeconds = 30;
    int runs = 10;
    bool startUpOnly = false;
};

Options ParseOptions(int argc, char** argv)
{
    Options options;
    options.idleSeconds = std::atoi(Env("KVO_BENCH_IDLE_SECONDS", "30").c_str());
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--idle-seconds=", 0) == 0)
            options.idleSeconds = std::atoi(arg.c_str() + 15);
        else if (arg.rfind("--runs=", 0) == 0)
            options.runs = std::atoi(arg.c_str() + 7);
        else if (arg == "--start-up-only")
            options.startUpOnly = true;
    }
    options.idleSeconds = std::max(1, options.idleSeconds);
    options.runs = std::max(1, options.runs);
    return options;
}

class WindowBench {
public:
    ~WindowBench() { Stop(m_bus); }

    bool Start(std::string& error)
    {
        m_xvfb
            = std::make_unique<XvfbServer>(std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24");
        if (m_xvfb->display.empty()) {
            error = m_xvfb->reason;
            return false;
        }
        if (!m_copy.Create(error) || !m_x.Open(m_xvfb->display, error))
            return false;
        // Button 2 reports to the host (copy), so the run prompt blinks until its first press.
        SetIniValue(m_copy.Dir() / "config.ini", "Init", "CurConfig", "1");
        SetIniValue(m_copy.Dir() / "config.ini", "Config1", "K2", "31");
        m_env = m_copy.Environment(m_xvfb->display);
        // The program and the baseline windows both run under this private bus.
        m_bus = StartSessionBus(m_copy.Dir() / "run", m_env);
        m_baselineProgram = (fs::path(KVO_BENCH_DIR) / "bench_baseline_qt_window").string();
        m_bareProgram = (fs::path(KVO_BENCH_DIR) / "bench_baseline_qt_bare_window").string();
        if (EmulatedMouse::SkipReason().empty()) {
            m_mouse = std::make_unique<EmulatedMouse>();
            std::string why;
            if (!m_mouse->Start(why)) {
                std::printf("note: the hidraw emulator did not start (%s); using the virtual mouse\n", why.c_str());
                m_mouse.reset();
            }
        } else {
            std::printf("note: %s; using the virtual mouse\n", EmulatedMouse::SkipReason().c_str());
        }
        m_x.MoveTo(kParkX, kParkY);
        return true;
    }

    std::vector<std::string> ProgramArgs() const
    {
        return {m_copy.Program(),
            m_mouse ? "--device-dir=" + m_mouse->DeviceDir()
                    : "--virtual-mouse=" + (m_copy.Dir() / "vm.sock").string()};
    }
    std::vector<std::string> BaselineArgs(int x, int y) const
    {
        return {m_baselineProgram, "--at=" + std::to_string(x) + "," + std::to_string(y)};
    }

    std::string Mouse(const std::string& line)
    {
        if (m_mouse)
            return m_mouse->Command(line);
        return child_process::SocketCommand((m_copy.Dir() / "vm.sock").string(), line);
    }

    // Process start to the first painted frame of its main window, in ms; NaN when it never came.
    double StartUp(const std::vector<std::string>& args, pid_t* keep = nullptr, Window* window = nullptr)
    {
        m_x.Drain();
        const auto start = Clock::now();
        pid_t pid = Spawn(args, m_env);
        if (pid <= 0)
            return std::nan("");
        Window mapped = 0;
        const Clock::time_point frame = m_x.FirstFrame(pid, start + 15s, &mapped);
        const double result = frame == Clock::time_point{} ? std::nan("") : Ms(frame - start);
        if (keep && !std::isnan(result)) {
            *keep = pid;
            *window = mapped;
        } else {
            if (mapped)
                m_x.Forget(mapped);
            Stop(pid);
        }
        return result;
    }

    // The program's start-up beside a bare frameless window of its size that
    // paints once (bench/baseline_qt_bare_window.cpp). A first start of the
    // program, not timed, gives that size and warms the page cache for both.
    void RunStartUp(int runs)
    {
        pid_t first = 0;
        Window window = 0;
        if (std::isnan(StartUp(ProgramArgs(), &first, &window))) {
            std::printf("start-up: the program's window never showed\n");
            return;
        }
        XWindowAttributes a;
        XGetWindowAttributes(m_x.display(), window, &a);
        const std::string size = std::to_string(a.width) + "x" + std::to_string(a.height);
        m_x.Forget(window);
        Stop(first);
        std::vector<double> program, baseline;
        for (int i = 0; i < runs; ++i) {
            // Alternate which goes first, so that neither always finds a warmer cache.
            for (int turn = 0; turn < 2; ++turn) {
                if ((turn == 0) == (i % 2 == 0))
                    program.push_back(StartUp(ProgramArgs()));
                else
                    baseline.push_back(StartUp({m_bareProgram, "--size=" + size}));
            }
        }
        std::erase_if(program, [](double v) { return std::isnan(v); });
        std::erase_if(baseline, [](double v) { return std::isnan(v); });
        std::printf("start-up: program %zu runs, min %s max %s ms; bare %s window min %s max %s ms\n", program.size(),
            Fixed(Quantile(program, 0)).c_str(), Fixed(Quantile(program, 1)).c_str(), size.c_str(),
            Fixed(Quantile(baseline, 0)).c_str(), Fixed(Quantile(baseline, 1)).c_str());
        ResultAgainst(
            "start-up to first painted frame, median", 1.1, Quantile(program, 0.5), Quantile(baseline, 0.5), "ms", 1);
    }

    // Starts the program and the baseline side by side for the interactive figures.
    bool StartSession(std::string& error)
    {
        if (std::isnan(StartUp(ProgramArgs(), &m_program, &m_window))) {
            error = "the program's window never showed";
            return false;
        }
        if (!WaitUntil(
                [&] {
                    const std::string state = Mouse("state");
                    return state.find("\"reports\":") != std::string::npos
                        && state.find("\"reports\":0,") == std::string::npos;
                },
                10s)) {
            error = "the start-up apply never reached the mouse";
            return false;
        }
        XWindowAttributes a;
        XGetWindowAttributes(m_x.display(), m_window, &a);
        m_origin = {a.x, a.y, a.width, a.height};
        const int baseX = a.x >= 820 ? 0 : kScreenWidth - 800;
        if (std::isnan(StartUp(BaselineArgs(baseX, 0), &m_baseline, &m_baselineWindow))) {
            error = "the baseline window never showed";
            return false;
        }
        XGetWindowAttributes(m_x.display(), m_baselineWindow, &a);
        m_baseOrigin = {a.x, a.y, a.width, a.height};
        std::this_thread::sleep_for(500ms);
        return true;
    }

    void EndSession()
    {
        Stop(m_program);
        Stop(m_baseline);
        Stop(m_bus);
    }

    Rect MainEntry(int entry) const
    {
        Rect r = SkinEntry(m_copy.Dir() / "skins" / "skin_main.ini", entry);
        r.x += m_origin.x;
        r.y += m_origin.y;
        return r;
    }

    struct Switch {
        double ms = std::nan("");
        double windows = 0;  // damaged area over the window's area
    };

    // Press at (x, y) to the last drawing on the window before a quiet spell.
    Switch Click(Window w, const Rect& area, int x, int y, std::chrono::milliseconds quiet)
    {
        m_x.MoveTo(x, y);
        std::this_thread::sleep_for(150ms);
        m_x.Drain();
        const auto start = Clock::now();
        m_x.Button(1, true);
        Switch result;
        Clock::time_point last{};
        for (const XWatcher::Event& e : m_x.Burst(quiet, 3s)) {
            if (e.type != XWatcher::kDamage || e.window != w)
                continue;
            last = e.when;
            result.windows += static_cast<double>(e.width) * e.height / (static_cast<double>(area.width) * area.height);
        }
        if (last != Clock::time_point{})
            result.ms = Ms(last - start);
        m_x.Button(1, false);
        m_x.Burst(50ms, 1s);
        return result;
    }

    void RunPageSwitches(int cycles)
    {
        const Rect tabs[3] = {MainEntry(9), MainEntry(10), MainEntry(11)};
        const char* names[3] = {"main", "advanced", "colour"};
        // The first visit of the advanced page, with the quiet spell long
        // enough to see every paint it makes.
        const Switch first = Click(m_window, m_origin, tabs[1].cx(), tabs[1].cy(), 250ms);
        std::printf("first visit of the advanced page: %s ms, %s windows drawn\n", Fixed(first.ms).c_str(),
            Fixed(first.windows).c_str());
        Click(m_window, m_origin, tabs[0].cx(), tabs[0].cy(), 250ms);

        std::vector<double> program[3], baseline;
        for (int c = 0; c < cycles; ++c) {
            for (int page : {1, 2, 0}) {
                program[page].push_back(Click(m_window, m_origin, tabs[page].cx(), tabs[page].cy(), 80ms).ms);
                baseline.push_back(
                    Click(m_baselineWindow, m_baseOrigin, m_baseOrigin.x + 400, m_baseOrigin.y + 300, 80ms).ms);
            }
        }
        std::erase_if(baseline, [](double v) { return std::isnan(v); });
        const double b = Quantile(baseline, 0.5);
        for (int page : {0, 1, 2}) {
            std::erase_if(program[page], [](double v) { return std::isnan(v); });
            Result(std::string("page switch to ") + names[page] + ", median", "< 5 ms", Quantile(program[page], 0.5), b,
                "ms");
        }
        Result("first visit of the advanced page, windows drawn", "1", first.windows, 1, "x", 1);
        m_x.MoveTo(kParkX, kParkY);
    }

    // Press on a place to the first drawn frame of a window that maps after it.
    double OpenPopup(unsigned button, int x, int y, Window* popup)
    {
        m_x.MoveTo(x, y);
        std::this_thread::sleep_for(150ms);
        m_x.Drain();
        const auto start = Clock::now();
        m_x.Button(button, true);
        *popup = 0;
        double result = std::nan("");
        XWatcher::Event e;
        while (std::isnan(result) && m_x.Next(e, start + 3s)) {
            if (e.type == MapNotify && !*popup && e.window != m_window && e.window != m_baselineWindow) {
                *popup = e.window;
                m_x.Track(*popup);
            } else if (e.type == XWatcher::kDamage && *popup && e.window == *popup
                && m_x.HasContent(*popup, e.x, e.y, e.width, e.height)) {
                result = Ms(e.when - start);
            }
        }
        m_x.Button(button, false);
        m_x.Burst(50ms, 1s);
        return result;
    }

    // Closes a pop-up by a click on a quiet place of the window under it.
    void ClosePopup(Window popup, int x, int y)
    {
        m_x.MoveTo(x, y);
        std::this_thread::sleep_for(100ms);
        m_x.Button(1, true);
        m_x.Button(1, false);
        WaitUntil(
            [&] {
                XWindowAttributes a;
                return !XGetWindowAttributes(m_x.display(), popup, &a) || a.map_state != IsViewable;
            },
            3s);
        m_x.Forget(popup);
        m_x.Burst(100ms, 1s);
    }

    void RunPicker(int runs)
    {
        const Rect label = MainEntry(18);
        const int quietX = m_origin.x + 300, quietY = m_origin.y + 280;
        std::vector<double> program, baseline;
        for (int i = 0; i < runs; ++i) {
            Window popup = 0;
            program.push_back(OpenPopup(1, label.cx(), label.cy(), &popup));
            if (popup)
                ClosePopup(popup, quietX, quietY);
            baseline.push_back(OpenPopup(3, m_baseOrigin.x + 400, m_baseOrigin.y + 300, &popup));
            if (popup)
                ClosePopup(popup, m_baseOrigin.x + 10, m_baseOrigin.y + 590);
        }
        std::erase_if(program, [](double v) { return std::isnan(v); });
        std::erase_if(baseline, [](double v) { return std::isnan(v); });
        Result("picker open to first frame, median", "-", Quantile(program, 0.5), Quantile(baseline, 0.5), "ms");
        m_x.MoveTo(kParkX, kParkY);
    }

    void Idle(const std::string& state, int seconds)
    {
        m_x.MoveTo(kParkX, kParkY);
        std::this_thread::sleep_for(1s);
        const auto programBefore = ProcessCost(m_program), baselineBefore = ProcessCost(m_baseline);
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        const IdleCost program = Difference(programBefore, ProcessCost(m_program), elapsed);
        const IdleCost baseline = Difference(baselineBefore, ProcessCost(m_baseline), elapsed);
        std::printf("idle %s: program %s/s, %s%% CPU; threads: %s\n", state.c_str(),
            Fixed(program.wakeupsPerSecond, 1).c_str(), Fixed(program.cpuPercent).c_str(), program.perThread.c_str());
        std::printf("idle %s: baseline %s/s, %s%% CPU; threads: %s\n", state.c_str(),
            Fixed(baseline.wakeupsPerSecond, 1).c_str(), Fixed(baseline.cpuPercent).c_str(),
            baseline.perThread.c_str());
        Result("idle wake-ups, " + state, "< 5 /s", program.wakeupsPerSecond, baseline.wakeupsPerSecond, "/s", 1);
        Result("idle CPU, " + state, "-", program.cpuPercent, baseline.cpuPercent, "%", 2);
    }

    void RunIdleAndPages(const Options& options)
    {
        Idle("blinking run prompt", options.idleSeconds);
        // The first press of a button that reports to the host starts the driver.
        Mouse("press 2");
        Mouse("release 2");
        std::this_thread::sleep_for(500ms);
        Idle("driver running, main page", options.idleSeconds);

        RunPageSwitches(std::max(5, options.runs));

        const Rect advanced = MainEntry(10), colour = MainEntry(11), main = MainEntry(9);
        Click(m_window, m_origin, advanced.cx(), advanced.cy(), 100ms);
        Idle("advanced page", options.idleSeconds);
        Click(m_window, m_origin, colour.cx(), colour.cy(), 100ms);
        Idle("colour page", options.idleSeconds);
        Click(m_window, m_origin, main.cx(), main.cy(), 100ms);

        RunPicker(std::max(5, options.runs));

        const Rect label = MainEntry(18);
        Window popup = 0;
        OpenPopup(1, label.cx(), label.cy(), &popup);
        if (popup) {
            Idle("picker open", options.idleSeconds);
            ClosePopup(popup, m_origin.x + 300, m_origin.y + 280);
        } else {
            std::printf("the picker did not open; its idle state is not measured\n");
        }
    }

private:
    std::unique_ptr<XvfbServer> m_xvfb;
    ProgramCopy m_copy;
    XWatcher m_x;
    std::unique_ptr<EmulatedMouse> m_mouse;
    std::vector<std::string> m_env;
    std::string m_baselineProgram, m_bareProgram;
    pid_t m_program = 0, m_baseline = 0, m_bus = 0;
    Window m_window = 0, m_baselineWindow = 0;
    Rect m_origin, m_baseOrigin;
};

}  // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    WindowBench bench;
    std::string error;
    if (!bench.Start(error)) {
        std::fprintf(stderr, "bench_real_window: %s\n", error.c_str());
        return 1;
    }
    bench.RunStartUp(options.runs);
    if (options.startUpOnly)
        return 0;
    if (!bench.StartSession(error)) {
        std::fprintf(stderr, "bench_real_window: %s\n", error.c_str());
        bench.EndSession();
        return 1;
    }
    bench.RunIdleAndPages(options);
    bench.EndSession();
    return 0;
}
