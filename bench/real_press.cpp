// Press latency along the real path: the hidraw emulator's node -> the
// program (kvo-tarvo --device-dir under a private Xvfb) -> XTest -> a second
// X client that sees the key through XInput2 raw events. Button 2 is given
// copy (Ctrl+C), so each press makes the program send keys.
//
// Each press is timed at three points on this process's clock: the control
// command written to the emulator (T0), the node readable on a file this
// benchmark holds open on it (T1; the program's own open gets the same
// report at the same moment), and the first raw key event (T2).
// - emulator share: T1 - T0;
// - readable -> key seen: T2 - T1, which holds the program's wake-up, its
//   part and the X server's;
// - program's part: the program's own record (kvo-tarvo --reaction-times,
//   asked once at the end): its read of the press returning -> the first key
//   handed to XTest. Its read times are on the machine's monotonic clock, the
//   clock of this benchmark too, so each is matched to the press it belongs to;
// - program's wake-up: T1 -> the program's read returning (the scheduler's
//   share; negative when the program woke before this benchmark);
// - X server share: this benchmark writes a key itself with XTest and times
//   its raw event, once after every press;
// - baseline: a listener that polls its own open of the node every 2 ms,
//   the design of a polling driver; it runs on every other press only (so
//   that its wake-ups never disturb the presses the program is timed on) and
//   is timed from T1 to its read returning.
//
//   bench_real_press [--presses=N]   (N presses of each kind, default 500)
#include "real_support.h"

#include "hidraw/emulated_mouse.h"
#include "support/reaction_record.h"

#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

namespace {

using namespace bench;

// Reads whatever the node holds; whether anything came.
bool DrainNode(int fd)
{
    bool got = false;
    unsigned char buffer[64];
    while (read(fd, buffer, sizeof buffer) > 0)
        got = true;
    return got;
}

// A listener that polls the node every 2 ms while it is switched on.
class Poller {
public:
    explicit Poller(const std::string& node) : m_fd(open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~Poller()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
            m_active = false;
        }
        m_wake.notify_all();
        m_thread.join();
        if (m_fd >= 0)
            close(m_fd);
    }
    bool Usable() const { return m_fd >= 0; }
    void SetActive(bool active)
    {
        {
            std::lock_guard lock(m_mutex);
            m_active = active;
            m_got.store(false);
        }
        m_wake.notify_all();
    }
    // When it read the first report since it was switched on.
    bool Got(Clock::time_point& when, std::chrono::milliseconds timeout)
    {
        const auto end = Clock::now() + timeout;
        while (!m_got.load(std::memory_order_acquire)) {
            if (Clock::now() >= end)
                return false;
            std::this_thread::sleep_for(200us);
        }
        when = m_when;
        return true;
    }

private:
    void Run()
    {
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return m_active || m_quit; });
                if (m_quit)
                    return;
            }
            DrainNode(m_fd);  // what came while it slept
            timespec next;
            clock_gettime(CLOCK_MONOTONIC, &next);
            while (m_active) {
                unsigned char buffer[64];
                if (read(m_fd, buffer, sizeof buffer) > 0 && !m_got.load()) {
                    m_when = Clock::now();
                    m_got.store(true, std::memory_order_release);
                }
                next.tv_nsec += 2'000'000;
                if (next.tv_nsec >= 1'000'000'000) {
                    next.tv_nsec -= 1'000'000'000;
                    ++next.tv_sec;
                }
                clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
            }
        }
    }

    int m_fd;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_active{false};
    bool m_quit = false;
    std::atomic<bool> m_got{false};
    Clock::time_point m_when;
    std::thread m_thread;
};

// A connection that sees every key of the server as XInput2 raw events.
class RawKeys {
public:
    bool Open(const std::string& display, std::string& error)
    {
        m_display = XOpenDisplay(display.c_str());
        int event = 0, errorBase = 0, major = 2, minor = 0;
        if (!m_display || !XQueryExtension(m_display, "XInputExtension", &m_opcode, &event, &errorBase)
            || XIQueryVersion(m_display, &major, &minor) != Success) {
            error = "the X server lacks XInput2";
            return false;
        }
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
        XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
        XISelectEvents(m_display, DefaultRootWindow(m_display), &mask, 1);
        XSync(m_display, False);
        return true;
    }
    ~RawKeys()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    int Fd() const { return ConnectionNumber(m_display); }

