/*
 * Reads and writes the desktop's mouse speed by running an outside tool, and converts between its
 * -1..1 scale and the 1..20 scale. Get and Set go through ReadValue and WriteValue, which both
 * rely on Run to start the tool, collect its output and bound the wait. The first Set stores the
 * value it finds in m_original before writing, and Restore writes that back and forgets it.
 */
#include "adapters/linux/desktop_pointer_speed.h"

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
#include <thread>

extern char** environ;

namespace {

constexpr const char* kSchema = "org.gnome.desktop.peripherals.mouse";
constexpr const char* kKey = "speed";
// gsettings answers at once; a hung settings daemon must not hang the program.
constexpr std::chrono::seconds kToolTimeout{3};

}  // namespace

std::optional<double> GnomeSpeedOfPointerSpeed(int speed)
{
    if (speed < 1 || speed > 20)
        return std::nullopt;
    // There are 9 steps below 10 and 10 above it, hence two slopes: 1 gives -9 / 9.0 = -1, and 15
    // gives 5 / 10.0 = 0.5.
    if (speed <= 10)
        return (speed - 10) / 9.0;
    return (speed - 10) / 10.0;
}

int PointerSpeedOfGnomeSpeed(double value)
{
    // NaN would pass through clamp and has no defined result in lround, so it becomes the default.
    if (std::isnan(value))
        return 10;
    value = std::clamp(value, -1.0, 1.0);
    // Inverse of the two slopes: -0.5 gives 5.5, which rounds to 6.
    const double speed = value <= 0 ? 10 + value * 9 : 10 + value * 10;
    return static_cast<int>(std::lround(speed));
}

GnomePointerSpeed::GnomePointerSpeed(std::string program) : m_program(std::move(program))
{ }

// Returns what the tool printed, or nullopt if it could not start, ran out of time or exited with
// an error. An empty string is a success.
std::optional<std::string> GnomePointerSpeed::Run(const std::vector<std::string>& args)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return std::nullopt;
    std::vector<std::string> all = {m_program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of all, which must stay unchanged until the spawn.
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
    // While the parent held this write end open, read would never see the end of the output.
    close(out[1]);
    if (failed) {
        close(out[0]);
        return std::nullopt;
    }
    std::string text;
    // One deadline covers both reading and waiting for the exit, so the two do not add up.
    const auto deadline = std::chrono::steady_clock::now() + kToolTimeout;
    for (;;) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{out[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) == 0)
            break;
        char buffer[256];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        // The size is tested before appending, so text can reach at most 4096 + 256 bytes.
        if (n <= 0 || text.size() > 4096)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // Collects the killed child, which would otherwise remain as a zombie.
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
    // from_chars does not skip leading blanks itself; it stops by itself at the newline after the
    // number.
    while (begin < end && *begin == ' ')
        ++begin;
    if (std::from_chars(begin, end, value).ec != std::errc())
        return std::nullopt;
    return value;
}

bool GnomePointerSpeed::WriteValue(double value)
{
    char buffer[32];
    // Four decimals are enough for the way back: speed 5 is written as -0.5556, which reads as
    // 4.9996 and rounds to 5.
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
    // Without a known original nothing is written, since Restore could not undo it. Later calls
    // keep the first value.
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
