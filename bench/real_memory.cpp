// What the real program holds resident in memory, in each of its states,
// beside a bare Qt program measured in the same run on the same private Xvfb
// with the same tray host (trayer) and session bus:
// - background: started with --background, its profile sent, in the tray;
// - after show-then-hide: that same program's window shown by a click on its
//   tray icon, drawn, then hidden to the tray by its hide button;
// - shown: a normal start, its window drawn;
// - after hide of a normal start: that window hidden to the tray.
// The background and hidden states stand beside a bare tray program (a tray
// icon of the program's picture, no window: bench/baseline_qt_tray.cpp), the
// shown one beside a bare frameless window of the program's window's size
// that paints once (bench/baseline_qt_bare_window.cpp). Each figure is read
// from /proc/PID/status once the process's memory has settled: VmRSS (all it
// holds resident, shared library pages included) and RssAnon (its own heap,
// stacks and images). The median of the runs is reported, with the ratio
// against the target and whether it is met.
//
//   bench_real_memory [--runs=N]
#include "real_support.h"

#include "hidraw/emulated_mouse.h"

#include <memory>

namespace {

using namespace bench;

constexpr int kScreenWidth = 2600;
constexpr int kScreenHeight = 1300;
constexpr int kHideEntry = 13;

// The memory once it stopped changing: four readings a quarter second apart
// within 1 % of one another, at most ten seconds after the first second.
Resident Settled(pid_t pid)
{
    std::this_thread::sleep_for(1s);
    std::vector<Resident> last;
    const auto end = Clock::now() + 10s;
    while (Clock::now() < end) {
        last.push_back(ResidentMemory(pid));
        if (last.size() > 4)
            last.erase(last.begin());
        if (last.size() == 4) {
            const auto [low, high] = std::minmax_element(
                last.begin(), last.end(), [](const Resident& a, const Resident& b) { return a.rss < b.rss; });
            if (high->rss - low->rss <= high->rss * 0.01)
                break;
        }
        std::this_thread::sleep_for(250ms);
    }
    return last.empty() ? Resident{} : last.back();
}

struct Sample {
    Resident tray, background, showThenHide, bare, shown, hiddenAfterStart;
};

class MemoryBench {
public:
    ~MemoryBench()
    {
        Stop(m_trayer);
        Stop(m_bus);
    }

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
        m_env = m_copy.Environment(m_xvfb->display);
        m_bus = StartSessionBus(m_copy.Dir() / "run", m_env);
        if (!child_process::Installed("trayer")) {
            error = "trayer is missing (bash scripts/setup.sh installs it)";
            return false;
        }
        m_trayer = Spawn({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32",
                             "--SetDockType", "true"},
            m_env);
        if (m_trayer <= 0 || !WaitUntil([&] { return m_x.MainWindowOf(m_trayer) != 0; }, 20s)) {
            error = "trayer did not show its panel";
            return false;
        }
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
        m_x.MoveTo(kScreenWidth / 2, kScreenHeight - 5);
        return true;
    }

    // One run of every state and both baselines; false when a state was not reached.
    bool Run(Sample& s, std::string& error)
    {
        return Tray(s, error) && Background(s, error) && Shown(s, error) && Bare(s, error);
    }

private:
    std::vector<std::string> ProgramArgs(bool background) const
    {
        std::vector<std::string> args = {m_copy.Program(),
            m_mouse ? "--device-dir=" + m_mouse->DeviceDir()
                    : "--virtual-mouse=" + (m_copy.Dir() / "vm.sock").string()};
        if (background)
            args.push_back("--background");
        return args;
    }

    std::string Mouse(const std::string& line)
    {
        if (m_mouse)
            return m_mouse->Command(line);
        return child_process::SocketCommand((m_copy.Dir() / "vm.sock").string(), line);
    }

    // How many reports the mouse took so far (0 when it cannot say: the
    // virtual mouse of a program that is not running yet).
    long Reports()
    {
        const std::string state = Mouse("state");
        const size_t at = state.find("\"reports\":");
        return at == std::string::npos ? 0 : std::atol(state.c_str() + at + 10);
    }

    bool Click(int x, int y)
    {
        m_x.MoveTo(x, y);
        std::this_thread::sleep_for(150ms);
        m_x.Button(1, true);
        m_x.Button(1, false);
        m_x.Sync();
        return true;
    }

    // The window's hide button; true once the window is gone.
    bool HideToTray(Window window)
    {
        XWindowAttributes a;
        XGetWindowAttributes(m_x.display(), window, &a);
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(m_x.display(), window, DefaultRootWindow(m_x.display()), 0, 0, &x, &y, &child);
        const Rect hide = SkinEntry(m_copy.Dir() / "skins" / "skin_main.ini", kHideEntry);
        Click(x + hide.cx(), y + hide.cy());
        const bool gone = WaitUntil([&] { return !m_x.Viewable(window); }, 5s);
        m_x.Forget(window);
        m_x.MoveTo(kScreenWidth / 2, kScreenHeight - 5);
        return gone;
    }

    bool Tray(Sample& s, std::string& error)
    {
        pid_t pid = Spawn(
            {(fs::path(KVO_BENCH_DIR) / "bench_baseline_qt_tray").string(), std::string("--icon=") + KVO_BENCH_ICON},
            m_env);
        const bool shown = pid > 0 && WaitUntil([&] { return m_x.TrayIconOf(pid) != 0; }, 15s);
        if (shown)
            s.tray = Settled(pid);
        Stop(pid);
        if (!shown)
            error = "the bare tray program's icon never showed";
        return shown;
    }

