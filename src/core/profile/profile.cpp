/*
 * Loads a numbered mouse profile from the config file, edits it in memory and writes it back.
 * LoadProfile keeps the level and the button codes as the file has them, in range or not, so code
 * that indexes with them goes through the checked accessors at the end. The edit functions refuse
 * arguments out of range but save nothing themselves; the caller does that. Loads and saves pass
 * through NoteSection, which records the section they work on.
 */
#include "core/profile/profile.h"

#include "core/ports.h"
#include "core/profile/ini_file.h"
#include "core/profile/save_report.h"

#include <optional>
#include <string_view>

namespace {

bool IsLevel(int level)
{
    return level >= 0 && level < DPI_LEVEL_COUNT;
}

uint8_t Low8(int value)
{
    // Going through unsigned keeps the low eight bits of a negative value as well: -1 gives 255,
    // 256 gives 0 and 300 gives 44.
    return static_cast<uint8_t>(static_cast<unsigned>(value) & 0xFFu);
}

std::string Num(int value)
{
    return std::to_string(value);
}

// Sets the two texts every load and save leaves behind; returns the section.
std::string NoteSection(Profile& profile, std::string_view prefix, int number)
{
    // profile.number is left alone, so writing Config6 does not switch the profile the window
    // works on.
    profile.numberText = Num(number);
    profile.section = std::string(prefix) + profile.numberText;
    return profile.section;
}

}  // namespace

std::optional<int> NumberIn(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // WtoI gives 0 for text without digits, so this test is what tells a lost value from a stored
    // 0. " -12x" passes and reads as -12, while "+" and "- 5" hold no number.
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return std::nullopt;
    return WtoI(text);
}

namespace {

// Factory value of a profile key, as profile 1 leaves the factory.
int FactoryValue(std::string_view key)
{
    // The key's digit counts from 1 and the table from 0: K4 takes index 3, function 5.
    if (key.size() == 2 && key[0] == 'K')
        return kFactoryButtonFunc[static_cast<size_t>(key[1] - '1')];
    // Must stay ahead of the DPI_SET test, whose prefix these keys share: DPI_SET_EN2 would
    // otherwise get step 2 instead of 1.
    if (key.starts_with("DPI_SET_EN"))
        return 1;
    if (key.starts_with("DPI_SET"))
        return kFactoryDpiSteps[static_cast<size_t>(key.back() - '1')];
    if (key == "DPI_SPEED")
        return kFactoryDpiSpeed;
    return 0;  // DPI_LEVEL, WHEEL_STATUS, MACRO_MODE2, LED_STATUS
}

}  // namespace

void LoadProfile(Profile& profile, const Ports& ports, const std::string& path, int number, int mode)
{
    const std::string section = NoteSection(profile, mode == LOAD_PRESET ? "CfgReset" : "Config", number);
    const IniFile file = IniFile::Load(*ports.files, path);
    // A damaged file must not take the primary click or the DPI levels away:
    // what it lost comes from the factory profile, and the user is told.
    const std::string preset = "CfgReset" + Num(number);
    bool repaired = false;
    // Tries the section, then the preset, then the factory table; a value from either fallback
    // counts as a repair. A preset load skips the second lookup because both names are then the
    // same section. Only text without a number falls back: a number out of range is kept.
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
        profile.buttonFunctions[n] = read("K" + Num(n), 5);
    profile.wheel = read("WHEEL_STATUS", 5);
    profile.macroMode = read("MACRO_MODE2", 5);
    profile.dpiLevel = read("DPI_LEVEL", 5);
    for (int j = 1; j <= DPI_LEVEL_COUNT; ++j) {
        // Narrowed once, and the same byte fills the step, the readout and the knob, so the three
        // agree after a load.
        const uint8_t step = Low8(read("DPI_SET" + Num(j), 10));
        profile.dpiSteps[j - 1] = step;
        profile.readoutSteps[j - 1] = step;
        profile.dpiSliders[j - 1] = DpiSliderEntry(j - 1, step);
        profile.dpiEnabled[j - 1] = read("DPI_SET_EN" + Num(j), 10) != 0;
    }
    profile.lighting = Low8(read("LED_STATUS", 5));
    profile.pointerSpeed = Low8(read("DPI_SPEED", 5));
    profile.repaired = repaired;
}

