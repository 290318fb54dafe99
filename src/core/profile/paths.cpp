#include "core/profile/paths.h"

#include "core/profile/ini_file.h"
#include "core/profile/profile.h"
#include "core/files.h"

std::string g_strAppDir;
std::string g_strSkinDir;
std::string g_strConfigPath;
std::string g_strMacroFile;

std::string ProgramFolderOf(std::string_view executablePath)
{
    const size_t slash = executablePath.find_last_of('/');
    if (slash == std::string_view::npos)
        return {};
    return std::string(executablePath.substr(0, slash));
}

void DeriveProgramPaths(std::string_view programFolder)
{
    // Every derived path then has exactly one '/' before its file name, also
    // for a program in the root folder.
    while (!programFolder.empty() && programFolder.back() == '/')
        programFolder.remove_suffix(1);
    g_strAppDir = std::string(programFolder);
    g_strSkinDir = g_strAppDir + "/skins";
    g_strConfigPath = g_strAppDir + "/config.ini";
    g_strMacroFile = g_strAppDir + "/Macro.dat";
}

void RemoveStaleSaveFiles(const std::string& folder)
{
    RemoveTemporaryFilesOf(folder, "config.ini");
    RemoveTemporaryFilesOf(folder, "Macro.dat");
}

void LoadStartProfile()
{
    g_strConfigPath = g_strAppDir + "/config.ini";
    // A buffer of 5 characters: at most 4 arrive, so "123456" reads as 1234.
    const std::string text = ReadIniString(g_strConfigPath, "Init", "CurConfig", "", 5);
    g_strCurConfig.Set(text);
    g_strConfigSection.Set("Config" + text);
    // Without a readable number (an empty or damaged file) the program starts
    // on profile 1, the profile the factory file starts on.
    const std::optional<int> number = NumberIn(text);
    g_nCurConfig = number.value_or(1);
    LoadProfile(g_strConfigPath, g_nCurConfig, 0);
    if (!number)
        g_bProfileRepaired = 1;
}
