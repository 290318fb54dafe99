// The SystemShell of real use on a Linux desktop: helper programs started
// and reaped by its own ChildProcesses (system/), the pointer speed where the
// session keeps it (x11/: X11 pointer control or, on GNOME under Wayland,
// GNOME's own setting).
#pragma once

#include "adapters/system/spawn.h"
#include "adapters/x11/desktop_pointer_speed.h"
#include "core/ports.h"

#include <string>
#include <vector>

class LinuxSystemShell : public SystemShell {
public:
    // displayName empty: $DISPLAY.
    explicit LinuxSystemShell(std::string displayName = {}, PointerSpeedPlace place = PointerSpeedPlace::X11);
    ~LinuxSystemShell() override;
    LinuxSystemShell(const LinuxSystemShell&) = delete;
    LinuxSystemShell& operator=(const LinuxSystemShell&) = delete;

    void OpenComputerFolder() override;
    void StartCalculator() override;
    void StartTerminal() override;
    void LockSession() override;
    std::optional<int> GetPointerSpeed() override;
    bool SetPointerSpeed(int speed) override;

    // The programs tried, first installed first.
    static const std::vector<std::string>& CalculatorCandidates();
    static const std::vector<std::string>& TerminalCandidates();

private:
    DesktopPointerSpeed m_pointerSpeed;
    // Last, so that its reaper stops first.
    ChildProcesses m_children;
};

// Starts the first program of candidates that is installed, with no
// arguments; one line on standard error when none is. True when one started.
bool StartFirstInstalled(ChildProcesses& children, const std::vector<std::string>& candidates, const char* what);
