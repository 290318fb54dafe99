// The desktop's pointer speed, as a Windows speed 1..20: X pointer control on
// an X11 session; on a GNOME Wayland session, where X pointer control reaches
// only XWayland, GNOME's own setting, org.gnome.desktop.peripherals.mouse
// speed (-1 slowest, 0 default, 1 fastest), read and written with the
// gsettings tool, which talks to whatever settings backend the session uses.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;  // Display of Xlib, so that this header needs no X header

// Windows speed 1..20 onto GNOME's -1..1: 1 is -1, 10 (both defaults) is 0,
// 20 is 1, evenly between. nullopt for a speed outside 1..20.
std::optional<double> GnomeSpeedOfPointerSpeed(int speed);
// The Windows speed nearest to a GNOME speed (clamped to -1..1).
int PointerSpeedOfGnomeSpeed(double value);

class GnomePointerSpeed {
public:
    // program: the gsettings tool to run (searched in PATH).
    explicit GnomePointerSpeed(std::string program = "gsettings");

    // The setting as a Windows speed; nullopt when it cannot be read (no
    // gsettings, no GNOME schema).
    std::optional<int> Get();
    // Writes the speed. The value found before the first change is kept for
    // Restore.
    bool Set(int speed);
    // Puts back the value the setting had before our first change (nothing
    // when we never changed it).
    void Restore();

private:
    std::optional<std::string> Run(const std::vector<std::string>& args);
    std::optional<double> ReadValue();
    bool WriteValue(double value);

    std::string m_program;
    std::optional<double> m_original;
};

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

// The pointer speed wherever the session keeps it.
class DesktopPointerSpeed {
public:
    // displayName empty: $DISPLAY. The X connection opens on first use.
    explicit DesktopPointerSpeed(std::string displayName = {}, PointerSpeedPlace place = PointerSpeedPlace::X11);
    // Puts GNOME's setting back as the user had it.
    ~DesktopPointerSpeed();
    DesktopPointerSpeed(const DesktopPointerSpeed&) = delete;
    DesktopPointerSpeed& operator=(const DesktopPointerSpeed&) = delete;

    // nullopt where the speed cannot be read (no display, another Wayland
    // desktop: said once on standard error).
    std::optional<int> Get();
    // False for a speed outside 1..20 or where it cannot be set.
    bool Set(int speed);

private:
    _XDisplay* DisplayLocked();

    std::mutex m_mutex;
    std::string m_displayName;
    _XDisplay* m_display = nullptr;
    bool m_opened = false;
    PointerSpeedPlace m_place;
    GnomePointerSpeed m_gnome;
    bool m_saidNoSpeed = false;
};
