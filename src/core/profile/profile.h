// The current profile: process-wide variables shared by the window thread and
// the action thread, the three file operations on config.ini and the small
// edits that keep a profile valid.
#pragma once

#include "core/profile/function_codes.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

constexpr int BUTTON_COUNT = 6;
constexpr int DPI_LEVEL_COUNT = 4;
constexpr int DPI_STEP_COUNT = 5;
// Main-page table index of the slider position of level 0, step 0.
constexpr int DPI_SLIDER_BASE = 45;
// Section "Config6": the profile as last written into the mouse.
constexpr int PROFILE_APPLIED = 6;
// Section "Config7": the section of exchange files.
constexpr int PROFILE_EXCHANGE = 7;
// LoadProfile mode that reads the factory preset "CfgReset" + number.
constexpr int LOAD_PRESET = 1;

// Text that several threads read and write; each access copies under a short lock.
class SharedText {
public:
    std::string Get() const;
    void Set(std::string text);

private:
    mutable std::mutex m_mutex;
    std::string m_text;
};

// ---------------------------------------------------------------- stored in the file
// Values are kept as read from the file, out of range or not; read them for
// indexing through the checked accessors below.

extern std::array<std::atomic<int32_t>, BUTTON_COUNT + 1> g_anButtonFunc;  // [1..6], [0] unused
extern std::atomic<int32_t> g_nDpiLevel;
extern std::array<std::atomic<uint8_t>, DPI_LEVEL_COUNT> g_abyDpiSet;
extern std::array<std::atomic<uint8_t>, DPI_LEVEL_COUNT> g_abDpiEnabled;
extern std::atomic<uint8_t> g_byLedStatus;
extern std::atomic<int32_t> g_nWheelStatus;
extern std::atomic<int32_t> g_nMacroMode2;
extern std::atomic<uint8_t> g_byDpiSpeed;

// ---------------------------------------------------------------- derived, run time

extern std::array<std::atomic<uint8_t>, DPI_LEVEL_COUNT> g_abyDpiValue;  // steps as last applied
extern std::atomic<uint8_t> g_byLedApplied;                              // set only by apply
extern std::array<std::atomic<int32_t>, DPI_LEVEL_COUNT> g_anDpiSlider;
extern std::array<std::atomic<int32_t>, BUTTON_COUNT + 1> g_anDpiAction;  // [1..6], set by apply
extern std::atomic<int32_t> g_nCurConfig;
extern SharedText g_strCurConfig;      // "%d" text of the profile number of the last load or save
extern SharedText g_strConfigSection;  // section name of the last load or save
// 1 when the last load found keys missing or unreadable and filled them from
// the factory profile; the status line tells the user.
extern std::atomic<uint8_t> g_bProfileRepaired;

// The factory state of profile 1 (what reset gives it), also the fallback of
// every key a damaged file lost.
inline constexpr std::array<int, BUTTON_COUNT> kFactoryButtonFunc = {1, 2, 3, 5, 4, 6};
inline constexpr std::array<int, DPI_LEVEL_COUNT> kFactoryDpiSteps = {1, 2, 4, 0};
constexpr int kFactoryDpiSpeed = 10;

// ---------------------------------------------------------------- file operations

// The number in a stored value, or nullopt when it holds none (blanks, an
// optional sign, then at least one digit; read as WtoI reads it).
std::optional<int> NumberIn(std::string_view text);

// Safe to call from two threads: one short lock serialises them (it is never
// held while a macro plays or an action pass runs).

// Reads section "Config" + number (mode LOAD_PRESET: "CfgReset" + number) of
// path into the profile variables. A key that is missing or holds no number
// (an empty, damaged or unreadable file) takes the factory value: the key of
// "CfgReset" + number when that one is readable, else the factory profile 1.
// Sets g_bProfileRepaired to whether any key needed that.
void LoadProfile(const std::string& path, int number, int mode);
// Writes every key into "Config" + number with one atomic replace of the file.
// Returns whether the file was written; a failure has been reported to the
// user (ReportSaveFailure) and the old file is left as it was.
bool SaveProfile(const std::string& path, int number);
// Writes only "DPI_LEVEL" into "Config" + number; failures as SaveProfile.
bool SaveDpiLevel(const std::string& path, int number);

// ---------------------------------------------------------------- edits (memory only)
// Arguments outside the stated ranges change nothing.

void SelectDpiLevel(int level);                     // level 0 to 3
void ToggleDpiLevelEnabled(int level);              // level 0 to 3
void SetDpiStep(int level, int step);               // level 0 to 3, step 0 to 4
void AssignButtonFunction(int button, int code);    // button 1 to 6
void SetWheelStatus(int status);                    // 0 or 1
void SetLedStatus(int status);                      // 0 to 3
void SetDpiSpeed(int speed);                        // 8, 9 or 10
void ToggleMacroMode2();                            // 1 when it was 0, else 0
// Apply's guard: when no button has the primary click, button 1 gets it (the
// factory place of the primary click). True when it changed a button.
bool EnsurePrimaryClick();

// ---------------------------------------------------------------- checked accessors

// g_nDpiLevel when it is 0 to 3, else 0: the index every per-level table uses.
int CheckedDpiLevel();
// g_anButtonFunc[button] for buttons 1 to 6, else 0.
int ButtonFunction(int button);
// The catalogue entry of a button's code (the "no function" entry for a code
// below 0 or above 52, and for a button outside 1 to 6).
const FunctionInfo& ButtonFunctionInfo(int button);
// The step of the current level as last applied; what the DPI reports send.
uint8_t AppliedDpiStepOfCurrentLevel();

// Back to the start state (all zero, empty texts, no program paths).
void ResetProfileState();
