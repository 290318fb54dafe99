// Writes the config.ini the program ships: "Init" with profile 1 current, the
// five user profiles and the factory presets "CfgReset2" to "CfgReset5" that
// reset restores. Every profile section is written by the program's own
// SaveProfile, so the file is valid by construction.
//
//   gen-config OUTPUT_FILE
//   gen-config --check FILE   loads every section back and compares

#include "adapters/files/file_io.h"
#include "core/ports.h"
#include "core/profile/ini_file.h"
#include "core/profile/profile.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Preset {
    const char* purpose;
    int buttons[BUTTON_COUNT];   // function codes of buttons 1 to 6
    int steps[DPI_LEVEL_COUNT];  // DPI step per level (0 = 3200, 1 = 1200, 2 = 1600, 3 = 2000, 4 = 2400)
    int enabled[DPI_LEVEL_COUNT];
    int level;  // current level, one of the enabled ones
    int wheel;
    int macroMode2;
    int led;       // 0 slow cycle, 1 fast cycle, 2 steady, 3 off
    int dpiSpeed;  // 8 slow, 9 medium, 10 standard pointer
};

// Profile 1 is the factory state that reset gives it; 2 to 5 are presets for
// different uses.
const Preset kProfiles[5] = {
    {"standard", {1, 2, 3, 5, 4, 6}, {1, 2, 4, 0}, {1, 1, 1, 1}, 0, 0, 0, 0, 10},
    {"office: copy and paste on the side buttons, calm light", {1, 2, 3, 31, 32, 6}, {1, 2, 3, 4}, {1, 1, 0, 0}, 0, 0,
        0, 2, 10},
    {"game: high DPI, DPI up and down on the side, rapid-fire macro on the DPI button", {1, 2, 3, 17, 18, 41},
        {3, 4, 0, 2}, {1, 1, 1, 1}, 1, 0, 1, 1, 10},
    {"precision: low DPI steps, slower pointer", {1, 2, 3, 5, 4, 6}, {1, 2, 1, 2}, {1, 1, 0, 0}, 0, 0, 0, 3, 8},
    {"browsing: mute on the wheel button, next profile on the DPI button", {1, 2, 26, 5, 4, 40}, {2, 3, 4, 1},
        {1, 1, 1, 0}, 1, 1, 0, 0, 9},
};

Profile ProfileOf(const Preset& p)
{
    Profile profile;
    for (int b = 0; b < BUTTON_COUNT; ++b) {
        profile.buttonFunctions[static_cast<size_t>(b + 1)] = p.buttons[b];
    }
    for (int j = 0; j < DPI_LEVEL_COUNT; ++j) {
        profile.dpiEnabled[static_cast<size_t>(j)] = p.enabled[j] != 0;
        SetDpiStep(profile, j, p.steps[j]);
    }
    profile.dpiLevel = p.level;
    profile.wheel = p.wheel;
    profile.macroMode = p.macroMode2;
    profile.lighting = static_cast<uint8_t>(p.led);
    profile.pointerSpeed = static_cast<uint8_t>(p.dpiSpeed);
    return profile;
}

// What LoadProfile reads must be the preset, and a profile the interface
// keeps valid: the current level enabled, one button on the primary click.
bool Matches(const Ports& ports, const std::string& file, int number, int mode, const Preset& p)
{
    Profile profile;
    LoadProfile(profile, ports, file, number, mode);
    bool ok = profile.dpiLevel == p.level && profile.wheel == p.wheel && profile.macroMode == p.macroMode2
        && profile.lighting == p.led && profile.pointerSpeed == p.dpiSpeed
        && profile.dpiEnabled[static_cast<size_t>(p.level)];
    bool primary = false;
    for (int b = 0; b < BUTTON_COUNT; ++b) {
        ok &= profile.buttonFunctions[static_cast<size_t>(b + 1)] == p.buttons[b];
        primary |= p.buttons[b] == 1;
    }
    for (int j = 0; j < DPI_LEVEL_COUNT; ++j) {
        ok &= profile.dpiSteps[static_cast<size_t>(j)] == p.steps[j]
            && (profile.dpiEnabled[static_cast<size_t>(j)] ? 1 : 0) == p.enabled[j];
    }
    if (!ok || !primary) {
        std::fprintf(stderr, "gen-config: %s section %d (mode %d) does not hold the %s preset\n", file.c_str(), number,
            mode, p.purpose);
    }
    return ok && primary;
}

int Check(const Ports& ports, const std::string& file)
{
    bool ok = WtoI(ReadIniString(*ports.files, file, "Init", "CurConfig", "", 5)) == 1;
    for (int n = 1; n <= 5; ++n) {
        ok &= Matches(ports, file, n, 0, kProfiles[n - 1]);
        if (n >= 2) {
            ok &= Matches(ports, file, n, LOAD_PRESET, kProfiles[n - 1]);
        }
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    LinuxFileSystem files;
    const Ports ports{.files = &files};
    if (argc == 3 && std::string(argv[1]) == "--check") {
        return Check(ports, argv[2]);
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen-config OUTPUT_FILE | --check FILE\n");
        return 2;
    }
    const std::string out = argv[1];
    const std::string scratch = out + ".presets";
    std::error_code ec;
    std::filesystem::remove(out, ec);
    std::filesystem::remove(scratch, ec);

    bool ok = WriteIniString(files, out, "Init", "CurConfig", "1");
    for (int n = 1; n <= 5; ++n) {
        Profile profile = ProfileOf(kProfiles[n - 1]);
        ok &= SaveProfile(profile, ports, out, n);
        if (n >= 2) {
            // SaveProfile writes only "Config" sections: write the preset there
            // in a scratch file and copy its keys, in order, under "CfgReset".
            ok &= SaveProfile(profile, ports, scratch, n);
        }
    }
    const IniFile presets = IniFile::Load(files, scratch);
    const std::vector<std::string> keys
        = {"K1", "K2", "K3", "K4", "K5", "K6", "DPI_LEVEL", "WHEEL_STATUS", "MACRO_MODE2", "DPI_SET1", "DPI_SET_EN1",
            "DPI_SET2", "DPI_SET_EN2", "DPI_SET3", "DPI_SET_EN3", "DPI_SET4", "DPI_SET_EN4", "LED_STATUS", "DPI_SPEED"};
    ok &= UpdateIniFile(files, out, [&](IniFile& ini) {
        for (int n = 2; n <= 5; ++n) {
            const std::string from = "Config" + std::to_string(n);
            const std::string to = "CfgReset" + std::to_string(n);
            for (const std::string& key : keys) {
                ini.Set(to, key, presets.Get(from, key));
            }
        }
    });
    std::filesystem::remove(scratch, ec);
    if (!ok) {
        std::fprintf(stderr, "gen-config: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
