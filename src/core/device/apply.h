// Writing the current profile into the mouse and arming the software driver.
#pragma once

#include "core/device/applied_profile.h"
#include "core/ports.h"
#include "core/profile/profile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Ports;

class MacroTable;
class MouseConnection;
struct DriverHandover;
struct ProgramPaths;
struct RunPromptBlink;
struct ApplyResult;
struct ApplyParts;

// What the owner of the driver does after every apply and resend, whoever
// asked for it (the apply button, the tray, a script, the next-profile
// button, the program in front, a reset, the mouse back): starts the run
// prompt's blink when the apply armed it and tells its views. Window thread.
class ApplyFollowUp {
public:
    virtual ~ApplyFollowUp() = default;
    virtual void AfterApply(const ApplyParts& parts, ApplyResult& result) = 0;
    // A DPI button moved the applied level, now kept on the window thread.
    virtual void AfterDpiLevel(int level) = 0;
};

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
    // Told after every apply; none: the caller starts the blink itself
    // (ApplyResult::startBlink).
    ApplyFollowUp* followUp = nullptr;
};

// parts that work through ports instead (a batch of save failures, the
// script commands' texts).
inline ApplyParts WithPorts(const ApplyParts& parts, const Ports& ports)
{
    return {ports, parts.profile, parts.paths, parts.applied, parts.handover, parts.device, parts.blink, parts.macros,
        parts.followUp};
}

// One feature report: its command and its two bytes.
struct FeatureCommand {
    uint8_t command = 0;
    uint8_t first = 0;
    uint8_t second = 0;
    bool operator==(const FeatureCommand&) const = default;
};

// The reports that give the mouse what copy holds, in the order they go
// out: a CMD_BUTTON for each button copy maps to a device function, the
// wheel, then the DPI level and lighting (sentLevel, sentDpiLed).
std::vector<FeatureCommand> ProfileReports(const AppliedProfile& copy);

// What an apply did, as a value: what it armed, what the user is to hear,
// whether the file took it.
struct ApplyResult {
    // The profile (1 to 5) applied; 0 for a resend.
    int profile = 0;
    // The run prompt turned on for the first time: its blink is to start
    // (the follow-up starts it and sets blinkStarted).
    bool startBlink = false;
    bool blinkStarted = false;
    // Buttons whose colour-pick code went to the mouse as its replacement;
    // the user is told once for each, after the last report.
    int colourPicksReplaced = 0;
    // The one write of config.ini failed: the file and the errno.
    std::optional<SaveFailure> saveFailure;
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

// Runs every step of an apply in order, on the window thread: arms the
// driver, publishes the applied copy, sends its reports (ProfileReports) and
// then writes "Init", "Config6" and the profile's own section with one atomic
// replace of config.ini. Nothing waits for the user in between: once all of
// it is done, the messages of the outcome go to the Ui port (one for each
// colour pick replaced, then a failed save as a SaveFailure)
// and the follow-up is told.
ApplyResult ApplyProfile(const ApplyParts& parts, RunClick runClick = RunClick::Keep);

// Sends CMD_DPI_LED for level (0 to 3) with the applied step and lighting,
// and remembers it as the level the mouse was last told. Safe on any thread.
void SendDpiLevel(MouseConnection& device, AppliedProfileStore& applied, int level);

// After the mouse came back: sends it what the last apply and DPI actions
// sent (not edits made since), keeping the driver's run state as
// RunClick::Keep does. Writes no file. Nothing is sent when nothing was
// applied yet; the follow-up is told when something was.
ApplyResult ResendAppliedProfile(const ApplyParts& parts);
