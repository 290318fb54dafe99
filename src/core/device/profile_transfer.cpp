/*
 * Export and import go through SaveProfile and LoadProfile with one fixed section number, so an
 * exchange file does not depend on which profile it came from. An import changes only the
 * in-memory profile, after a check that the section exists. The reset uses that same in-memory
 * profile as its work area: each section is filled there and saved, and the current one is read
 * back before it is applied.
 */
#include "core/device/profile_transfer.h"

#include "core/device/apply.h"
#include "core/macros/macro.h"
#include "core/ports.h"
#include "core/profile/ini_file.h"
#include "core/profile/paths.h"
#include "core/profile/profile.h"
#include "core/profile/save_report.h"
#include "core/texts.h"

const char* const kExchangeFileFilter = KVO_TR_NOOP("FileDialog", "配置文件 (*.ini)");

namespace {

// The name of a file without its folder.
std::string FileNameOf(const std::string& path)
{
    // Only '/' separates folders here: "a/b/x.ini" gives "x.ini", and a path without one comes
    // back whole.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

std::string ExportFileNameOf(const Profile& profile, const Texts* texts)
{
    return FillText(Translated(texts, KVO_TR("ProfileTransfer", "配置%1")), {std::to_string(profile.number)}) + ".ini";
}

std::string ExportProfileTo(Profile& profile, const Ports& ports, const std::string& path)
{
    if (!SaveProfile(profile, ports, path, EXCHANGE_PROFILE_NUMBER))
        return {};
    return FillText(Translated(ports.texts, KVO_TR("ProfileTransfer", "配置已导出到 %1")), {FileNameOf(path)});
}

bool HoldsExportedProfile(const Ports& ports, const std::string& path)
{
    return IniFile::Load(*ports.files, path).HasSection("Config" + std::to_string(EXCHANGE_PROFILE_NUMBER));
}

void ImportProfileFrom(Profile& profile, const Ports& ports, const std::string& path)
{
    LoadProfile(profile, ports, path, EXCHANGE_PROFILE_NUMBER, 0);
}

std::string ImportExportedProfile(Profile& profile, const Ports& ports, const std::string& path)
{
    // Any other file would only give the factory values, as if it were one.
    if (!HoldsExportedProfile(ports, path)) {
        // Without a window the refusal is silent; the empty result still tells the caller.
        if (ports.ui)
            ports.ui->MessageBox(FillText(
                Translated(ports.texts, KVO_TR("ProfileTransfer", "%1 中没有导出的配置")), {FileNameOf(path)}));
        return {};
    }
    ImportProfileFrom(profile, ports, path);
    return FillText(
        Translated(ports.texts, KVO_TR("ProfileTransfer", "已从 %1 导入配置（未保存）")), {FileNameOf(path)});
}

ApplyResult ResetToDefaults(const ApplyParts& windowParts)
{
    // One message per file however many writes fail, when the reset is through.
    SaveFailureBatch batch(windowParts.ports.ui);
    // From here on work goes through parts, not windowParts, or a failed write would bypass the
    // batch.
    const Ports ports = Batched(windowParts.ports, batch);
    const ApplyParts parts = WithPorts(windowParts, ports);
    Profile& profile = parts.profile;
    const ProgramPaths& paths = parts.paths;
    // Profile 1 in its factory state; macro mode, pointer speed and the
    // applied lighting stay as they are.
    for (int button = 1; button <= BUTTON_COUNT; ++button)
        profile.buttonFunctions[static_cast<size_t>(button)] = kFactoryButtonFunc[static_cast<size_t>(button - 1)];
    profile.wheel = 0;
    profile.dpiLevel = 0;
    for (int level = 0; level < DPI_LEVEL_COUNT; ++level) {
        // One step feeds the readout, the stored step and the slider entry, so the three agree for
        // each level.
        const int step = kFactoryDpiSteps[static_cast<size_t>(level)];
        const size_t l = static_cast<size_t>(level);
        profile.readoutSteps[l] = static_cast<uint8_t>(step);
        profile.dpiEnabled[l] = true;
        profile.dpiSteps[l] = static_cast<uint8_t>(step);
        profile.dpiSliders[l] = DpiSliderEntry(level, step);
    }
    profile.lighting = 0;
    // Saved before the loop below, which overwrites this same object with the presets.
    SaveProfile(profile, parts.ports, paths.configPath, 1);

    for (int number = 5; number >= 2; --number) {
        LoadProfile(profile, parts.ports, paths.configPath, number, LOAD_PRESET);
        SaveProfile(profile, parts.ports, paths.configPath, number);
    }
    // The object now holds the values of profile 2, so the current profile is read back from its
    // section. This relies on profile.number having kept its value through the loop.
    LoadProfile(profile, parts.ports, paths.configPath, profile.number, 0);

    parts.macros.Load(parts.ports, paths.skinDir + "/defMacro.dat");
    parts.macros.Save(parts.ports, paths.macroFile);

    const ApplyResult result = ApplyProfile(parts);
    // Flushed after ApplyProfile, which also got the batched ports.
    batch.Flush();
    return result;
}
