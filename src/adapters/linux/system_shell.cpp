/*
 * Starts desktop helper programs as child processes, and reads and writes a pointer speed of 1 to
 * 20 through the backend that PointerSpeedPlace names. For X11 a speed becomes an acceleration
 * fraction, sent over a display connection opened on first need. For GNOME the calls go to
 * m_gnome, whose original value the destructor puts back; anywhere else a read gives nullopt and a
 * write gives false. GetPointerSpeed and SetPointerSpeed hold m_mutex while they use the display,
 * m_gnome and the flags that limit messages to one.
 */
#include "adapters/linux/system_shell.h"

#include "adapters/linux/spawn.h"

#include <X11/Xlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

namespace {

// Windows' pointer speed factors in 32nds, speeds 1..20.
constexpr int kFactor32[20] = {1, 2, 4, 8, 12, 16, 20, 24, 28, 32, 40, 48, 56, 64, 72, 80, 88, 96, 104, 112};
// X's default acceleration is 2/1; speed 10 (factor 32/32) must give it.
constexpr int kDefaultAccelNumerator = 2;

void ReportStartFailure(const std::string& program, int err)
{
    std::fprintf(stderr, "kvo-tarvo: could not start %s: %s\n", program.c_str(), std::strerror(err));
}

}  // namespace

// Speed 11 has factor 40, so 40 * 2 / 32 = 80/32, which the gcd of 16 reduces to 5/2. Speed 1
// gives 1/16 and speed 20 gives 7/1.
std::optional<PointerAccel> PointerAccelOfSpeed(int speed)
{
    if (speed < 1 || speed > 20)
        return std::nullopt;
    int numerator = kFactor32[speed - 1] * kDefaultAccelNumerator;
    int denominator = 32;
    const int g = std::gcd(numerator, denominator);
    return PointerAccel{numerator / g, denominator / g};
}

// Picks the speed whose acceleration lies nearest, since a user's fraction need not match any
// table entry. Values beyond the table land on 1 or 20, and a denominator that cannot be divided
// by counts as the default speed 10.
int SpeedOfPointerAccel(int numerator, int denominator)
{
    if (denominator <= 0)
        return 10;
    const double accel = static_cast<double>(numerator) / denominator;
    int best = 1;
    double bestDistance = -1;
    for (int speed = 1; speed <= 20; ++speed) {
        const double a = kFactor32[speed - 1] * kDefaultAccelNumerator / 32.0;
        const double distance = std::fabs(a - accel);
        // The strict comparison leaves a tie with the slower speed: 9/4 is 0.25 from both speed 10
        // (2.0) and speed 11 (2.5), and gives 10.
        if (bestDistance < 0 || distance < bestDistance) {
            best = speed;
            bestDistance = distance;
        }
    }
    return best;
}

bool StartFirstInstalled(ChildProcesses& children, const std::vector<std::string>& candidates, const char* what)
{
    for (const std::string& program : candidates) {
        const int err = children.Spawn({program});
        if (err == 0)
            return true;
        // Only a program that is absent or may not be executed passes the turn to the next
        // candidate; any other error ends the search.
        if (err != ENOENT && err != EACCES) {
            ReportStartFailure(program, err);
            return false;
        }
    }
    std::string tried;
    for (const std::string& program : candidates)
        tried += (tried.empty() ? "" : ", ") + program;
    std::fprintf(stderr, "kvo-tarvo: no %s installed (tried %s)\n", what, tried.c_str());
    return false;
}

// The desktop name is a colon-separated list, and an entry must equal GNOME in full:
// "ubuntu:GNOME" matches on its second entry, "GNOME-Classic" does not.
PointerSpeedPlace PointerSpeedPlaceOf(bool waylandSession, const char* currentDesktop)
{
    if (!waylandSession)
        return PointerSpeedPlace::X11;
    const std::string desktops = currentDesktop ? currentDesktop : "";
    size_t start = 0;
    while (start <= desktops.size()) {
        // Without a further colon, find gives npos and min turns it into the text's end; start
        // then moves past the size and the loop ends.
        const size_t end = std::min(desktops.find(':', start), desktops.size());
        if (desktops.compare(start, end - start, "GNOME") == 0)
            return PointerSpeedPlace::Gnome;
        start = end + 1;
    }
    return PointerSpeedPlace::Nowhere;
}

