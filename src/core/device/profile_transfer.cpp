#include "core/device/profile_transfer.h"

#include "core/device/apply.h"
#include "core/macros/macro.h"
#include "core/ports.h"
#include "core/profile/paths.h"
#include "core/profile/profile.h"
#include "core/profile/save_report.h"


namespace {
const char* const EXCHANGE_FILTER = "All Files(*.ini) (*.ini)";
}  // namespace

bool ExportProfile() {
    Ui* ui = GetPorts().ui;
    if (!ui) return false;
    const auto path = ui->SaveFileDialog(EXCHANGE_FILTER, "ini");
    if (!path) return false;
    SaveProfile(*path, EXCHANGE_PROFILE_NUMBER);
    ui->Invalidate();
    return true;
}

void ImportProfileFrom(const std::string& path) { LoadProfile(path, EXCHANGE_PROFILE_NUMBER, 0); }

bool ImportProfile() {
    Ui* ui = GetPorts().ui;
    if (!ui) return false;
    const auto path = ui->OpenFileDialog(EXCHANGE_FILTER, "");
    if (!path) return false;
    ImportProfileFrom(*path);
    return true;
}

bool ResetToDefaults(MouseConnection& device, RunPromptBlink& blink, MacroTable& macros) {
    SaveReportScope saveReport;  // one message per file however many writes fail
    // Profile 1 in its factory state; macro mode, pointer speed and the
    // applied lighting stay as they are.
    for (int button = 1; button <= BUTTON_COUNT; ++button) g_anButtonFunc[button] = kFactoryButtonFunc[static_cast<size_t>(button - 1)];
    g_nWheelStatus = 0;
    g_nDpiLevel = 0;
    for (int level = 0; level < DPI_LEVEL_COUNT; ++level) {
        const int step = kFactoryDpiSteps[static_cast<size_t>(level)];
        g_abyDpiValue[level] = static_cast<uint8_t>(step);
        g_abDpiEnabled[level] = 1;
        g_abyDpiSet[level] = static_cast<uint8_t>(step);
        g_anDpiSlider[level] = DPI_SLIDER_BASE + 5 * level + step;
    }
    g_byLedStatus = 0;
    SaveProfile(g_strConfigPath, 1);

    for (int number = 5; number >= 2; --number) {
        LoadProfile(g_strConfigPath, number, LOAD_PRESET);
        SaveProfile(g_strConfigPath, number);
    }
    LoadProfile(g_strConfigPath, g_nCurConfig.load(), 0);

    macros.Load(g_strSkinDir + "/defMacro.dat");
    macros.Save(g_strMacroFile);

    return ApplyProfile(device, blink);
}


