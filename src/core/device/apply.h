// Writing the current profile into the mouse and arming the software driver.
#pragma once

#include "core/device/applied_profile.h"
#include "core/profile/profile.h"

#include <cstdint>
#include <optional>

struct Ports;

class MacroTable;
class MouseConnection;
struct DriverHandover;
struct ProgramPaths;
struct RunPromptBlink;

// What a button's function code becomes in the mouse.
struct DeviceMapping {
    std::optional<uint8_t> deviceFunction;  // nullopt: no CMD_BUTTON for the button
    int dpiAction = 0;                      // 2 cycle, 1 up, -1 down, 0 none
};
DeviceMapping MapFunctionCode(int code);

// The profile part of an applied copy: functions, DPI actions, levels,
// lighting and macro mode of profile. Nothing is marked as sent.
AppliedProfile AppliedCopyOf(const Profile& profile);

// The parts of the program an apply reads and changes; the window and the
// action engine fill it from their Program. A struct of references, so a
// const one still lets apply change what it refers to.
struct ApplyParts {
    // The world: the mouse, the window's messages, the pointer speed, files.
    const Ports& ports;
    Profile& profile;
    const ProgramPaths& paths;
    AppliedProfileStore& applied;
    DriverHandover& handover;
    MouseConnection& device;
    RunPromptBlink& blink;
    // Reset replaces the table; the action thread plays only its published
    // snapshots.
    MacroTable& macros;
};

// What an apply armed that its caller starts.
struct ApplyResult {
    // The run prompt turned on for the first time: start its blink thread
    // (Animations::StartBlinkThread).
    bool startBlink = false;
};

// Runs every step of an apply in order, on the window thread: writes the
// files, sends the reports, arms the driver and publishes the applied copy.
ApplyResult ApplyProfile(const ApplyParts& parts);

// Sends CMD_DPI_LED for level (0 to 3) with the applied step and lighting,
// and remembers it as the level the mouse was last told. Safe on any thread.
void SendDpiLevel(MouseConnection& device, AppliedProfileStore& applied, int level);

// After the mouse came back: sends it what the last apply and DPI actions
// sent (not edits made since), and arms the driver as that apply did (run
// prompt when a button reports to the host). Writes no file. Nothing is sent
// when nothing was applied yet.
ApplyResult ResendAppliedProfile(const ApplyParts& parts);
