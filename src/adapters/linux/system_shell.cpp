#include "adapters/linux/system_shell.h"

#include "adapters/linux/spawn.h"

#include <X11/Xlib.h>
#include <sys/wait.h>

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

std::optional<PointerAccel> PointerAccelOfSpeed(int speed)
{
    if (speed < 1 || speed > 20)
        return std::nullopt;
    int numerator = kFactor32[speed - 1] * kDefaultAccelNumerator;
    int denominator = 32;
    const int g = std::gcd(numerator, denominator);
    return PointerAccel{numerator / g, denominator / g};
}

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
        if (bestDistance < 0 || distance < bestDistance) {
            best = speed;
            bestDistance = distance;
        }
    }
    return best;
}

bool StartFirstInstalled(const std::vector<std::string>& candidates, const char* what)
{
    for (const std::string& program : candidates) {
        const int err = SpawnProgram({program});
        if (err == 0)
            return true;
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

LinuxSystemShell::LinuxSystemShell(std::string displayName) : m_displayName(std::move(displayName))
{ }

LinuxSystemShell::~LinuxSystemShell()
{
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
    const int err = SpawnProgram({"xdg-open", "/"});
    if (err != 0)
        ReportStartFailure("xdg-open", err);
}

void LinuxSystemShell::StartCalculator()
{
    StartFirstInstalled(CalculatorCandidates(), "calculator");
}

void LinuxSystemShell::StartTerminal()
{
    StartFirstInstalled(TerminalCandidates(), "terminal");
}

void LinuxSystemShell::LockSession()
{
    // logind locks every kind of session; where it cannot (no session of
    // ours, or no logind) the desktop's screen saver is asked instead.
    auto fallback = [] {
        const int err = SpawnProgram({"xdg-screensaver", "lock"});
        if (err != 0)
            ReportStartFailure("xdg-screensaver", err);
    };
    const int err = SpawnProgram({"loginctl", "lock-session"}, [fallback](int status) {
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            fallback();
    });
    if (err != 0)
        fallback();
}

_XDisplay* LinuxSystemShell::DisplayLocked()
{
    if (!m_opened) {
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
    Display* display = DisplayLocked();
    if (!display)
        return std::nullopt;
    int numerator = 0, denominator = 0, threshold = 0;
    XGetPointerControl(display, &numerator, &denominator, &threshold);
    return SpeedOfPointerAccel(numerator, denominator);
}

bool LinuxSystemShell::SetPointerSpeed(int speed)
{
    const std::optional<PointerAccel> accel = PointerAccelOfSpeed(speed);
    if (!accel)
        return false;
    std::lock_guard lock(m_mutex);
    Display* display = DisplayLocked();
    if (!display)
        return false;
    // The threshold stays as the user set it; only the acceleration follows
    // the speed.
    XChangePointerControl(display, True, False, accel->numerator, accel->denominator, 0);
    XSync(display, False);
    return true;
}
