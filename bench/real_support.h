// What the benchmarks of the real program share. They drive the built
// program from outside, as a user and the X server see it: a private Xvfb,
// a private copy of the program folder, the hidraw emulator, XTest for the
// pointer, XDamage for what reaches the screen, XInput2 raw events for the
// keys it sends, and /proc for what it costs while idle. Each figure is
// printed as one "RESULT|figure|target|measured|baseline|ratio" line, which
// scripts/bench.sh gathers into its table.
#pragma once

#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

inline double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The q-quantile (0..1) of the samples, nearest rank; NaN when there are none.
inline double Quantile(std::vector<double> samples, double q)
{
    if (samples.empty())
        return std::nan("");
    std::sort(samples.begin(), samples.end());
    const size_t rank = static_cast<size_t>(std::ceil(q * static_cast<double>(samples.size())));
    return samples[std::min(samples.size() - 1, rank > 0 ? rank - 1 : 0)];
}

inline std::string Fixed(double value, int digits = 2)
{
    if (std::isnan(value))
        return "n/a";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

// One row of the table; ratio is measured / baseline when both are numbers.
inline void Result(const std::string& figure, const std::string& target, double measured, double baseline,
    const std::string& unit, int digits = 2)
{
    const bool haveBaseline = !std::isnan(baseline);
    const std::string ratio
        = haveBaseline && baseline > 0 && !std::isnan(measured) ? Fixed(measured / baseline) : "n/a";
    std::printf("RESULT|%s|%s|%s %s|%s|%s\n", figure.c_str(), target.c_str(), Fixed(measured, digits).c_str(),
        unit.c_str(), haveBaseline ? (Fixed(baseline, digits) + " " + unit).c_str() : "-", ratio.c_str());
    std::fflush(stdout);
}

// A row whose target is a ratio to the baseline: "<= limit x baseline", and
// a last column that says whether the measured figure meets it.
inline void ResultAgainst(
    const std::string& figure, double limit, double measured, double baseline, const std::string& unit, int digits = 2)
{
    const bool known = !std::isnan(measured) && !std::isnan(baseline) && baseline > 0;
    const std::string verdict = !known ? "n/a" : measured / baseline <= limit ? "pass" : "FAIL";
    const std::string ratio = known ? Fixed(measured / baseline, 3) : "n/a";
    std::printf("RESULT|%s|<= %s x baseline|%s %s|%s %s|%s|%s\n", figure.c_str(), Fixed(limit, 1).c_str(),
        Fixed(measured, digits).c_str(), unit.c_str(), Fixed(baseline, digits).c_str(), unit.c_str(), ratio.c_str(),
        verdict.c_str());
    std::fflush(stdout);
}

// What a process holds resident, in MB, from /proc/PID/status: all of it
// (VmRSS: its own memory, the shared libraries' and the fonts' pages it
// touched) and its anonymous part (RssAnon: heap, stacks, images).
struct Resident {
    double rss = std::nan("");
    double anon = std::nan("");
};

inline Resident ResidentMemory(pid_t pid)
{
    Resident r;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            r.rss = std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        else if (line.rfind("RssAnon:", 0) == 0)
            r.anon = std::strtod(line.c_str() + 8, nullptr) / 1024.0;
    }
    return r;
}

// The built program folder: $KVO_PROGRAM_DIR, else the one this benchmark was built with.
inline fs::path BuiltProgramDir()
{
    if (const char* dir = std::getenv("KVO_PROGRAM_DIR"))
        return dir;
    return KVO_BENCH_PROGRAM_DIR;
}

inline std::string Env(const char* name, const std::string& otherwise)
{
    const char* value = std::getenv(name);
    return value && *value ? value : otherwise;
}

// Starts a program without a shell; its output goes to /dev/null. 0 on failure.
inline pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    return child_process::Spawn(args, env, "/dev/null");
}

// Ends a child: SIGTERM, then SIGKILL after the timeout.
inline void Stop(pid_t& pid, std::chrono::milliseconds timeout = 5s)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    const auto end = Clock::now() + timeout;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (Clock::now() >= end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    pid = 0;
}

inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    return child_process::WaitUntil(condition, timeout, 20ms);
}

