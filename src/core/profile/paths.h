// The program folder and the data files beside it. Paths are UTF-8 with '/'
// separators. They are set once at start-up, before the mouse is opened and
// so before any worker thread can read them, and never change afterwards.
#pragma once

#include <string>
#include <string_view>

extern std::string g_strAppDir;      // program folder, no trailing '/'
extern std::string g_strSkinDir;     // g_strAppDir + "/skins"
extern std::string g_strConfigPath;  // g_strAppDir + "/config.ini"
extern std::string g_strMacroFile;   // g_strAppDir + "/Macro.dat"

// The folder of a program file: the text before the last '/'; a file in the
// root folder (or a name without a folder) gives "".
std::string ProgramFolderOf(std::string_view executablePath);

// Sets the four paths from the program folder (a trailing '/' is dropped).
void DeriveProgramPaths(std::string_view programFolder);

// Removes the temporary files that saves of config.ini and Macro.dat left in
// folder when the program was killed between writing and renaming them:
// regular files of this user named exactly "config.ini.kvo-tmp-" or
// "Macro.dat.kvo-tmp-" followed by the six letters or digits of a temporary
// name. Call it at
// start-up, before anything saves (a second instance never gets this far).
void RemoveStaleSaveFiles(const std::string& folder);

// Reads "CurConfig" of section "Init" (at most 4 characters) into
// g_strCurConfig, its number into g_nCurConfig, and loads that profile.
void LoadStartProfile();
