// The program folder and the data files beside it.
#pragma once

#include <string>
#include <string_view>

class FileSystem;
struct Ports;

struct Profile;

// Paths are UTF-8 with '/' separators. They are set once at start-up, before
// the mouse is opened and so before any worker thread can read them, and
// never change afterwards.
struct ProgramPaths {
    std::string appDir;      // folder of the user's files, no trailing '/'
    std::string skinDir;     // appDir + "/skins", or the skin an installed program found
    std::string configPath;  // appDir + "/config.ini"
    std::string macroFile;   // appDir + "/Macro.dat"
};

// The folder of a program file: the text before the last '/'; a file in the
// root folder (or a name without a folder) gives "".
std::string ProgramFolderOf(std::string_view executablePath);

// The four paths of the program folder (a trailing '/' is dropped).
ProgramPaths DeriveProgramPaths(std::string_view programFolder);

// Removes the temporary files that saves of config.ini and Macro.dat left in
// folder when the program was killed between writing and renaming them:
// regular files of this user named exactly "config.ini.kvo-tmp-" or
// "Macro.dat.kvo-tmp-" followed by the six letters or digits of a temporary
// name. Call it at
// start-up, before anything saves (a second instance never gets this far).
void RemoveStaleSaveFiles(FileSystem& files, const std::string& folder);

// Reads "CurConfig" of section "Init" (at most 4 characters) of the config
// file into profile.numberText, its number into profile.number, and loads
// that profile.
void LoadStartProfile(Profile& profile, const Ports& ports, const ProgramPaths& paths);