    // Reads what came; counts presses and releases, notes the first press.
    void Read(int& presses, int& releases, Clock::time_point* firstPress)
    {
        while (XPending(m_display)) {
            XEvent e;
            XNextEvent(m_display, &e);
            const auto now = Clock::now();
            if (e.type != GenericEvent || e.xcookie.extension != m_opcode)
                continue;
            if (e.xcookie.evtype == XI_RawKeyPress) {
                if (presses++ == 0 && firstPress)
                    *firstPress = now;
            } else if (e.xcookie.evtype == XI_RawKeyRelease) {
                ++releases;
            }
        }
    }
    void Drain()
    {
        XSync(m_display, False);
        int p = 0, r = 0;
        Read(p, r, nullptr);
    }

private:
    Display* m_display = nullptr;
    int m_opcode = 0;
};

int Connect(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

struct Samples {
    std::vector<double> emulator, path, poller, xserver, program, wake;
    std::vector<Clock::time_point> readable;  // T1 of each timed press
};

// The program's own record of its reactions: [readAtNs, reactionNs] pairs.
std::vector<std::pair<long long, long long>> ReactionRecord(const ProgramCopy& copy, const std::string& display)
{
    const std::string out = (copy.Dir() / "reaction-times.json").string();
    const pid_t pid = child_process::Spawn({copy.Program(), "--reaction-times"}, copy.Environment(display), out);
    if (pid <= 0 || child_process::WaitFor(pid, 30s) != 0)
        return {};
    std::ifstream in(out);
    return reaction_record::Samples(std::string((std::istreambuf_iterator<char>(in)), {}));
}

// Each timed press gets the record's sample whose read is nearest its T1
// (within 20 ms; presses are far further apart).
void MatchRecord(Samples& s, const std::vector<std::pair<long long, long long>>& record)
{
    for (const Clock::time_point t1 : s.readable) {
        const long long t1Ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t1.time_since_epoch()).count();
        const std::pair<long long, long long>* best = nullptr;
        for (const auto& sample : record)
            if (!best || std::llabs(sample.first - t1Ns) < std::llabs(best->first - t1Ns))
                best = &sample;
        if (best && std::llabs(best->first - t1Ns) < 20'000'000) {
            s.program.push_back(static_cast<double>(best->second) / 1e6);
            s.wake.push_back(static_cast<double>(best->first - t1Ns) / 1e6);
        }
    }
}

void Report(const Samples& s)
{
    std::printf("press: %zu timed presses of the program (%zu found in its record), %zu of the poller, %zu X server "
                "samples\n",
        s.path.size(), s.program.size(), s.poller.size(), s.xserver.size());
    for (const auto& [q, name] : {std::pair{0.5, "p50"}, std::pair{0.99, "p99"}}) {
        const double poll = Quantile(s.poller, q);
        Result(std::string("press: program's part, ") + name, q == 0.5 ? "< 0.2 ms" : "< 1 ms", Quantile(s.program, q),
            poll, "ms", 3);
        Result(std::string("press: program's wake-up, ") + name, "-", Quantile(s.wake, q), std::nan(""), "ms", 3);
        Result(std::string("press: readable -> key seen, ") + name, "-", Quantile(s.path, q), poll, "ms", 3);
        Result(std::string("press: X server share, ") + name, "-", Quantile(s.xserver, q), std::nan(""), "ms", 3);
        Result(std::string("press: emulator share, ") + name, "-", Quantile(s.emulator, q), std::nan(""), "ms", 3);
    }
}

