#include "core/device/apply.h"

#include "core/device/device.h"
#include "core/device/driver_state.h"
#include "core/device/reports.h"
#include "core/device/run_prompt.h"
#include "core/ports.h"
#include "core/profile/ini_file.h"
#include "core/profile/paths.h"
#include "core/profile/profile.h"
#include "core/profile/save_report.h"
#include "core/texts.h"

#include <array>
#include <mutex>
#include <optional>
#include <string>

namespace {
// Device function 31 on a button: the first such button of this apply (or
// resend) turns on the run prompt. True when its blink thread is to start.
bool ArmRunPrompt(DriverHandover& handover, RunPromptBlink& blink, int button)
{
    bool running = true;
    if (handover.driverRunning.compare_exchange_strong(running, false)) {
        // First button of this apply that the program serves: the run prompt names it.
        blink.on = true;
        handover.runButton = button;
        bool started = false;
        return blink.started.compare_exchange_strong(started, true);
    }
    return false;
}

// Whether this apply's buttons may arm the run prompt; the driver runs until
// one does.
bool RunClickAsked(DriverHandover& handover, RunClick runClick)
{
    const bool waiting = !handover.driverRunning.load();
    handover.driverRunning = true;
    return runClick == RunClick::Ask || waiting;
}
}  // namespace

DeviceMapping MapFunctionCode(int code)
{
    const FunctionInfo& info = FunctionInfoOf(code);
    DeviceMapping mapping;
    mapping.dpiAction = info.dpiAction;
    if (info.deviceFunction != DEVICE_FUNC_NONE)
        mapping.deviceFunction = static_cast<uint8_t>(info.deviceFunction);
    return mapping;
}

AppliedProfile AppliedCopyOf(const Profile& profile)
{
    AppliedProfile copy;
    copy.number = profile.number;
    copy.buttonFunctions = profile.buttonFunctions;
    for (size_t button = 1; button <= BUTTON_COUNT; ++button)
        copy.dpiActions[button] = MapFunctionCode(profile.buttonFunctions[button]).dpiAction;
    copy.dpiEnabled = profile.dpiEnabled;
    copy.dpiSteps = profile.dpiSteps;
    copy.dpiLevel = profile.dpiLevel;
    copy.lighting = profile.lighting;
    copy.macroMode = profile.macroMode;
    return copy;
}

std::vector<FeatureCommand> ProfileReports(const AppliedProfile& copy)
{
    std::vector<FeatureCommand> reports;
    for (size_t button = 0; button < BUTTON_COUNT; ++button) {
        if (const auto deviceFunction = copy.deviceFunctions[button])
            reports.push_back({CMD_BUTTON, kDeviceButtonCodes[button], *deviceFunction});
    }
    reports.push_back({CMD_WHEEL, copy.wheel, 0});
    reports.push_back({CMD_DPI_LED, copy.sentLevel, copy.sentDpiLed});
    return reports;
}

namespace {
// Arms the run prompt for the first button of copy the program serves, when
// the run click is asked for: true when its blink is to start.
bool ArmForCopy(const ApplyParts& parts, const AppliedProfile& copy, bool askRunClick)
{
    bool startBlink = false;
    for (int button = 1; button <= BUTTON_COUNT; ++button) {
        if (copy.deviceFunctions[static_cast<size_t>(button - 1)] == DEVICE_FUNC_HOST && askRunClick
            && ArmRunPrompt(parts.handover, parts.blink, button))
            startBlink = true;
    }
    return startBlink;
}

void SendReports(MouseConnection& device, const std::vector<FeatureCommand>& reports)
{
    for (const FeatureCommand& report : reports)
        SendFeatureReport(device, report.command, report.first, report.second);  // skipped without a write handle
}

// After every step of an apply or resend: what the user is to hear, then the follow-up.
void FinishApply(const ApplyParts& parts, ApplyResult& result)
{
    if (Ui* ui = parts.ports.ui) {
        ui->Invalidate();
        for (int i = 0; i < result.colourPicksReplaced; ++i)
            ui->MessageBox(Translated(parts.ports.texts, KVO_TR("Apply", "取色键无效,请设置为其他键")));
        if (result.saveFailure)
            ui->SaveFailed(*result.saveFailure);
    }
    if (parts.followUp)
        parts.followUp->AfterApply(parts, result);
}
}  // namespace