// A private copy of the built program folder (the program writes config.ini
// and Macro.dat beside itself), with a private runtime and home folder.
class ProgramCopy {
public:
    bool Create(std::string& error)
    {
        const fs::path from = BuiltProgramDir();
        if (!fs::exists(from / "kvo-tarvo") || !fs::exists(from / "skins")) {
            error = "the built program is missing in " + from.string() + " (set KVO_PROGRAM_DIR)";
            return false;
        }
        if (!m_temp.Create("kvo_bench_")) {
            error = m_temp.Error();
            return false;
        }
        std::error_code ec;
        for (const char* name : {"kvo-tarvo", "config.ini", "Macro.dat"})
            fs::copy(from / name, m_temp.Path() / name, ec);
        fs::copy(from / "skins", m_temp.Path() / "skins", fs::copy_options::recursive, ec);
        fs::create_directories(m_temp.Path() / "run", ec);
        fs::permissions(m_temp.Path() / "run", fs::perms::owner_all, fs::perm_options::replace, ec);
        if (ec) {
            error = "cannot copy the program folder: " + ec.message();
            return false;
        }
        return true;
    }
    fs::path Dir() const { return m_temp.Path(); }
    std::string Program() const { return (m_temp.Path() / "kvo-tarvo").string(); }
    std::vector<std::string> Environment(const std::string& display) const
    {
        return {"DISPLAY=" + display, "XDG_RUNTIME_DIR=" + (m_temp.Path() / "run").string(),
            "HOME=" + m_temp.Path().string(), "LANG=C.UTF-8", "QT_QPA_PLATFORM=xcb",
            "PATH=" + Env("PATH", "/usr/bin:/bin")};
    }

private:
    TempDir m_temp;
};

// A private session bus for the programs of one run, as a desktop has: without
// one, Qt's D-Bus thread tries to autolaunch a bus at start-up, which no
// user's start pays. Its address joins env; the daemon's id, or 0 (and a
// note) when there is none.
inline pid_t StartSessionBus(const fs::path& runDir, std::vector<std::string>& env)
{
    if (!child_process::Installed("dbus-daemon")) {
        std::printf(
            "note: dbus-daemon is missing (bash scripts/setup.sh installs it); the programs run without a bus\n");
        return 0;
    }
    const fs::path socket = runDir / "session.bus";
    const std::string bus = "unix:path=" + socket.string();
    pid_t pid = Spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + bus}, env);
    if (pid > 0 && WaitUntil([&] { return fs::exists(socket); }, 10s)) {
        env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus);
        return pid;
    }
    std::printf("note: the private session bus did not start; the programs run without one\n");
    Stop(pid);
    return 0;
}

// Sets key=value in one section of an INI text file, in the file's own line
// ends; the key is added at the section's end when it is missing.
inline bool SetIniValue(
    const fs::path& file, const std::string& section, const std::string& key, const std::string& value)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const std::string eol = all.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        if (end == std::string::npos)
            end = all.size();
        std::string line = all.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    bool inSection = false;
    bool done = false;
    size_t sectionEnd = lines.size();
    for (size_t i = 0; i < lines.size() && !done; ++i) {
        const std::string& line = lines[i];
        if (!line.empty() && line[0] == '[') {
            if (inSection) {
                sectionEnd = i;
                break;
            }
            inSection = line == "[" + section + "]";
            continue;
        }
        if (inSection && line.rfind(key + "=", 0) == 0) {
            lines[i] = key + "=" + value;
            done = true;
        }
    }
    if (!done) {
        if (!inSection && sectionEnd == lines.size())
            lines.push_back("[" + section + "]");
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), key + "=" + value);
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines)
        out << line << eol;
    return static_cast<bool>(out);
}

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    int cx() const { return x + width / 2; }
    int cy() const { return y + height / 2; }
};

// Entry n of a skin file's BUTTONPOS section ("n=n,x,y,width,height,label").
inline Rect SkinEntry(const fs::path& skinIni, int entry)
{
    std::ifstream in(skinIni);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inSection = line == "[BUTTONPOS]";
            continue;
        }
        if (inSection && line.rfind(std::to_string(entry) + "=", 0) == 0) {
            Rect r;
            int n = 0;
            std::sscanf(line.c_str() + line.find('=') + 1, "%d,%d,%d,%d,%d", &n, &r.x, &r.y, &r.width, &r.height);
            return r;
        }
    }
    return {};
}

// An X connection of the benchmark: finds windows, clicks with XTest and
// follows what is drawn through XDamage.
class XWatcher {
public:
    bool Open(const std::string& display, std::string& error)
    {
        // A window may go at any time (a run ends, a pop-up closes): the
        // errors about it are expected and must not end the benchmark.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        m_display = XOpenDisplay(display.c_str());
        if (!m_display) {
            error = "cannot open display " + display;
            return false;
        }
        int errorBase = 0, major = 0, minor = 0;
        if (!XDamageQueryExtension(m_display, &m_damageEvent, &errorBase)
            || !XTestQueryExtension(m_display, &errorBase, &errorBase, &major, &minor)) {
            error = "the X server lacks XDamage or XTest";
            return false;
        }
        m_root = DefaultRootWindow(m_display);
        XSelectInput(m_display, m_root, SubstructureNotifyMask);
        m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        XSync(m_display, False);
        return true;
    }
    ~XWatcher()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Display* display() const { return m_display; }

