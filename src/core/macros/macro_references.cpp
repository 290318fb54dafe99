#include "core/macros/macro_references.h"

#include "core/ports.h"
#include "core/profile/function_codes.h"
#include "core/profile/ini_file.h"
#include "core/profile/paths.h"
#include "core/profile/save_report.h"

#include <algorithm>
#include <optional>
#include <set>

namespace {

constexpr int kUserProfiles = 5;

std::string SectionOf(int profile)
{
    return "Config" + std::to_string(profile);
}

std::string ButtonKey(int button)
{
    return "K" + std::to_string(button);
}

// A button key as a profile load reads it: four characters, a number or none.
std::optional<int> StoredCode(const IniFile& file, int profile, int button)
{
    return NumberIn(file.Get(SectionOf(profile), ButtonKey(button), "", 5));
}

// The button keys of the given profiles' sections that hold a macro code
// get the code they keep after the delete; keys that are missing or hold
// something else stay as they are.
void RewriteButtonKeys(IniFile& file, const std::set<int>& profiles, int deleted)
{
    for (int profile : profiles) {
        for (int button = 1; button <= BUTTON_COUNT; ++button) {
            const std::optional<int> code = StoredCode(file, profile, button);
            if (!code || MacroIndexOfCode(*code) < 0)
                continue;
            const int kept = CodeAfterMacroDelete(*code, deleted);
            if (kept != *code)
                file.Set(SectionOf(profile), ButtonKey(button), std::to_string(kept));
        }
    }
}

}  // namespace

int CodeAfterMacroDelete(int code, int deleted)
{
    const int m = MacroIndexOfCode(code);
    if (m < 0 || m < deleted)
        return code;
    return m == deleted ? FUNC_NO_FUNCTION : code - 1;
}

void KeepButtonsAfterMacroDelete(std::array<int32_t, BUTTON_COUNT + 1>& buttonFunctions, int deleted)
{
    for (int button = 1; button <= BUTTON_COUNT; ++button)
        buttonFunctions[static_cast<size_t>(button)]
            = CodeAfterMacroDelete(buttonFunctions[static_cast<size_t>(button)], deleted);
}

std::vector<ProfileButton> ButtonsPlayingMacro(
    const Ports& ports, const std::string& configPath, const Profile& onScreen, int m)
{
    const IniFile file = IniFile::Load(*ports.files, configPath);
    std::vector<ProfileButton> buttons;
    for (int profile = 1; profile <= kUserProfiles; ++profile) {
        for (int button = 1; button <= BUTTON_COUNT; ++button) {
            const bool stored = StoredCode(file, profile, button) == FUNC_MACRO_FIRST + m;
            const bool shown = profile == onScreen.number && ButtonFunction(onScreen, button) == FUNC_MACRO_FIRST + m;
            if (stored || shown)
                buttons.push_back({profile, button});
        }
    }
    return buttons;
}

bool DeleteMacroKeepingButtons(
    MacroTable& macros, Profile& onScreen, const Ports& windowPorts, const ProgramPaths& paths, int j)
{
    if (j < 0 || j >= macros.Count())
        return false;
    // Both files' failures make one message each, shown when the deletion is through.
    SaveFailureBatch batch(windowPorts.ui);
    const Ports ports = Batched(windowPorts, batch);
    const std::shared_ptr<const MacroSnapshot> before = macros.Published();
    const int current = macros.Current();
    const auto putBack = [&] {
        macros.Restore(*before);
        macros.SetCurrent(current);
    };
    macros.Delete(j);
    if (!macros.Save(ports, paths.macroFile)) {
        putBack();
        return false;
    }
    std::set<int> profiles = {1, 2, 3, 4, 5, PROFILE_APPLIED};
    profiles.insert(onScreen.number);
    int error = 0;
    if (!UpdateIniFile(
            *ports.files, paths.configPath, [&](IniFile& file) { RewriteButtonKeys(file, profiles, j); }, &error)) {
        ReportSaveFailure(ports.ui, {paths.configPath, error});
        // Macro.dat goes back to the table the profiles still point into.
        putBack();
        macros.Save(ports, paths.macroFile);
        return false;
    }
    KeepButtonsAfterMacroDelete(onScreen.buttonFunctions, j);
    return true;
}