ApplyResult ApplyProfile(const ApplyParts& parts, RunClick runClick)
{
    Profile& profile = parts.profile;
    ApplyResult result;
    const std::string& configPath = parts.paths.configPath;
    const bool askRunClick = RunClickAsked(parts.handover, runClick);
    const int number = profile.number;
    result.profile = number;
    LogLine(parts.ports.log, "apply", LogLevel::Debug, "profile " + std::to_string(number));
    // No profile leaves the mouse without a primary click, whatever the file
    // or the edits held: the same rule the function picker keeps.
    EnsurePrimaryClick(profile);
    // The applied copy is taken before a colour-pick code is replaced, so
    // "Config6" keeps what the user chose.
    Profile chosen = profile;
    for (int button = 1; button <= BUTTON_COUNT; ++button) {
        int& code = profile.buttonFunctions[static_cast<size_t>(button)];
        if (code == FUNC_COLOUR_PICK) {
            code = FUNC_COLOUR_PICK_REPLACEMENT;
            ++result.colourPicksReplaced;
        }
    }
    profile.readoutSteps = profile.dpiSteps;

    // The copy the mouse gets, published before its reports go out: the
    // level the mouse is told is part of it. A hand-edited level outside 0
    // to 3 is sent as level 0, never used as an index.
    AppliedProfile copy = AppliedCopyOf(profile);
    copy.sent = true;
    for (int button = 1; button <= BUTTON_COUNT; ++button)
        copy.deviceFunctions[static_cast<size_t>(button - 1)]
            = MapFunctionCode(profile.buttonFunctions[static_cast<size_t>(button)]).deviceFunction;
    copy.wheel = static_cast<uint8_t>(profile.wheel & 0xFF);
    const int level = CheckedDpiLevel(profile);
    copy.sentLevel = static_cast<uint8_t>(level);
    copy.sentDpiLed = DpiLedByte(copy.dpiSteps[static_cast<size_t>(level)], copy.lighting);
    const std::vector<FeatureCommand> reports = ProfileReports(copy);
    result.startBlink = ArmForCopy(parts, copy, askRunClick);
    parts.applied.Publish(std::move(copy));
    SendReports(parts.device, reports);

    if (SystemShell* shell = parts.ports.shell) {
        if (shell->GetPointerSpeed()) {
            const int choice = profile.pointerSpeed;
            shell->SetPointerSpeed(choice == 8 ? 7 : choice);
        }
    }
    // One read-modify-write of the file for the whole apply, in the order a
    // fresh file shows the sections.
    int error = 0;
    const bool saved = UpdateIniFile(
        *parts.ports.files, configPath,
        [&](IniFile& file) {
            file.Set("Init", "CurConfig", std::to_string(number));
            SetProfileKeys(file, chosen, PROFILE_APPLIED);
            SetProfileKeys(file, profile, number);
        },
        &error);
    if (!saved)
        result.saveFailure = SaveFailure{configPath, error};
    FinishApply(parts, result);
    return result;
}

void SendDpiLevel(MouseConnection& device, AppliedProfileStore& applied, int level)
{
    if (level < 0 || level >= DPI_LEVEL_COUNT)
        level = 0;
    uint8_t dpiLed = 0;
    applied.Update([&](AppliedProfile& copy) {
        dpiLed = DpiLedByte(copy.dpiSteps[static_cast<size_t>(level)], copy.lighting);
        copy.sentLevel = static_cast<uint8_t>(level);
        copy.sentDpiLed = dpiLed;
    });
    SendFeatureReport(device, CMD_DPI_LED, static_cast<uint8_t>(level), dpiLed);
}

ApplyResult ResendAppliedProfile(const ApplyParts& parts)
{
    LogLine(parts.ports.log, "apply", LogLevel::Debug, "the profile last applied, again");
    ApplyResult result;
    const auto record = parts.applied.Get();
    if (!record->sent)
        return result;
    const bool askRunClick = RunClickAsked(parts.handover, RunClick::Keep);
    result.startBlink = ArmForCopy(parts, *record, askRunClick);
    SendReports(parts.device, ProfileReports(*record));
    FinishApply(parts, result);
    return result;
}