LinuxSystemShell::LinuxSystemShell(std::string displayName, PointerSpeedPlace place)
    : m_displayName(std::move(displayName)), m_place(place)
{ }

LinuxSystemShell::~LinuxSystemShell()
{
    // The desktop keeps GNOME's setting after we end, so the user's own
    // value goes back; X forgets ours with the session.
    if (m_place == PointerSpeedPlace::Gnome)
        m_gnome.Restore();
    if (m_display)
        XCloseDisplay(m_display);
}

const std::vector<std::string>& LinuxSystemShell::CalculatorCandidates()
{
    static const std::vector<std::string> list = {"gnome-calculator", "kcalc", "galculator", "qalculate-gtk", "xcalc"};
    return list;
}

const std::vector<std::string>& LinuxSystemShell::TerminalCandidates()
{
    static const std::vector<std::string> list = {"x-terminal-emulator", "xterm"};
    return list;
}

void LinuxSystemShell::OpenComputerFolder()
{
    // The top of the file system is the nearest thing to the Computer folder.
    const int err = m_children.Spawn({"xdg-open", "/"});
    if (err != 0)
        ReportStartFailure("xdg-open", err);
}

void LinuxSystemShell::StartCalculator()
{
    StartFirstInstalled(m_children, CalculatorCandidates(), "calculator");
}

void LinuxSystemShell::StartTerminal()
{
    StartFirstInstalled(m_children, TerminalCandidates(), "terminal");
}

void LinuxSystemShell::LockSession()
{
    // logind locks every kind of session; where it cannot (no session of
    // ours, or no logind) the desktop's screen saver is asked instead.
    auto fallback = [this] {
        const int err = m_children.Spawn({"xdg-screensaver", "lock"});
        if (err != 0)
            ReportStartFailure("xdg-screensaver", err);
    };
    // The callback holds its own copy of fallback, because loginctl may end after this method has
    // returned. Death by a signal counts as failure, like a non-zero exit.
    const int err = m_children.Spawn({"loginctl", "lock-session"}, [fallback](int status) {
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            fallback();
    });
    if (err != 0)
        fallback();
}

// The caller must hold m_mutex.
_XDisplay* LinuxSystemShell::DisplayLocked()
{
    if (!m_opened) {
        // Set before the attempt, so a failed open is neither retried nor reported again.
        m_opened = true;
        m_display = XOpenDisplay(m_displayName.empty() ? nullptr : m_displayName.c_str());
        if (!m_display)
            std::fprintf(stderr, "kvo-tarvo: no X display; the pointer speed is left alone\n");
    }
    return m_display;
}

std::optional<int> LinuxSystemShell::GetPointerSpeed()
{
    std::lock_guard lock(m_mutex);
    if (m_place == PointerSpeedPlace::Gnome)
        return m_gnome.Get();
    if (m_place == PointerSpeedPlace::Nowhere) {
        if (!m_saidNoSpeed) {
            m_saidNoSpeed = true;
            std::fprintf(stderr,
                "kvo-tarvo: this Wayland desktop's pointer speed cannot be changed from here (only GNOME's "
                "can); the profile's speed is not applied\n");
        }
        return std::nullopt;
    }
    Display* display = DisplayLocked();
    if (!display)
        return std::nullopt;
    int numerator = 0, denominator = 0, threshold = 0;
    XGetPointerControl(display, &numerator, &denominator, &threshold);
    return SpeedOfPointerAccel(numerator, denominator);
}

bool LinuxSystemShell::SetPointerSpeed(int speed)
{
    // Checked ahead of the place, so a speed outside 1..20 is refused for GNOME too, although only
    // X11 uses the fraction.
    const std::optional<PointerAccel> accel = PointerAccelOfSpeed(speed);
    if (!accel)
        return false;
    std::lock_guard lock(m_mutex);
    if (m_place == PointerSpeedPlace::Gnome)
        return m_gnome.Set(speed);
    if (m_place == PointerSpeedPlace::Nowhere)
        return false;
    Display* display = DisplayLocked();
    if (!display)
        return false;
    // The threshold stays as the user set it; only the acceleration follows
    // the speed.
    XChangePointerControl(display, True, False, accel->numerator, accel->denominator, 0);
    // Xlib queues requests; the sync sends this one now and waits until the server has processed
    // it.
    XSync(display, False);
    return true;
}