void SetProfileKeys(IniFile& file, Profile& profile, int number)
{
    const std::string section = NoteSection(profile, "Config", number);
    auto write = [&](const std::string& key, int value) { file.Set(section, key, Num(value)); };
    for (int n = 1; n <= BUTTON_COUNT; ++n)
        write("K" + Num(n), profile.buttonFunctions[n]);
    write("DPI_LEVEL", profile.dpiLevel);
    write("WHEEL_STATUS", profile.wheel);
    write("MACRO_MODE2", profile.macroMode);
    for (int j = 1; j <= DPI_LEVEL_COUNT; ++j) {
        write("DPI_SET" + Num(j), profile.dpiSteps[j - 1]);
        write("DPI_SET_EN" + Num(j), profile.dpiEnabled[j - 1] ? 1 : 0);
    }
    write("LED_STATUS", profile.lighting);
    write("DPI_SPEED", profile.pointerSpeed);
}

bool SaveProfile(Profile& profile, const Ports& ports, const std::string& path, int number)
{
    int error = 0;
    if (UpdateIniFile(
            *ports.files, path, [&](IniFile& file) { SetProfileKeys(file, profile, number); }, &error))
        return true;
    ReportSaveFailure(ports.ui, {path, error});
    return false;
}

bool SaveDpiLevel(Profile& profile, const Ports& ports, const std::string& path, int number)
{
    int error = 0;
    // Runs before the write, so numberText and section name this profile even when the write
    // fails.
    const std::string section = NoteSection(profile, "Config", number);
    const bool ok = WriteIniString(*ports.files, path, section, "DPI_LEVEL", Num(profile.dpiLevel), &error);
    if (!ok)
        ReportSaveFailure(ports.ui, {path, error});
    return ok;
}

void SelectDpiLevel(Profile& profile, int level)
{
    // A level that is off cannot become the current one; ToggleDpiLevelEnabled keeps to the same
    // rule from its side.
    if (IsLevel(level) && profile.dpiEnabled[level])
        profile.dpiLevel = level;
}

void ToggleDpiLevelEnabled(Profile& profile, int level)
{
    if (!IsLevel(level))
        return;
    if (!profile.dpiEnabled[level]) {
        profile.dpiEnabled[level] = true;
        return;
    }
    profile.dpiEnabled[level] = false;
    if (level != profile.dpiLevel)
        return;
    int next = level;
    // Searches upwards and round from 3 to 0: when level 1 is turned off and only 0 is left on, it
    // tries 2, 3 and then 0. The fourth try is the level itself, already off, so the loop runs out
    // when no other level is on.
    for (int tries = 0; tries < DPI_LEVEL_COUNT; ++tries) {
        next = next == DPI_LEVEL_COUNT - 1 ? 0 : next + 1;
        if (profile.dpiEnabled[next]) {
            profile.dpiLevel = next;
            return;
        }
    }
    // No other level is on: the current one stays current and on.
    profile.dpiLevel = level;
    profile.dpiEnabled[level] = true;
}

void SetDpiStep(Profile& profile, int level, int step)
{
    if (!IsLevel(level) || step < 0 || step >= DPI_STEP_COUNT)
        return;
    // Step and knob change together, or the window would show another step than the one a save
    // writes.
    profile.dpiSteps[level] = static_cast<uint8_t>(step);
    profile.dpiSliders[level] = DpiSliderEntry(level, step);
}

namespace {

// The step at each slider position, left to right: DPI 1200, 1600, 2000, 2400, 3200.
constexpr std::array<int, DPI_STEP_COUNT> kStepAtPosition = {1, 2, 3, 4, 0};

}  // namespace