    bool Background(Sample& s, std::string& error)
    {
        const long before = Reports();
        pid_t pid = Spawn(ProgramArgs(true), m_env);
        Rect icon;
        if (pid <= 0 || !WaitUntil([&] { return Reports() > before && m_x.TrayIconOf(pid, &icon) != 0; }, 15s)) {
            error = "the background start never reached the mouse and the tray";
            Stop(pid);
            return false;
        }
        s.background = Settled(pid);
        // A click on the tray icon shows the window.
        m_x.Drain();
        Click(icon.cx(), icon.cy());
        Window window = 0;
        if (m_x.FirstFrame(pid, Clock::now() + 15s, &window) == Clock::time_point{}) {
            error = "a click on the tray icon did not show the window";
            Stop(pid);
            return false;
        }
        std::this_thread::sleep_for(1s);
        if (!HideToTray(window)) {
            error = "the hide button did not hide the window";
            Stop(pid);
            return false;
        }
        s.showThenHide = Settled(pid);
        Stop(pid);
        return true;
    }

    bool Shown(Sample& s, std::string& error)
    {
        const long before = Reports();
        m_x.Drain();
        pid_t pid = Spawn(ProgramArgs(false), m_env);
        Window window = 0;
        if (pid <= 0 || m_x.FirstFrame(pid, Clock::now() + 15s, &window) == Clock::time_point{}
            || !WaitUntil([&] { return Reports() > before; }, 10s)) {
            error = "the program's window never showed";
            Stop(pid);
            return false;
        }
        XWindowAttributes a;
        XGetWindowAttributes(m_x.display(), window, &a);
        m_size = std::to_string(a.width) + "x" + std::to_string(a.height);
        s.shown = Settled(pid);
        if (!HideToTray(window)) {
            error = "the hide button did not hide the window";
            Stop(pid);
            return false;
        }
        s.hiddenAfterStart = Settled(pid);
        Stop(pid);
        return true;
    }

    bool Bare(Sample& s, std::string& error)
    {
        m_x.Drain();
        pid_t pid
            = Spawn({(fs::path(KVO_BENCH_DIR) / "bench_baseline_qt_bare_window").string(), "--size=" + m_size}, m_env);
        Window window = 0;
        const bool shown = pid > 0 && m_x.FirstFrame(pid, Clock::now() + 15s, &window) != Clock::time_point{};
        if (shown)
            s.bare = Settled(pid);
        if (window)
            m_x.Forget(window);
        Stop(pid);
        if (!shown)
            error = "the bare window never showed";
        return shown;
    }

    std::unique_ptr<XvfbServer> m_xvfb;
    ProgramCopy m_copy;
    XWatcher m_x;
    std::unique_ptr<EmulatedMouse> m_mouse;
    std::vector<std::string> m_env;
    pid_t m_bus = 0, m_trayer = 0;
    std::string m_size = "800x600";
};

double Median(const std::vector<Sample>& samples, Resident Sample::*state, double Resident::*part)
{
    std::vector<double> values;
    for (const Sample& s : samples)
        values.push_back(s.*state.*part);
    return Quantile(values, 0.5);
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--runs=", 0) == 0)
            runs = std::max(1, std::atoi(arg.c_str() + 7));
        else {
            std::fprintf(stderr, "bench_real_memory: unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    MemoryBench bench;
    std::string error;
    if (!bench.Start(error)) {
        std::fprintf(stderr, "bench_real_memory: %s\n", error.c_str());
        return 1;
    }
    std::vector<Sample> samples;
    for (int i = 0; i < runs; ++i) {
        Sample s;
        if (!bench.Run(s, error)) {
            std::fprintf(stderr, "bench_real_memory: %s\n", error.c_str());
            return 1;
        }
        std::printf("run %d: tray %s/%s, background %s/%s, show-then-hide %s/%s; bare window %s/%s, shown %s/%s, "
                    "hidden after a normal start %s/%s MB (RSS/anonymous)\n",
            i + 1, Fixed(s.tray.rss, 1).c_str(), Fixed(s.tray.anon, 1).c_str(), Fixed(s.background.rss, 1).c_str(),
            Fixed(s.background.anon, 1).c_str(), Fixed(s.showThenHide.rss, 1).c_str(),
            Fixed(s.showThenHide.anon, 1).c_str(), Fixed(s.bare.rss, 1).c_str(), Fixed(s.bare.anon, 1).c_str(),
            Fixed(s.shown.rss, 1).c_str(), Fixed(s.shown.anon, 1).c_str(), Fixed(s.hiddenAfterStart.rss, 1).c_str(),
            Fixed(s.hiddenAfterStart.anon, 1).c_str());
        samples.push_back(s);
    }
    struct Row {
        const char* name;
        Resident Sample::*state;
        Resident Sample::*baseline;
        double limit;
    };
    const Row rows[] = {
        {"background", &Sample::background, &Sample::tray, 1.3},
        {"after show-then-hide", &Sample::showThenHide, &Sample::tray, 1.3},
        {"window shown", &Sample::shown, &Sample::bare, 2.0},
        {"hidden after a normal start", &Sample::hiddenAfterStart, &Sample::tray, 1.3},
    };
    for (const Row& row : rows) {
        for (const auto& [part, what] : {std::pair{&Resident::rss, "RSS"}, std::pair{&Resident::anon, "anonymous"}}) {
            ResultAgainst(std::string("resident, ") + row.name + " (" + what + "), median", row.limit,
                Median(samples, row.state, part), Median(samples, row.baseline, part), "MB", 1);
        }
    }
    return 0;
}
