#include "core/profile/profile.h"

#include "core/profile/ini_file.h"
#include "core/profile/paths.h"
#include "core/profile/save_report.h"

#include <optional>
#include <string_view>

std::string SharedText::Get() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_text;
}

void SharedText::Set(std::string text)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_text = std::move(text);
}

std::array<std::atomic<int32_t>, BUTTON_COUNT + 1> g_anButtonFunc;
std::atomic<int32_t> g_nDpiLevel;
std::array<std::atomic<uint8_t>, DPI_LEVEL_COUNT> g_abyDpiSet;
std::array<std::atomic<uint8_t>, DPI_LEVEL_COUNT> g_abDpiEnabled;
std::atomic<uint8_t> g_byLedStatus;
std::atomic<int32_t> g_nWheelStatus;
std::atomic<int32_t> g_nMacroMode2;
std::atomic<uint8_t> g_byDpiSpeed;

std::array<std::atomic<uint8_t>, DPI_LEVEL_COUNT> g_abyDpiValue;
std::atomic<uint8_t> g_byLedApplied;
std::array<std::atomic<int32_t>, DPI_LEVEL_COUNT> g_anDpiSlider;
std::array<std::atomic<int32_t>, BUTTON_COUNT + 1> g_anDpiAction;
std::atomic<int32_t> g_nCurConfig;
SharedText g_strCurConfig;
SharedText g_strConfigSection;
std::atomic<uint8_t> g_bProfileRepaired;

namespace {

// Serialises the three file operations, so that a load on one thread and a
// load or save on the other never interleave their variables.
std::mutex g_profileFileMutex;

bool IsLevel(int level) { return level >= 0 && level < DPI_LEVEL_COUNT; }

uint8_t Low8(int value) { return static_cast<uint8_t>(static_cast<unsigned>(value) & 0xFFu); }

std::string Num(int value) { return std::to_string(value); }

// Sets the two texts every load and save leaves behind; returns the section.
std::string NoteSection(std::string_view prefix, int number)
{
    std::string text = Num(number);
    std::string section = std::string(prefix) + text;
    g_strCurConfig.Set(std::move(text));
    g_strConfigSection.Set(section);
    return section;
}

} // namespace

std::optional<int> NumberIn(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return std::nullopt;
    return WtoI(text);
}

namespace {

// Factory value of a profile key, as profile 1 leaves the factory.
int FactoryValue(std::string_view key)
{
    if (key.size() == 2 && key[0] == 'K')
        return kFactoryButtonFunc[static_cast<size_t>(key[1] - '1')];
    if (key.starts_with("DPI_SET_EN"))
        return 1;
    if (key.starts_with("DPI_SET"))
        return kFactoryDpiSteps[static_cast<size_t>(key.back() - '1')];
    if (key == "DPI_SPEED")
        return kFactoryDpiSpeed;
    return 0;  // DPI_LEVEL, WHEEL_STATUS, MACRO_MODE2, LED_STATUS
}

} // namespace

void LoadProfile(const std::string& path, int number, int mode)
{
    std::lock_guard<std::mutex> guard(g_profileFileMutex);
    const std::string section = NoteSection(mode == LOAD_PRESET ? "CfgReset" : "Config", number);
    const IniFile file = IniFile::Load(path);
    // A damaged file must not take the primary click or the DPI levels away:
    // what it lost comes from the factory profile, and the user is told.
    const std::string preset = "CfgReset" + Num(number);
    bool repaired = false;
    auto read = [&](const std::string& key, size_t buffer) {
        if (const auto value = NumberIn(file.Get(section, key, "", buffer)))
            return *value;
        repaired = true;
        if (mode != LOAD_PRESET) {
            if (const auto value = NumberIn(file.Get(preset, key, "", buffer)))
                return *value;
        }
        return FactoryValue(key);
    };

    for (int n = 1; n <= BUTTON_COUNT; ++n)
        g_anButtonFunc[n] = read("K" + Num(n), 5);
    g_nWheelStatus = read("WHEEL_STATUS", 5);
    g_nMacroMode2 = read("MACRO_MODE2", 5);
    g_nDpiLevel = read("DPI_LEVEL", 5);
    for (int j = 1; j <= DPI_LEVEL_COUNT; ++j) {
        const uint8_t step = Low8(read("DPI_SET" + Num(j), 10));
        g_abyDpiSet[j - 1] = step;
        g_abyDpiValue[j - 1] = step;
        g_anDpiSlider[j - 1] = step + DPI_SLIDER_BASE + 5 * (j - 1);
        g_abDpiEnabled[j - 1] = read("DPI_SET_EN" + Num(j), 10) != 0 ? 1 : 0;
    }
    g_byLedStatus = Low8(read("LED_STATUS", 5));
    g_byDpiSpeed = Low8(read("DPI_SPEED", 5));
    g_bProfileRepaired = repaired ? 1 : 0;
}

namespace {

bool SaveProfileLocked(const std::string& path, int number, int* error)
{
    std::lock_guard<std::mutex> guard(g_profileFileMutex);
    const std::string section = NoteSection("Config", number);
    return UpdateIniFile(path, [&](IniFile& file) {
        auto write = [&](const std::string& key, int value) { file.Set(section, key, Num(value)); };
        for (int n = 1; n <= BUTTON_COUNT; ++n)
            write("K" + Num(n), g_anButtonFunc[n]);
        write("DPI_LEVEL", g_nDpiLevel);
        write("WHEEL_STATUS", g_nWheelStatus);
        write("MACRO_MODE2", g_nMacroMode2);
        for (int j = 1; j <= DPI_LEVEL_COUNT; ++j) {
            write("DPI_SET" + Num(j), g_abyDpiSet[j - 1]);
            write("DPI_SET_EN" + Num(j), g_abDpiEnabled[j - 1] != 0 ? 1 : 0);
        }
        write("LED_STATUS", g_byLedStatus);
        write("DPI_SPEED", g_byDpiSpeed);
    }, error);
}

} // namespace