int DpiSliderEntry(int level, int step)
{
    // Each level owns five entries in a row: level 2 starts at 45 + 10 = 55, and step 0 sits at
    // position 4, which gives 59.
    const int row = DPI_SLIDER_BASE + DPI_STEP_COUNT * level;
    for (int position = 0; position < DPI_STEP_COUNT; ++position)
        if (kStepAtPosition[static_cast<size_t>(position)] == step)
            return row + position;
    return row + step;
}

int DpiStepOfSliderEntry(int entry)
{
    const int offset = entry - DPI_SLIDER_BASE;
    // Slider entries run from 45 to 64. Entry 59 has offset 14, position 4 of its row, and so
    // gives step 0.
    if (offset < 0 || offset >= DPI_STEP_COUNT * DPI_LEVEL_COUNT)
        return -1;
    return kStepAtPosition[static_cast<size_t>(offset % DPI_STEP_COUNT)];
}

void AssignButtonFunction(Profile& profile, int button, int code)
{
    if (button < 1 || button > BUTTON_COUNT)
        return;
    // Stored before the scan, so that the scan sees whether this edit took the last primary click
    // away. If so, the next button loses its own function to it: when button 2 was the only
    // holder, button 3 takes over. Button 6 has no next one and gets the primary click back, which
    // undoes the edit.
    profile.buttonFunctions[button] = code;
    for (int n = 1; n <= BUTTON_COUNT; ++n)
        if (profile.buttonFunctions[n] == FUNC_PRIMARY_CLICK)
            return;
    // Some button must stay the primary click.
    profile.buttonFunctions[button == BUTTON_COUNT ? BUTTON_COUNT : button + 1] = FUNC_PRIMARY_CLICK;
}

void SetWheelStatus(Profile& profile, int status)
{
    if (status == 0 || status == 1)
        profile.wheel = status;
}

void SetLedStatus(Profile& profile, int status)
{
    if (status >= 0 && status <= 3)
        profile.lighting = static_cast<uint8_t>(status);
}

void SetDpiSpeed(Profile& profile, int speed)
{
    if (speed >= 8 && speed <= 10)
        profile.pointerSpeed = static_cast<uint8_t>(speed);
}

void ToggleMacroMode2(Profile& profile)
{
    profile.macroMode = profile.macroMode == 0 ? 1 : 0;
}

bool EnsurePrimaryClick(Profile& profile)
{
    // Covers what AssignButtonFunction cannot: a loaded profile that had no primary click to begin
    // with. Whatever button 1 did is then overwritten.
    for (int n = 1; n <= BUTTON_COUNT; ++n)
        if (profile.buttonFunctions[n] == FUNC_PRIMARY_CLICK)
            return false;
    profile.buttonFunctions[1] = FUNC_PRIMARY_CLICK;
    return true;
}

int CheckedDpiLevel(int level)
{
    // The profile itself is not corrected: a loaded level of 9 is looked up as 0 but still saved
    // as 9.
    return IsLevel(level) ? level : 0;
}

int CheckedDpiLevel(const Profile& profile)
{
    return CheckedDpiLevel(profile.dpiLevel);
}

int ButtonFunction(const Profile& profile, int button)
{
    // Button 0 is refused although the array has that slot, because no button is stored there.
    return (button >= 1 && button <= BUTTON_COUNT) ? profile.buttonFunctions[static_cast<size_t>(button)] : 0;
}

const FunctionInfo& ButtonFunctionInfo(const Profile& profile, int button)
{
    if (button < 1 || button > BUTTON_COUNT)
        return FunctionInfoOf(-1);
    return FunctionInfoOf(profile.buttonFunctions[static_cast<size_t>(button)]);
}

uint8_t ReadoutStepOfCurrentLevel(const Profile& profile)
{
    // Only the index is checked. The step may be above 4 if the file held such a value, so check
    // it before indexing a table of steps.
    return profile.readoutSteps[static_cast<size_t>(CheckedDpiLevel(profile))];
}
