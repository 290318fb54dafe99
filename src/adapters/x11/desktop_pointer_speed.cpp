#include "adapters/x11/desktop_pointer_speed.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <thread>

extern char** environ;

namespace {

constexpr const char* kSchema = "org.gnome.desktop.peripherals.mouse";
constexpr const char* kKey = "speed";
// gsettings answers at once; a hung settings daemon must not hang the program.
constexpr std::chrono::seconds kToolTimeout{3};

// Windows' pointer speed factors in 32nds, speeds 1..20.
constexpr int kFactor32[20] = {1, 2, 4, 8, 12, 16, 20, 24, 28, 32, 40, 48, 56, 64, 72, 80, 88, 96, 104, 112};
// X's default acceleration is 2/1; speed 10 (factor 32/32) must give it.
constexpr int kDefaultAccelNumerator = 2;

}  // namespace

std::optional<double> GnomeSpeedOfPointerSpeed(int speed)
{
    if (speed < 1 || speed > 20)
        return std::nullopt;
    if (speed <= 10)
        return (speed - 10) / 9.0;
    return (speed - 10) / 10.0;
}

int PointerSpeedOfGnomeSpeed(double value)
{
    if (std::isnan(value))
        return 10;
    value = std::clamp(value, -1.0, 1.0);
    const double speed = value <= 0 ? 10 + value * 9 : 10 + value * 10;
    return static_cast<int>(std::lround(speed));
}

GnomePointerSpeed::GnomePointerSpeed(std::string program) : m_program(std::move(program))
{ }

std::optional<std::string> GnomePointerSpeed::Run(const std::vector<std::string>& args)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return std::nullopt;
    std::vector<std::string> all = {m_program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (failed) {
        close(out[0]);
        return std::nullopt;
    }
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + kToolTimeout;
    for (;;) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{out[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) == 0)
            break;
        char buffer[256];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0 || text.size() > 4096)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

std::optional<double> GnomePointerSpeed::ReadValue()
{
    const std::optional<std::string> text = Run({"get", kSchema, kKey});
    if (!text)
        return std::nullopt;
    // A GVariant double, written the same in every locale.
    double value = 0;
    const char* begin = text->data();
    const char* end = begin + text->size();
    while (begin < end && *begin == ' ')
        ++begin;
    if (std::from_chars(begin, end, value).ec != std::errc())
        return std::nullopt;
    return value;
}

bool GnomePointerSpeed::WriteValue(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    if (result.ec != std::errc())
        return false;
    return Run({"set", kSchema, kKey, std::string(buffer, result.ptr)}).has_value();
}

std::optional<int> GnomePointerSpeed::Get()
{
    const std::optional<double> value = ReadValue();
    if (!value)
        return std::nullopt;
    return PointerSpeedOfGnomeSpeed(*value);
}

bool GnomePointerSpeed::Set(int speed)
{
    const std::optional<double> value = GnomeSpeedOfPointerSpeed(speed);
    if (!value)
        return false;
    if (!m_original) {
        m_original = ReadValue();
        if (!m_original)
            return false;
    }
    return WriteValue(*value);
}

void GnomePointerSpeed::Restore()
{
    if (m_original)
        WriteValue(*m_original);
    m_original.reset();
}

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

PointerSpeedPlace PointerSpeedPlaceOf(bool waylandSession, const char* currentDesktop)
{
    if (!waylandSession)
        return PointerSpeedPlace::X11;
    const std::string desktops = currentDesktop ? currentDesktop : "";
    size_t start = 0;
    while (start <= desktops.size()) {
        const size_t end = std::min(desktops.find(':', start), desktops.size());
        if (desktops.compare(start, end - start, "GNOME") == 0)
            return PointerSpeedPlace::Gnome;
        start = end + 1;
    }
    return PointerSpeedPlace::Nowhere;
}

DesktopPointerSpeed::DesktopPointerSpeed(std::string displayName, PointerSpeedPlace place)
    : m_displayName(std::move(displayName)), m_place(place)
{ }

DesktopPointerSpeed::~DesktopPointerSpeed()
{
    // The desktop keeps GNOME's setting after we end, so the user's own
    // value goes back; X forgets ours with the session.
    if (m_place == PointerSpeedPlace::Gnome)
        m_gnome.Restore();
    if (m_display)
        XCloseDisplay(m_display);
}

_XDisplay* DesktopPointerSpeed::DisplayLocked()
{
    if (!m_opened) {
        m_opened = true;
        m_display = XOpenDisplay(m_displayName.empty() ? nullptr : m_displayName.c_str());
        if (!m_display)
            std::fprintf(stderr, "kvo-tarvo: no X display; the pointer speed is left alone\n");
    }
    return m_display;
}

std::optional<int> DesktopPointerSpeed::Get()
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

bool DesktopPointerSpeed::Set(int speed)
{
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
    XSync(display, False);
    return true;
}