bool SaveProfile(const std::string& path, int number)
{
    int error = 0;
    if (SaveProfileLocked(path, number, &error))
        return true;
    // Told after the lock is gone: the message waits for the user.
    ReportSaveFailure(path, error);
    return false;
}

bool SaveDpiLevel(const std::string& path, int number)
{
    int error = 0;
    bool ok;
    {
        std::lock_guard<std::mutex> guard(g_profileFileMutex);
        const std::string section = NoteSection("Config", number);
        ok = WriteIniString(path, section, "DPI_LEVEL", Num(g_nDpiLevel), &error);
    }
    if (!ok)
        ReportSaveFailure(path, error);
    return ok;
}

void SelectDpiLevel(int level)
{
    if (IsLevel(level) && g_abDpiEnabled[level] != 0)
        g_nDpiLevel = level;
}

void ToggleDpiLevelEnabled(int level)
{
    if (!IsLevel(level))
        return;
    if (g_abDpiEnabled[level] == 0) {
        g_abDpiEnabled[level] = 1;
        return;
    }
    g_abDpiEnabled[level] = 0;
    if (level != g_nDpiLevel)
        return;
    int next = level;
    for (int tries = 0; tries < DPI_LEVEL_COUNT; ++tries) {
        next = next == DPI_LEVEL_COUNT - 1 ? 0 : next + 1;
        if (g_abDpiEnabled[next] == 1) {
            g_nDpiLevel = next;
            return;
        }
    }
    // No other level is on: the current one stays current and on.
    g_nDpiLevel = level;
    g_abDpiEnabled[level] = 1;
}

void SetDpiStep(int level, int step)
{
    if (!IsLevel(level) || step < 0 || step >= DPI_STEP_COUNT)
        return;
    g_abyDpiSet[level] = static_cast<uint8_t>(step);
    g_anDpiSlider[level] = DPI_SLIDER_BASE + 5 * level + step;
}

void AssignButtonFunction(int button, int code)
{
    if (button < 1 || button > BUTTON_COUNT)
        return;
    g_anButtonFunc[button] = code;
    for (int n = 1; n <= BUTTON_COUNT; ++n)
        if (g_anButtonFunc[n] == FUNC_PRIMARY_CLICK)
            return;
    // Some button must stay the primary click.
    g_anButtonFunc[button == BUTTON_COUNT ? BUTTON_COUNT : button + 1] = FUNC_PRIMARY_CLICK;
}

void SetWheelStatus(int status)
{
    if (status == 0 || status == 1)
        g_nWheelStatus = status;
}

void SetLedStatus(int status)
{
    if (status >= 0 && status <= 3)
        g_byLedStatus = static_cast<uint8_t>(status);
}

void SetDpiSpeed(int speed)
{
    if (speed >= 8 && speed <= 10)
        g_byDpiSpeed = static_cast<uint8_t>(speed);
}

void ToggleMacroMode2() { g_nMacroMode2 = g_nMacroMode2 == 0 ? 1 : 0; }

bool EnsurePrimaryClick()
{
    for (int n = 1; n <= BUTTON_COUNT; ++n)
        if (g_anButtonFunc[n] == FUNC_PRIMARY_CLICK)
            return false;
    g_anButtonFunc[1] = FUNC_PRIMARY_CLICK;
    return true;
}

int CheckedDpiLevel()
{
    const int level = g_nDpiLevel;
    return IsLevel(level) ? level : 0;
}

int ButtonFunction(int button)
{
    return (button >= 1 && button <= BUTTON_COUNT) ? g_anButtonFunc[button].load() : 0;
}

const FunctionInfo& ButtonFunctionInfo(int button)
{
    if (button < 1 || button > BUTTON_COUNT)
        return FunctionInfoOf(-1);
    return FunctionInfoOf(g_anButtonFunc[button]);
}

uint8_t AppliedDpiStepOfCurrentLevel() { return g_abyDpiValue[CheckedDpiLevel()]; }

void ResetProfileState()
{
    for (auto& v : g_anButtonFunc)
        v = 0;
    for (auto& v : g_anDpiAction)
        v = 0;
    for (int j = 0; j < DPI_LEVEL_COUNT; ++j) {
        g_abyDpiSet[j] = 0;
        g_abDpiEnabled[j] = 0;
        g_abyDpiValue[j] = 0;
        g_anDpiSlider[j] = 0;
    }
    g_nDpiLevel = 0;
    g_byLedStatus = 0;
    g_nWheelStatus = 0;
    g_nMacroMode2 = 0;
    g_byDpiSpeed = 0;
    g_byLedApplied = 0;
    g_nCurConfig = 0;
    g_strCurConfig.Set("");
    g_strConfigSection.Set("");
    g_bProfileRepaired = 0;
    g_strAppDir.clear();
    g_strSkinDir.clear();
    g_strConfigPath.clear();
    g_strMacroFile.clear();
}
