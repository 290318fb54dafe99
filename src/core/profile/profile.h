// The profile being edited, the three file operations on config.ini and the
// small edits that keep a profile valid.
#pragma once

#include "core/profile/function_codes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct Ports;
class IniFile;

constexpr int BUTTON_COUNT = 6;
constexpr int DPI_LEVEL_COUNT = 4;
constexpr int DPI_STEP_COUNT = 5;
// Main-page table index of the leftmost slider position of level 0.
constexpr int DPI_SLIDER_BASE = 45;
// The user's profiles are numbered 1 to PROFILE_COUNT.
constexpr int PROFILE_COUNT = 5;
// The slider of each level reads left to right by DPI, 1200 to 3200, while
// the steps keep the mouse's order (0 = 3200, 1 = 1200, ..., 4 = 2400), as
// config.ini and the reports hold them: these two map one onto the other.
// The table index of the knob of level for step; a step outside 0 to 4 (a
// hand-edited file) keeps the place it always had, the row's start + step.
int DpiSliderEntry(int level, int step);
// The step a slider position of the main table stands for (its level is
// (entry - DPI_SLIDER_BASE) / 5); -1 for an entry that is no slider position.
int DpiStepOfSliderEntry(int entry);
// Section "Config6": the profile as last written into the mouse.
constexpr int PROFILE_APPLIED = 6;
// Section "Config7": the section of exchange files.
constexpr int PROFILE_EXCHANGE = 7;
// LoadProfile mode that reads the factory preset "CfgReset" + number.
constexpr int LOAD_PRESET = 1;

// The profile being edited: what the window shows and the user changes.
// Owned by the window thread; the action thread reads the applied copy
// instead (AppliedProfile in core/device/apply.h). Values are kept as read from the file, out
// of range or not; read them for indexing through the checked accessors below.
struct Profile {
    // ------------------------------------------------------------ stored in the file
    std::array<int32_t, BUTTON_COUNT + 1> buttonFunctions{};  // [1..6], [0] unused
    int32_t dpiLevel = 0;
    std::array<uint8_t, DPI_LEVEL_COUNT> dpiSteps{};
    std::array<bool, DPI_LEVEL_COUNT> dpiEnabled{};
    uint8_t lighting = 0;
    int32_t wheel = 0;
    int32_t macroMode = 0;  // 0 = a press plays the macro, else it plays while held
    uint8_t pointerSpeed = 0;

    // ------------------------------------------------------------ derived
    // The steps the DPI readout shows: set by a load and by apply, not by
    // editing a step.
    std::array<uint8_t, DPI_LEVEL_COUNT> readoutSteps{};
    std::array<int32_t, DPI_LEVEL_COUNT> dpiSliders{};
    int32_t number = 0;      // profile number (1 to 5) the window works on
    std::string numberText;  // "%d" text of the profile number of the last load or save
    std::string section;     // section name of the last load or save
    // The last load found keys missing or unreadable and filled them from
    // the factory profile; the status line tells the user.
    bool repaired = false;
};

// The factory state of profile 1 (what reset gives it), also the fallback of
// every key a damaged file lost.
inline constexpr std::array<int, BUTTON_COUNT> kFactoryButtonFunc = {1, 2, 3, 5, 4, 6};
inline constexpr std::array<int, DPI_LEVEL_COUNT> kFactoryDpiSteps = {1, 2, 4, 0};
constexpr int kFactoryDpiSpeed = 10;

// ---------------------------------------------------------------- file operations

// The number in a stored value, or nullopt when it holds none (blanks, an
// optional sign, then at least one digit; read as WtoI reads it).
std::optional<int> NumberIn(std::string_view text);

// Reads section "Config" + number (mode LOAD_PRESET: "CfgReset" + number) of
// path into profile. A key that is missing or holds no number
// (an empty, damaged or unreadable file) takes the factory value: the key of
// "CfgReset" + number when that one is readable, else the factory profile 1.
// Sets profile.repaired to whether any key needed that.
void LoadProfile(Profile& profile, const Ports& ports, const std::string& path, int number, int mode);
// Writes every key into "Config" + number with one atomic replace of the file.
// Returns whether the file was written; a failure has been reported to the
// user (ReportSaveFailure) and the old file is left as it was.
bool SaveProfile(Profile& profile, const Ports& ports, const std::string& path, int number);
// Sets every key of "Config" + number in file (in memory; the caller saves),
// in the order a fresh file shows them.
void SetProfileKeys(IniFile& file, Profile& profile, int number);
// Writes only "DPI_LEVEL" into "Config" + number; failures as SaveProfile.
bool SaveDpiLevel(Profile& profile, const Ports& ports, const std::string& path, int number);

// ---------------------------------------------------------------- edits (memory only)
// Arguments outside the stated ranges change nothing.

void SelectDpiLevel(Profile& profile, int level);                   // level 0 to 3
void ToggleDpiLevelEnabled(Profile& profile, int level);            // level 0 to 3
void SetDpiStep(Profile& profile, int level, int step);             // level 0 to 3, step 0 to 4
void AssignButtonFunction(Profile& profile, int button, int code);  // button 1 to 6
void SetWheelStatus(Profile& profile, int status);                  // 0 or 1
void SetLedStatus(Profile& profile, int status);                    // 0 to 3
void SetDpiSpeed(Profile& profile, int speed);                      // 8, 9 or 10
void ToggleMacroMode2(Profile& profile);                            // 1 when it was 0, else 0
// Apply's guard: when no button has the primary click, button 1 gets it (the
// factory place of the primary click). True when it changed a button.
bool EnsurePrimaryClick(Profile& profile);

// ---------------------------------------------------------------- checked accessors

// The level when it is 0 to 3, else 0: the index every per-level table uses.
int CheckedDpiLevel(int level);
int CheckedDpiLevel(const Profile& profile);
// The function code of button 1 to 6, else 0.
int ButtonFunction(const Profile& profile, int button);
// The catalogue entry of a button's code (the "no function" entry for a code
// below 0 or above 52, and for a button outside 1 to 6).
const FunctionInfo& ButtonFunctionInfo(const Profile& profile, int button);
// The step the DPI readout shows for the current level.
uint8_t ReadoutStepOfCurrentLevel(const Profile& profile);
