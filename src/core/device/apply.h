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

// parts that work through ports instead (a batch of save failures, the
// script commands' texts).
inline ApplyParts WithPorts(const ApplyParts& parts, const Ports& ports)
{
    return {ports, parts.profile, parts.paths, parts.applied, parts.handover, parts.device, parts.blink, parts.macros};
}

// What an apply armed that its caller starts.
struct ApplyResult {
    // The run prompt turned on for the first time: start its blink thread
    // (Animations::StartBlink).
    bool startBlink = false;
    // Buttons whose colour-pick code went to the mouse as its replacement;
    // the user has been told once for each, after the last report.
    int colourPicksReplaced = 0;
};

// Whether an apply may make a running driver wait for the run click. The
// user's own apply (and the start-up) asks for the click; a profile the
// program sends by itself (the mouse plugged in again, a wake-up, the program
// in front, a script, the next-profile button, a reset) keeps a running
// driver running, so that the next press acts. A driver that waits for the
// click already keeps waiting, with the prompt naming the new profile's button.
enum class RunClick {
    Keep,
    Ask
};

// Runs every step of an apply in order, on the window thread: sends the
// reports, arms the driver, publishes the applied copy and then writes
// "Init", "Config6" and the profile's own section with one atomic replace of
// config.ini (a failure goes to the Ui once, as a SaveFailure).
ApplyResult ApplyProfile(const ApplyParts& parts, RunClick runClick = RunClick::Keep);

// Sends CMD_DPI_LED for level (0 to 3) with the applied step and lighting,
// and remembers it as the level the mouse was last told. Safe on any thread.
void SendDpiLevel(MouseConnection& device, AppliedProfileStore& applied, int level);

// After the mouse came back: sends it what the last apply and DPI actions
// sent (not edits made since), keeping the driver's run state as
// RunClick::Keep does. Writes no file. Nothing is sent when nothing was
// applied yet.
ApplyResult ResendAppliedProfile(const ApplyParts& parts);
