#include "core/profile/paths.h"

#include "core/files.h"
#include "core/ports.h"
#include "core/profile/ini_file.h"
#include "core/profile/profile.h"

std::string ProgramFolderOf(std::string_view executablePath)
{
    const size_t slash = executablePath.find_last_of('/');
    if (slash == std::string_view::npos)
        return {};
    return std::string(executablePath.substr(0, slash));
}

ProgramPaths DeriveProgramPaths(std::string_view programFolder)
{
    // Every derived path then has exactly one '/' before its file name, also
    // for a program in the root folder.
    while (!programFolder.empty() && programFolder.back() == '/')
        programFolder.remove_suffix(1);
    ProgramPaths paths;
    paths.appDir = std::string(programFolder);
    paths.skinDir = paths.appDir + "/skins";
    paths.configPath = paths.appDir + "/config.ini";
    paths.macroFile = paths.appDir + "/Macro.dat";
    return paths;
}

void RemoveStaleSaveFiles(FileSystem& files, const std::string& folder)
{
    RemoveTemporaryFilesOf(files, folder, "config.ini");
    RemoveTemporaryFilesOf(files, folder, "Macro.dat");
}

void LoadStartProfile(Profile& profile, const Ports& ports, const ProgramPaths& paths)
{
    // A buffer of 5 characters: at most 4 arrive, so "123456" reads as 1234.
    const std::string text = ReadIniString(*ports.files, paths.configPath, "Init", "CurConfig", "", 5);
    profile.numberText = text;
    profile.section = "Config" + text;
    // Without a readable number (an empty or damaged file) the program starts
    // on profile 1, the profile the factory file starts on.
    const std::optional<int> number = NumberIn(text);
    profile.number = number.value_or(1);
    LoadProfile(profile, ports, paths.configPath, profile.number, 0);
    if (!number)
        profile.repaired = true;
}
