#include "core/device/apply.h"

#include "core/device/device.h"
#include "core/device/run_prompt.h"
#include "core/device/driver_state.h"
#include "core/device/reports.h"
#include "core/ports.h"
#include "core/profile/ini_file.h"
#include "core/profile/paths.h"
#include "core/profile/profile.h"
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
// resend) turns on the run prompt. True when the prompt needs its blink
// thread started.
bool ArmRunPrompt(RunPromptBlink& blink, int button) {
    uint8_t running = 1;
    if (g_bDriverRunning.compare_exchange_strong(running, 0)) {
        // First button of this apply that the program serves: the run prompt names it.
        blink.on = true;
        g_nRunButton = button;
        bool started = false;
        if (blink.started.compare_exchange_strong(started, true)) {
            StartBlinkThread();
            return true;
        }
    }
    return false;
}
}  // namespace

DeviceMapping MapFunctionCode(int code) {
    const FunctionInfo& info = FunctionInfoOf(code);
    DeviceMapping mapping;
    mapping.dpiAction = info.dpiAction;
    if (info.deviceFunction != DEVICE_FUNC_NONE) mapping.deviceFunction = static_cast<uint8_t>(info.deviceFunction);
    return mapping;
}

bool ApplyProfile(MouseConnection& device, RunPromptBlink& blink) {
    SaveReportScope saveReport;  // the apply's three writes fail as one save
    g_bDriverRunning = 1;
    const int profile = g_nCurConfig.load();
    int error = 0;
    if (!WriteIniString(g_strConfigPath, "Init", "CurConfig", std::to_string(profile), &error))
        ReportSaveFailure(g_strConfigPath, error);
    // No profile leaves the mouse without a primary click, whatever the file
    // or the edits held: the same rule the function picker keeps.
    EnsurePrimaryClick();
    // The applied copy is written before a colour-pick code is replaced, so
    // "Config6" keeps what the user chose.
    SaveProfile(g_strConfigPath, PROFILE_APPLIED);
    AppliedRecord record;
    record.valid = true;
    bool armed = false;

    for (int button = 1; button <= BUTTON_COUNT; ++button) {
        const uint8_t deviceButton = g_abyButtonCode[static_cast<size_t>(button - 1)];
        int code = g_anButtonFunc[button].load();
        if (code == FUNC_COLOUR_PICK) {
            code = FUNC_COLOUR_PICK_REPLACEMENT;
            g_anButtonFunc[button] = code;
            if (Ui* ui = GetPorts().ui) ui->MessageBox("取色键无效,请设置为其他键");
        }
        const DeviceMapping mapping = MapFunctionCode(code);
        g_anDpiAction[button] = mapping.dpiAction;
        if (!mapping.deviceFunction) continue;
        const uint8_t deviceFunction = *mapping.deviceFunction;
        record.deviceFunction[static_cast<size_t>(button - 1)] = deviceFunction;
        SendFeatureReport(device, CMD_BUTTON, deviceButton, deviceFunction);  // skipped without a write handle
        if (deviceFunction == DEVICE_FUNC_HOST && ArmRunPrompt(blink, button)) armed = true;
    }

    record.wheel = static_cast<uint8_t>(g_nWheelStatus.load() & 0xFF);
    SendFeatureReport(device, CMD_WHEEL, record.wheel, 0);
    for (int level = 0; level < DPI_LEVEL_COUNT; ++level) g_abyDpiValue[level] = g_abyDpiSet[level].load();
    g_byLedApplied = g_byLedStatus.load();
    {
        // The DPI level part of the record is filled by SendDpiLevel.
        std::lock_guard<std::mutex> lock(g_appliedMutex);
        record.level = g_applied.level;
        record.dpiLed = g_applied.dpiLed;
        g_applied = record;
    }
    // A hand-edited level outside 0 to 3 is sent as level 0, never used as an index.
    SendDpiLevel(device, CheckedDpiLevel());

    if (Ui* ui = GetPorts().ui) ui->Invalidate();

    if (SystemShell* shell = GetPorts().shell) {
        if (shell->GetPointerSpeed()) {
            const int choice = g_byDpiSpeed.load();
            shell->SetPointerSpeed(choice == 8 ? 7 : choice);
        }
    }
    SaveProfile(g_strConfigPath, profile);
    return armed;
}

void SendDpiLevel(MouseConnection& device, int level) {
    if (level < 0 || level >= DPI_LEVEL_COUNT) level = 0;
    const uint8_t dpiLed = DpiLedByte(g_abyDpiValue[level], g_byLedApplied);
    {
        std::lock_guard<std::mutex> lock(g_appliedMutex);
        g_applied.level = static_cast<uint8_t>(level);
        g_applied.dpiLed = dpiLed;
    }
    SendFeatureReport(device, CMD_DPI_LED, static_cast<uint8_t>(level), dpiLed);
}

bool ResendAppliedProfile(MouseConnection& device, RunPromptBlink& blink) {
    AppliedRecord record;
    {
        std::lock_guard<std::mutex> lock(g_appliedMutex);
        record = g_applied;
    }
    if (!record.valid) return false;
    g_bDriverRunning = 1;
    bool armed = false;
    for (int button = 1; button <= BUTTON_COUNT; ++button) {
        const auto deviceFunction = record.deviceFunction[static_cast<size_t>(button - 1)];
        if (!deviceFunction) continue;
        SendFeatureReport(device, CMD_BUTTON, g_abyButtonCode[static_cast<size_t>(button - 1)], *deviceFunction);
        if (*deviceFunction == DEVICE_FUNC_HOST && ArmRunPrompt(blink, button)) armed = true;
    }
    SendFeatureReport(device, CMD_WHEEL, record.wheel, 0);
    SendFeatureReport(device, CMD_DPI_LED, record.level, record.dpiLed);
    if (Ui* ui = GetPorts().ui) ui->Invalidate();
    return armed;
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