int Run(int presses)
{
    const std::string skip = EmulatedMouse::SkipReason();
    if (!skip.empty()) {
        std::printf("bench_real_press skipped: %s\n", skip.c_str());
        return 0;
    }
    XvfbServer xvfb("1280x1024x24");
    if (xvfb.display.empty()) {
        std::fprintf(stderr, "bench_real_press: %s\n", xvfb.reason.c_str());
        return 1;
    }
    std::string error;
    ProgramCopy copy;
    XWatcher x;
    RawKeys keys;
    EmulatedMouse mouse;
    if (!copy.Create(error) || !x.Open(xvfb.display, error) || !keys.Open(xvfb.display, error) || !mouse.Start(error)) {
        std::fprintf(stderr, "bench_real_press: %s\n", error.c_str());
        return 1;
    }
    // Button 2 is copy, which reports to the host and makes the program send Ctrl+C.
    SetIniValue(copy.Dir() / "config.ini", "Init", "CurConfig", "1");
    SetIniValue(copy.Dir() / "config.ini", "Config1", "K2", "31");
    // Keys go to the window under the pointer: keep it on the bare root.
    x.MoveTo(1275, 1019);

    pid_t program = Spawn({copy.Program(), "--device-dir=" + mouse.DeviceDir()}, copy.Environment(xvfb.display));
    const bool up = WaitUntil(
                        [&] {
                            const std::string state = mouse.Command("state");
                            return state.find("\"reports\":") != std::string::npos
                                && state.find("\"reports\":0,") == std::string::npos;
                        },
                        15s)
        && WaitUntil([&] { return x.MainWindowOf(program) != 0; }, 15s);
    if (!up) {
        std::fprintf(stderr, "bench_real_press: the program did not come up\n");
        Stop(program);
        return 1;
    }
    // The run click: the first press of a button that reports to the host starts the driver.
    mouse.Command("press 2");
    mouse.Command("release 2");
    std::this_thread::sleep_for(500ms);

    // The emulator's control socket sits beside its folder of links.
    const int control = Connect((fs::path(mouse.DeviceDir()).parent_path() / "control").string());
    const int node = open(mouse.NodePath().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    Poller poller(mouse.NodePath());
    if (control < 0 || node < 0 || !poller.Usable()) {
        std::fprintf(stderr, "bench_real_press: cannot open the control socket or the node\n");
        Stop(program);
        return 1;
    }
    const KeyCode shift = XKeysymToKeycode(x.display(), XK_Shift_L);
    auto command = [&](const char* line) {
        [[maybe_unused]] const ssize_t sent = send(control, line, std::strlen(line), MSG_NOSIGNAL);
    };
    auto drainControl = [&] {
        char buffer[256];
        while (recv(control, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
        }
    };

    Samples samples;
    int failures = 0;
    for (int i = 0; i < 2 * presses && failures < 20; ++i) {
        const bool withPoller = i % 2 == 1;
        DrainNode(node);
        keys.Drain();
        if (withPoller) {
            poller.SetActive(true);
            std::this_thread::sleep_for(3ms);
        }
        int pressed = 0, released = 0;
        Clock::time_point readable{}, seen{};
        const auto start = Clock::now();
        command("press 2\n");
        const auto deadline = start + 2s;
        while ((readable == Clock::time_point{} || pressed == 0) && Clock::now() < deadline) {
            pollfd fds[2] = {{node, POLLIN, 0}, {keys.Fd(), POLLIN, 0}};
            poll(fds, 2, 100);
            if ((fds[0].revents & POLLIN) && DrainNode(node) && readable == Clock::time_point{})
                readable = Clock::now();
            keys.Read(pressed, released, &seen);
        }
        Clock::time_point polled{};
        const bool pollerGot = withPoller && poller.Got(polled, 100ms);
        if (withPoller)
            poller.SetActive(false);
        if (readable == Clock::time_point{} || pressed == 0) {
            ++failures;
        } else {
            samples.emulator.push_back(Ms(readable - start));
            if (withPoller) {
                if (pollerGot)
                    samples.poller.push_back(Ms(polled - readable));
            } else {
                samples.path.push_back(Ms(seen - readable));
                samples.readable.push_back(readable);
            }
        }
        command("release 2\n");
        // Let every key of the shortcut come and go.
        const auto settle = Clock::now() + 500ms;
        while (Clock::now() < settle && (pressed == 0 || released < pressed)) {
            pollfd p{keys.Fd(), POLLIN, 0};
            poll(&p, 1, 20);
            keys.Read(pressed, released, nullptr);
        }
        std::this_thread::sleep_for(5ms);
        DrainNode(node);
        drainControl();

        // The X server's own share: a key written with XTest to its raw event.
        keys.Drain();
        int xPressed = 0, xReleased = 0;
        Clock::time_point xSeen{};
        const auto xStart = Clock::now();
        XTestFakeKeyEvent(x.display(), shift, True, CurrentTime);
        XFlush(x.display());
        while (xPressed == 0 && Clock::now() < xStart + 1s) {
            pollfd p{keys.Fd(), POLLIN, 0};
            poll(&p, 1, 100);
            keys.Read(xPressed, xReleased, &xSeen);
        }
        if (xPressed > 0)
            samples.xserver.push_back(Ms(xSeen - xStart));
        XTestFakeKeyEvent(x.display(), shift, False, CurrentTime);
        x.Sync();
        std::this_thread::sleep_for(2ms);
    }
    if (failures >= 20)
        std::printf("press: stopped after 20 presses that never reached the X client\n");
    close(node);
    close(control);
    MatchRecord(samples, ReactionRecord(copy, xvfb.display));
    Stop(program);
    Report(samples);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int presses = 500;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--presses=", 10) == 0)
            presses = std::max(10, std::atoi(argv[i] + 10));
    return Run(presses);
}
