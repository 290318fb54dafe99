// The pointer speed on a GNOME Wayland session, where X pointer control
// reaches only XWayland: GNOME's own setting, org.gnome.desktop.peripherals
// .mouse speed (-1 slowest, 0 default, 1 fastest), read and written with the
// gsettings tool, which talks to whatever settings backend the session uses.
#pragma once

#include <optional>
#include <string>
#include <vector>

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
