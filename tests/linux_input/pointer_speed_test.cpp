// The pointer speed on Wayland sessions: the Windows speeds onto GNOME's
// -1..1 and back, where the speed is set for a session, and GNOME's setting
// changed and put back through the real gsettings tool on a private keyfile
// backend (skipped without gsettings or GNOME's schema).
#include "adapters/desktop/system_shell.h"
#include "adapters/x11/desktop_pointer_speed.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

TEST(GnomePointerSpeedMapping, WindowsSpeedsOntoGnomeAndBack)
{
    struct Case {
        int speed;
        double gnome;
    };
    const Case cases[] = {{1, -1.0}, {4, -2.0 / 3}, {10, 0.0}, {11, 0.1}, {15, 0.5}, {20, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed));
        ASSERT_TRUE(GnomeSpeedOfPointerSpeed(c.speed).has_value());
        EXPECT_NEAR(*GnomeSpeedOfPointerSpeed(c.speed), c.gnome, 1e-9);
    }
    for (int speed = 1; speed <= 20; ++speed)
        EXPECT_EQ(PointerSpeedOfGnomeSpeed(*GnomeSpeedOfPointerSpeed(speed)), speed);
    for (int bad : {0, 21, -5})
        EXPECT_FALSE(GnomeSpeedOfPointerSpeed(bad).has_value()) << bad;

    // A setting made elsewhere lands on the nearest speed; out of range and
    // NaN values stay inside 1..20.
    const std::pair<double, int> back[] = {{-0.95, 1}, {0.04, 10}, {0.06, 11}, {-3.0, 1}, {7.0, 20}, {NAN, 10}};
    for (const auto& [gnome, speed] : back)
        EXPECT_EQ(PointerSpeedOfGnomeSpeed(gnome), speed) << gnome;
}

TEST(PointerSpeedPlace, SessionAndDesktopDecide)
{
    struct Case {
        bool wayland;
        const char* desktop;
        PointerSpeedPlace expected;
    };
    const Case cases[] = {
        {false, "GNOME", PointerSpeedPlace::X11},
        {false, nullptr, PointerSpeedPlace::X11},
        {true, "GNOME", PointerSpeedPlace::Gnome},
        {true, "ubuntu:GNOME", PointerSpeedPlace::Gnome},
        {true, "GNOME-Classic:GNOME", PointerSpeedPlace::Gnome},
        {true, "KDE", PointerSpeedPlace::Nowhere},
        {true, "GNOME-Flashback", PointerSpeedPlace::Nowhere},
        {true, nullptr, PointerSpeedPlace::Nowhere},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointerSpeedPlaceOf(c.wayland, c.desktop), c.expected)
            << c.wayland << " " << (c.desktop ? c.desktop : "unset");
}

TEST(GnomePointerSpeedSetting, SetKeepsTheUsersValueAndRestorePutsItBack)
{
    if (!child_process::Installed("gsettings")
        || !std::filesystem::exists("/usr/share/glib-2.0/schemas/org.gnome.desktop.peripherals.gschema.xml"))
        GTEST_SKIP() << "gsettings or GNOME's schema is missing (bash scripts/setup.sh installs them)";
    TempDir home("kvo_gsettings_");
    // gsettings, started by the code under test, inherits these: a keyfile
    // of our own instead of the user's settings.
    setenv("GSETTINGS_BACKEND", "keyfile", 1);
    setenv("XDG_CONFIG_HOME", home.String().c_str(), 1);

    GnomePointerSpeed speed;
    ASSERT_EQ(speed.Get(), 10);
    {
        GnomePointerSpeed user;  // the user's own choice before the program starts
        ASSERT_TRUE(user.Set(15));
    }
    EXPECT_EQ(speed.Get(), 15);
    EXPECT_TRUE(speed.Set(3));
    EXPECT_EQ(speed.Get(), 3);
    EXPECT_TRUE(speed.Set(20));
    EXPECT_EQ(speed.Get(), 20);
    EXPECT_FALSE(speed.Set(21));
    EXPECT_EQ(speed.Get(), 20);
    speed.Restore();
    EXPECT_EQ(speed.Get(), 15) << "the value before the first change comes back";

    // Without the tool, nothing can be read or set.
    GnomePointerSpeed missing("kvo-no-such-gsettings");
    EXPECT_EQ(missing.Get(), std::nullopt);
    EXPECT_FALSE(missing.Set(10));
    unsetenv("GSETTINGS_BACKEND");
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
