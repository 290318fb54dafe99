// Writing the current profile into the mouse and arming the software driver.
#pragma once

#include "core/device/applied_profile.h"
#include "core/profile/profile.h"

#include <cstdint>
#include <optional>

struct Program;

// What a button's function code becomes in the mouse.
struct DeviceMapping {
    std::optional<uint8_t> deviceFunction;  // nullopt: no CMD_BUTTON for the button
    int dpiAction = 0;                      // 2 cycle, 1 up, -1 down, 0 none
};
DeviceMapping MapFunctionCode(int code);

// The profile part of an applied copy: functions, DPI actions, levels,
// lighting and macro mode of profile. Nothing is marked as sent.
AppliedProfile AppliedCopyOf(const Profile& profile);

// What an apply armed that its caller starts.
struct ApplyResult {
    // The run prompt turned on for the first time: start its blink thread.
    bool startBlink = false;
};

// Runs every step of an apply in order, on the window thread: writes the
// files, sends the reports, arms the driver and publishes the applied copy.
ApplyResult ApplyProfile(Program& program);

// Sends CMD_DPI_LED for level (0 to 3) with the applied step and lighting,
// and remembers it as the level the mouse was last told. Safe on any thread.
void SendDpiLevel(AppliedProfileStore& applied, int level);

// After the mouse came back: sends it what the last apply and DPI actions
// sent (not edits made since), and arms the driver as that apply did (run
// prompt when a button reports to the host). Writes no file. Nothing is sent
// when nothing was applied yet.
ApplyResult ResendAppliedProfile(Program& program);
