/*
 * Sends the current profile to the mouse and publishes the applied values in the shared globals.
 * ApplyProfile maps each button code with MapFunctionCode, reports buttons, wheel and DPI light,
 * then repaints, sets the pointer speed and saves the profile. The blink starter has to be
 * installed before the first apply that meets a host-served button, since g_bBlinkStarted is
 * claimed at that moment whether or not a starter is set.
 */
#include "device/apply.h"

#include "device/device.h"
#include "device/driver_state.h"
#include "device/reports.h"
#include "platform/ports.h"
#include "profile/ini_file.h"
#include "profile/paths.h"
#include "profile/profile.h"
#include "profile/save_report.h"

#include <mutex>
#include <string>

namespace {
std::mutex g_starterMutex;
std::function<void()> g_blinkStarter;

void StartBlinkThread() {
    // The starter is copied under the lock and called after it, so a starter may call
    // SetBlinkThreadStarter without deadlocking.
    std::function<void()> starter;
    {
        std::lock_guard<std::mutex> lock(g_starterMutex);
        starter = g_blinkStarter;
    }
    if (starter) starter();
}
}  // namespace

DeviceMapping MapFunctionCode(int code) {
    const FunctionInfo& info = FunctionInfoOf(code);
    DeviceMapping mapping;
    mapping.dpiAction = info.dpiAction;
    // DEVICE_FUNC_NONE leaves the optional empty; ApplyProfile then stores the DPI action but
    // sends no button report.
    if (info.deviceFunction != DEVICE_FUNC_NONE) mapping.deviceFunction = static_cast<uint8_t>(info.deviceFunction);
    return mapping;
}

void ApplyProfile() {
    SaveReportScope saveReport;  // the apply's three writes fail as one save
    g_bDriverRunning = 1;
    const int profile = g_nCurConfig.load();
    int error = 0;
    if (!WriteIniString(g_strConfigPath, "Init", "CurConfig", std::to_string(profile), &error))
        ReportSaveFailure(g_strConfigPath, error);
    // The applied copy is written before a colour-pick code is replaced, so
    // "Config6" keeps what the user chose.
    SaveProfile(g_strConfigPath, PROFILE_APPLIED);

    for (int button = 1; button <= BUTTON_COUNT; ++button) {
        // Device codes count from 0 and functions from 1: button 1 uses g_abyButtonCode[0] and
        // g_anButtonFunc[1].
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
        SendFeatureReport(CMD_BUTTON, deviceButton, deviceFunction);  // skipped without a write handle
        if (deviceFunction != DEVICE_FUNCTION_HOST) continue;
        uint8_t running = 1;
        // The exchange succeeds only while the flag is still 1, so with buttons 2 and 5 served by
        // the program g_nRunButton stays 2.
        if (g_bDriverRunning.compare_exchange_strong(running, 0)) {
            // First button of this apply that the program serves: the run prompt names it.
            g_bBlinkOn = 1;
            g_nRunButton = button;
            uint8_t started = 0;
            if (g_bBlinkStarted.compare_exchange_strong(started, 1)) StartBlinkThread();
        }
    }

    SendFeatureReport(CMD_WHEEL, static_cast<uint8_t>(g_nWheelStatus.load() & 0xFF), 0);
    for (int level = 0; level < DPI_LEVEL_COUNT; ++level) g_abyDpiValue[level] = g_abyDpiSet[level].load();
    g_byLedApplied = g_byLedStatus.load();
    // A hand-edited level outside 0 to 3 is sent as level 0, never used as an index.
    const int level = CheckedDpiLevel();
    SendFeatureReport(CMD_DPI_LED, static_cast<uint8_t>(level), DpiLedByte(g_abyDpiValue[level], g_byLedApplied));

    if (Ui* ui = GetPorts().ui) ui->Invalidate();

    if (SystemShell* shell = GetPorts().shell) {
        if (shell->GetPointerSpeed()) {
            const int choice = g_byDpiSpeed.load();
            // Choices 7 and 8 both set speed 7; the others pass unchanged.
            shell->SetPointerSpeed(choice == 8 ? 7 : choice);
        }
    }
    SaveProfile(g_strConfigPath, profile);
}

void SetBlinkThreadStarter(std::function<void()> starter) {
    std::lock_guard<std::mutex> lock(g_starterMutex);
    g_blinkStarter = std::move(starter);
}

void ResetApplyState() { SetBlinkThreadStarter(nullptr); }