    // _NET_WM_PID of a window, or 0.
    pid_t PidOf(Window w)
    {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        pid_t pid = 0;
        if (XGetWindowProperty(m_display, w, m_pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
                == Success
            && data && count == 1 && format == 32)
            pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return pid;
    }

    // The largest mapped top-level window of a process, or 0.
    Window MainWindowOf(pid_t pid, Rect* where = nullptr)
    {
        Window rootReturn, parent, *children = nullptr;
        unsigned int count = 0;
        Window best = 0;
        long bestArea = 0;
        if (XQueryTree(m_display, m_root, &rootReturn, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count; ++i) {
                XWindowAttributes a;
                if (!XGetWindowAttributes(m_display, children[i], &a) || a.map_state != IsViewable)
                    continue;
                if (PidOf(children[i]) != pid)
                    continue;
                const long area = static_cast<long>(a.width) * a.height;
                if (area > bestArea) {
                    bestArea = area;
                    best = children[i];
                    if (where)
                        *where = {a.x, a.y, a.width, a.height};
                }
            }
        }
        if (children)
            XFree(children);
        return best;
    }

    // A small mapped window of a process anywhere in the tree (a tray icon,
    // which the tray host has taken in), with its place on the screen; 0
    // when there is none.
    Window TrayIconOf(pid_t pid, Rect* where = nullptr) { return FindIcon(m_root, pid, where); }

    // Whether a window is mapped and viewable.
    bool Viewable(Window w)
    {
        XWindowAttributes a;
        return XGetWindowAttributes(m_display, w, &a) && a.map_state == IsViewable;
    }

    // The first painted frame of a main window of the process that maps from
    // now on (at least 200x200; see HasContent): when it came, or the zero
    // time point at the deadline. The window is tracked from its mapping on.
    Clock::time_point FirstFrame(pid_t pid, Clock::time_point deadline, Window* window)
    {
        Window mapped = 0;
        Event e;
        while (Next(e, deadline)) {
            if (e.type == MapNotify && !mapped && PidOf(e.window) == pid) {
                XWindowAttributes a;
                if (XGetWindowAttributes(m_display, e.window, &a) && a.width >= 200 && a.height >= 200) {
                    mapped = e.window;
                    Track(mapped);
                }
            } else if (e.type == kDamage && mapped && e.window == mapped
                && HasContent(mapped, e.x, e.y, e.width, e.height)) {
                *window = mapped;
                return e.when;
            }
        }
        if (mapped)
            Forget(mapped);
        *window = 0;
        return {};
    }

    // Follows every drawing on a window from now on.
    void Track(Window w)
    {
        if (m_damages.count(w))
            return;
        m_damages[w] = XDamageCreate(m_display, w, XDamageReportRawRectangles);
        XFlush(m_display);
    }

    void Forget(Window w)
    {
        auto it = m_damages.find(w);
        if (it == m_damages.end())
            return;
        XDamageDestroy(m_display, it->second);
        m_damages.erase(it);
    }

    struct Event {
        Clock::time_point when;
        int type = 0;  // MapNotify, UnmapNotify, or kDamage
        Window window = 0;
        int x = 0, y = 0, width = 0, height = 0;
    };
    static constexpr int kDamage = -1;

    // The next event of interest, waiting at most until the deadline.
    bool Next(Event& out, Clock::time_point deadline)
    {
        for (;;) {
            while (XPending(m_display)) {
                XEvent e;
                XNextEvent(m_display, &e);
                out.when = Clock::now();
                if (e.type == m_damageEvent + XDamageNotify) {
                    const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
                    out.type = kDamage;
                    out.window = d.drawable;
                    out.x = d.area.x;
                    out.y = d.area.y;
                    out.width = d.area.width;
                    out.height = d.area.height;
                    return true;
                }
                if (e.type == MapNotify) {
                    out.type = MapNotify;
                    out.window = e.xmap.window;
                    return true;
                }
                if (e.type == UnmapNotify) {
                    out.type = UnmapNotify;
                    out.window = e.xunmap.window;
                    return true;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd p{ConnectionNumber(m_display), POLLIN, 0};
            poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
        }
    }

    // Throws away what came so far.
    void Drain()
    {
        XSync(m_display, False);
        Event e;
        while (Next(e, Clock::now())) {
        }
    }

    // The events until nothing came for quiet (or the limit passed).
    std::vector<Event> Burst(std::chrono::milliseconds quiet, std::chrono::milliseconds limit)
    {
        std::vector<Event> events;
        const auto end = Clock::now() + limit;
        Event e;
        while (Next(e, std::min(end, Clock::now() + quiet)))
            events.push_back(e);
        return events;
    }

    // Whether the window's pixels in the rectangle differ from one another
    // (a drawn frame, not the bare background).
    bool HasContent(Window w, int x, int y, int width, int height)
    {
        if (width <= 0 || height <= 0)
            return false;
        XImage* image = XGetImage(
            m_display, w, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image)
            return false;
        const unsigned long first = XGetPixel(image, 0, 0);
        bool differs = false;
        for (int py = 0; py < height && !differs; py += 3)
            for (int px = 0; px < width && !differs; px += 3)
                differs = XGetPixel(image, px, py) != first;
        XDestroyImage(image);
        return differs;
    }

    void MoveTo(int x, int y)
    {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XFlush(m_display);
    }
    void Button(unsigned int button, bool down)
    {
        XTestFakeButtonEvent(m_display, button, down ? True : False, CurrentTime);
        XFlush(m_display);
    }
    void Sync() { XSync(m_display, False); }

private:
    Window FindIcon(Window parent, pid_t pid, Rect* where)
    {
        Window rootReturn, parentReturn, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (!XQueryTree(m_display, parent, &rootReturn, &parentReturn, &children, &count))
            return 0;
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(m_display, children[i], &a) || a.map_state != IsViewable)
                continue;
            if (a.width <= 64 && a.height <= 64 && PidOf(children[i]) == pid) {
                found = children[i];
                int x = 0, y = 0;
                Window child;
                XTranslateCoordinates(m_display, found, m_root, 0, 0, &x, &y, &child);
                if (where)
                    *where = {x, y, a.width, a.height};
            } else {
                found = FindIcon(children[i], pid, where);
            }
        }
        if (children)
            XFree(children);
        return found;
    }

    Display* m_display = nullptr;
    Window m_root = 0;
    Atom m_pidAtom = 0;
    int m_damageEvent = 0;
    std::map<Window, Damage> m_damages;
};

// The threads of a process with what they cost so far: context switches
// (voluntary + involuntary) and CPU time in clock ticks.
struct ThreadCost {
    std::string name;
    long long switches = 0;
    long long ticks = 0;
};

inline std::map<int, ThreadCost> ProcessCost(pid_t pid)
{
    std::map<int, ThreadCost> threads;
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(tasks, ec)) {
        const int tid = std::atoi(entry.path().filename().c_str());
        ThreadCost cost;
        std::ifstream status(entry.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("Name:", 0) == 0)
                cost.name = line.substr(line.find_first_not_of(" \t", 5));
            else if (line.rfind("voluntary_ctxt_switches:", 0) == 0
                || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                cost.switches += std::atoll(line.c_str() + line.find(':') + 1);
        }
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const size_t close = text.rfind(')');
        if (close != std::string::npos) {
            std::istringstream fields(text.substr(close + 2));
            std::string field;
            // After the name: state is field 3; utime and stime are fields 14 and 15.
            for (int i = 3; i <= 15 && fields >> field; ++i)
                if (i == 14 || i == 15)
                    cost.ticks += std::atoll(field.c_str());
        }
        threads[tid] = cost;
    }
    return threads;
}

