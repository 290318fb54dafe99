#include "adapters/desktop/system_shell.h"

#include "adapters/system/spawn.h"

#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

void ReportStartFailure(const std::string& program, int err)
{
    std::fprintf(stderr, "kvo-tarvo: could not start %s: %s\n", program.c_str(), std::strerror(err));
}

}  // namespace

bool StartFirstInstalled(ChildProcesses& children, const std::vector<std::string>& candidates, const char* what)
{
    for (const std::string& program : candidates) {
        const int err = children.Spawn({program});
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

LinuxSystemShell::LinuxSystemShell(std::string displayName, PointerSpeedPlace place)
    : m_pointerSpeed(std::move(displayName), place)
{ }

LinuxSystemShell::~LinuxSystemShell() = default;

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
    const int err = m_children.Spawn({"loginctl", "lock-session"}, [fallback](int status) {
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            fallback();
    });
    if (err != 0)
        fallback();
}

std::optional<int> LinuxSystemShell::GetPointerSpeed()
{
    return m_pointerSpeed.Get();
}

bool LinuxSystemShell::SetPointerSpeed(int speed)
{
    return m_pointerSpeed.Set(speed);
}
