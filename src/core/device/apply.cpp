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

ApplyResult ApplyProfile(const ApplyParts& parts, RunClick runClick)
{
    Profile& profile = parts.profile;
    ApplyResult result;
    const std::string& configPath = parts.paths.configPath;
    const bool askRunClick = RunClickAsked(parts.handover, runClick);
    const int number = profile.number;
    LogLine(parts.ports.log, "apply", LogLevel::Debug, "profile " + std::to_string(number));
    // No profile leaves the mouse without a primary click, whatever the file
    // or the edits held: the same rule the function picker keeps.
    EnsurePrimaryClick(profile);
    // The applied copy is taken before a colour-pick code is replaced, so
    // "Config6" keeps what the user chose.
    Profile chosen = profile;
    std::array<std::optional<uint8_t>, BUTTON_COUNT> deviceFunctions{};

    for (int button = 1; button <= BUTTON_COUNT; ++button) {
        const uint8_t deviceButton = kDeviceButtonCodes[static_cast<size_t>(button - 1)];
        int code = profile.buttonFunctions[static_cast<size_t>(button)];
        if (code == FUNC_COLOUR_PICK) {
            code = FUNC_COLOUR_PICK_REPLACEMENT;
            profile.buttonFunctions[static_cast<size_t>(button)] = code;
            ++result.colourPicksReplaced;
        }
        const DeviceMapping mapping = MapFunctionCode(code);
        if (!mapping.deviceFunction)
            continue;
        const uint8_t deviceFunction = *mapping.deviceFunction;
        deviceFunctions[static_cast<size_t>(button - 1)] = deviceFunction;
        SendFeatureReport(parts.device, CMD_BUTTON, deviceButton, deviceFunction);  // skipped without a write handle
        if (deviceFunction == DEVICE_FUNC_HOST && askRunClick && ArmRunPrompt(parts.handover, parts.blink, button))
            result.startBlink = true;
    }

    const uint8_t wheel = static_cast<uint8_t>(profile.wheel & 0xFF);
    SendFeatureReport(parts.device, CMD_WHEEL, wheel, 0);
    profile.readoutSteps = profile.dpiSteps;
    {
        // The copy is published before the DPI report, whose byte it gives;
        // the level the mouse was told is filled in by SendDpiLevel.
        AppliedProfile copy = AppliedCopyOf(profile);
        copy.sent = true;
        copy.deviceFunctions = deviceFunctions;
        copy.wheel = wheel;
        const auto last = parts.applied.Get();
        copy.sentLevel = last->sentLevel;
        copy.sentDpiLed = last->sentDpiLed;
        parts.applied.Publish(std::move(copy));
    }
    // A hand-edited level outside 0 to 3 is sent as level 0, never used as an index.
    SendDpiLevel(parts.device, parts.applied, CheckedDpiLevel(profile));

    if (Ui* ui = parts.ports.ui)
        ui->Invalidate();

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
    // The messages wait until every report went out.
    if (Ui* ui = parts.ports.ui) {
        for (int i = 0; i < result.colourPicksReplaced; ++i)
            ui->MessageBox(Translated(parts.ports.texts, KVO_TR("Apply", "取色键无效,请设置为其他键")));
    }
    if (!saved)
        ReportSaveFailure(parts.ports.ui, {configPath, error});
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
    for (int button = 1; button <= BUTTON_COUNT; ++button) {
        const auto deviceFunction = record->deviceFunctions[static_cast<size_t>(button - 1)];
        if (!deviceFunction)
            continue;
        SendFeatureReport(
            parts.device, CMD_BUTTON, kDeviceButtonCodes[static_cast<size_t>(button - 1)], *deviceFunction);
        if (*deviceFunction == DEVICE_FUNC_HOST && askRunClick && ArmRunPrompt(parts.handover, parts.blink, button))
            result.startBlink = true;
    }
    SendFeatureReport(parts.device, CMD_WHEEL, record->wheel, 0);
    SendFeatureReport(parts.device, CMD_DPI_LED, record->sentLevel, record->sentDpiLed);
    if (Ui* ui = parts.ports.ui)
        ui->Invalidate();
    return result;
}
