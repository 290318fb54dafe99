#include "core/device/apply.h"

#include "core/device/device.h"
#include "core/device/driver_state.h"
#include "core/device/reports.h"
#include "core/ports.h"
#include "core/profile/ini_file.h"
#include "core/profile/paths.h"
#include "core/profile/profile.h"
#include "core/program.h"
#include "core/profile/save_report.h"

#include <array>
#include <mutex>
#include <optional>
#include <string>

namespace {
std::mutex g_starterMutex;
std::function<void()> g_blinkStarter;

void StartBlinkThread() {
    std::function<void()> starter;
    {
        std::lock_guard<std::mutex> lock(g_starterMutex);
        starter = g_blinkStarter;
    }
    if (starter) starter();
}

// What the mouse was last told, so that a mouse plugged in again gets the
// applied profile even while the window holds unsaved edits.
struct AppliedRecord {
    bool valid = false;
    std::array<std::optional<uint8_t>, BUTTON_COUNT> deviceFunction{};  // window buttons 1 to 6
    uint8_t wheel = 0;
    uint8_t level = 0;
    uint8_t dpiLed = 0;
};
std::mutex g_appliedMutex;
AppliedRecord g_applied;

// Device function 31 on a button: the first such button of this apply (or
// resend) turns on the run prompt.
void ArmRunPrompt(int button) {
    uint8_t running = 1;
    if (g_bDriverRunning.compare_exchange_strong(running, 0)) {
        // First button of this apply that the program serves: the run prompt names it.
        g_bBlinkOn = 1;
        g_nRunButton = button;
        uint8_t started = 0;
        if (g_bBlinkStarted.compare_exchange_strong(started, 1)) StartBlinkThread();
    }
}
}  // namespace

DeviceMapping MapFunctionCode(int code) {
    const FunctionInfo& info = FunctionInfoOf(code);
    DeviceMapping mapping;
    mapping.dpiAction = info.dpiAction;
    if (info.deviceFunction != DEVICE_FUNC_NONE) mapping.deviceFunction = static_cast<uint8_t>(info.deviceFunction);
    return mapping;
}

void ApplyProfile(Program& program) {
    Profile& profile = program.profile;
    const std::string& configPath = program.paths.configPath;
    SaveReportScope saveReport;  // the apply's three writes fail as one save
    g_bDriverRunning = 1;
    const int number = profile.number;
    int error = 0;
    if (!WriteIniString(configPath, "Init", "CurConfig", std::to_string(number), &error))
        ReportSaveFailure(configPath, error);
    // No profile leaves the mouse without a primary click, whatever the file
    // or the edits held: the same rule the function picker keeps.
    EnsurePrimaryClick(profile);
    // The applied copy is written before a colour-pick code is replaced, so
    // "Config6" keeps what the user chose.
    SaveProfile(profile, configPath, PROFILE_APPLIED);
    AppliedRecord record;
    record.valid = true;

    for (int button = 1; button <= BUTTON_COUNT; ++button) {
        const uint8_t deviceButton = g_abyButtonCode[static_cast<size_t>(button - 1)];
        int code = profile.buttonFunctions[static_cast<size_t>(button)];
        if (code == FUNC_COLOUR_PICK) {
            code = FUNC_COLOUR_PICK_REPLACEMENT;
            profile.buttonFunctions[static_cast<size_t>(button)] = code;
            if (Ui* ui = GetPorts().ui) ui->MessageBox("取色键无效,请设置为其他键");
        }
        const DeviceMapping mapping = MapFunctionCode(code);
        g_anDpiAction[button] = mapping.dpiAction;
        if (!mapping.deviceFunction) continue;
        const uint8_t deviceFunction = *mapping.deviceFunction;
        record.deviceFunction[static_cast<size_t>(button - 1)] = deviceFunction;
        SendFeatureReport(CMD_BUTTON, deviceButton, deviceFunction);  // skipped without a write handle
        if (deviceFunction == DEVICE_FUNC_HOST) ArmRunPrompt(button);
    }

    record.wheel = static_cast<uint8_t>(profile.wheel & 0xFF);
    SendFeatureReport(CMD_WHEEL, record.wheel, 0);
    profile.readoutSteps = profile.dpiSteps;
    for (int level = 0; level < DPI_LEVEL_COUNT; ++level) g_abyDpiValue[level] = profile.dpiSteps[static_cast<size_t>(level)];
    g_byLedApplied = profile.lighting;
    {
        // The DPI level part of the record is filled by SendDpiLevel.
        std::lock_guard<std::mutex> lock(g_appliedMutex);
        record.level = g_applied.level;
        record.dpiLed = g_applied.dpiLed;
        g_applied = record;
    }
    // A hand-edited level outside 0 to 3 is sent as level 0, never used as an index.
    SendDpiLevel(CheckedDpiLevel(profile));

    if (Ui* ui = GetPorts().ui) ui->Invalidate();

    if (SystemShell* shell = GetPorts().shell) {
        if (shell->GetPointerSpeed()) {
            const int choice = profile.pointerSpeed;
            shell->SetPointerSpeed(choice == 8 ? 7 : choice);
        }
    }
    SaveProfile(profile, configPath, number);
}

void SendDpiLevel(int level) {
    if (level < 0 || level >= DPI_LEVEL_COUNT) level = 0;
    const uint8_t dpiLed = DpiLedByte(g_abyDpiValue[level], g_byLedApplied);
    {
        std::lock_guard<std::mutex> lock(g_appliedMutex);
        g_applied.level = static_cast<uint8_t>(level);
        g_applied.dpiLed = dpiLed;
    }
    SendFeatureReport(CMD_DPI_LED, static_cast<uint8_t>(level), dpiLed);
}

bool ResendAppliedProfile() {
    AppliedRecord record;
    {
        std::lock_guard<std::mutex> lock(g_appliedMutex);
        record = g_applied;
    }
    if (!record.valid) return false;
    g_bDriverRunning = 1;
    for (int button = 1; button <= BUTTON_COUNT; ++button) {
        const auto deviceFunction = record.deviceFunction[static_cast<size_t>(button - 1)];
        if (!deviceFunction) continue;
        SendFeatureReport(CMD_BUTTON, g_abyButtonCode[static_cast<size_t>(button - 1)], *deviceFunction);
        if (*deviceFunction == DEVICE_FUNC_HOST) ArmRunPrompt(button);
    }
    SendFeatureReport(CMD_WHEEL, record.wheel, 0);
    SendFeatureReport(CMD_DPI_LED, record.level, record.dpiLed);
    if (Ui* ui = GetPorts().ui) ui->Invalidate();
    return true;
}

void SetBlinkThreadStarter(std::function<void()> starter) {
    std::lock_guard<std::mutex> lock(g_starterMutex);
    g_blinkStarter = std::move(starter);
}

void ResetApplyState() {
    SetBlinkThreadStarter(nullptr);
    std::lock_guard<std::mutex> lock(g_appliedMutex);
    g_applied = AppliedRecord{};
}
