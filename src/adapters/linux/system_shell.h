// The SystemShell of real use on a Linux desktop: helper programs started
// and reaped by its own ChildProcesses, the pointer speed through X11
// pointer control or, on GNOME under Wayland, through GNOME's own setting.
#pragma once

#include "adapters/linux/desktop_pointer_speed.h"
#include "adapters/linux/spawn.h"
#include "core/ports.h"

#include <mutex>
#include <string>
#include <vector>

struct _XDisplay;

// Windows pointer speed 1..20 and the X pointer acceleration it stands for.
// Speed 10 is X's default acceleration 2/1; the others scale it by the
// factor Windows applies at that speed (1/32 at speed 1 up to 3.5 at 20), so
// the mapping rises with the speed.
struct PointerAccel {
    int numerator = 0;
    int denominator = 1;
    bool operator==(const PointerAccel&) const = default;
};
// nullopt for a speed outside 1..20.
std::optional<PointerAccel> PointerAccelOfSpeed(int speed);
// The speed whose acceleration is nearest to numerator/denominator.
int SpeedOfPointerAccel(int numerator, int denominator);

// Where the pointer speed is set: X pointer control (X11 sessions), GNOME's
// setting (GNOME on Wayland), or nowhere (other Wayland desktops, whose
// settings we cannot reach).
enum class PointerSpeedPlace {
    X11,
    Gnome,
    Nowhere
};
// The place for a session: XDG_CURRENT_DESKTOP (may be null, a
// colon-separated list) matters only on Wayland.
PointerSpeedPlace PointerSpeedPlaceOf(bool waylandSession, const char* currentDesktop);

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
    _XDisplay* DisplayLocked();

    std::mutex m_mutex;
    std::string m_displayName;
    _XDisplay* m_display = nullptr;
    bool m_opened = false;
    PointerSpeedPlace m_place;
    GnomePointerSpeed m_gnome;
    bool m_saidNoSpeed = false;
    // Last, so that its reaper stops first.
    ChildProcesses m_children;
};

// Starts the first program of candidates that is installed, with no
// arguments; one line on standard error when none is. True when one started.
bool StartFirstInstalled(ChildProcesses& children, const std::vector<std::string>& candidates, const char* what);