// What a process cost over a window: wake-ups per second and CPU percent,
// in total and per thread (threads that ended in between count to the end).
struct IdleCost {
    double wakeupsPerSecond = 0;
    double cpuPercent = 0;
    std::string perThread;
};

inline IdleCost Difference(
    const std::map<int, ThreadCost>& before, const std::map<int, ThreadCost>& after, double seconds)
{
    IdleCost cost;
    const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    std::map<std::string, std::pair<long long, long long>> byName;
    for (const auto& [tid, now] : after) {
        const auto was = before.find(tid);
        const long long switches = now.switches - (was != before.end() ? was->second.switches : 0);
        const long long ticks = now.ticks - (was != before.end() ? was->second.ticks : 0);
        byName[now.name].first += switches;
        byName[now.name].second += ticks;
        cost.wakeupsPerSecond += static_cast<double>(switches) / seconds;
        cost.cpuPercent += 100.0 * static_cast<double>(ticks) / ticksPerSecond / seconds;
    }
    for (const auto& [name, value] : byName)
        cost.perThread += name + " " + Fixed(static_cast<double>(value.first) / seconds, 1) + "/s "
            + Fixed(100.0 * static_cast<double>(value.second) / ticksPerSecond / seconds, 2) + "%; ";
    return cost;
}

}  // namespace bench
