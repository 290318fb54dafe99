// The machine's side of where the program keeps its files: what is beside the
// executable, the XDG variables, and the user's config folder made ready on
// the first start of an installed program.
#pragma once

#include "core/profile/file_locations.h"

#include <string>
#include <vector>

// Looks at the executable's folder, the environment and the user's data
// folder. HOME falls back to the password database's home folder.
LocationFacts GatherLocationFacts(const std::string& executableFolder);

// A file of the user's folder that could not be made, and why (errno).
struct UncopiedFile {
    std::string path;
    int error = 0;
};

// The first start: in the installed layout creates the user folder (mode
// 0700 for folders it makes) and copies the shipped config.ini where the
// user has none yet; in either layout a missing Macro.dat is made from the
// factory macros of the interface's language (defMacro.dat beside the skin
// in use, else the shipped Macro.dat). A file the user has is never
// touched, so the names of the user's macros stay as they are. Empty on
// success, else what failed, each part after a "; " (the program then
// reports it and goes on with what it finds); *uncopied (when given) then
// names each file of the user's folder that is missing for it.
std::string PrepareUserFolder(const FileLocations& where, std::vector<UncopiedFile>* uncopied = nullptr);

// The autostart entry at path: whether it is there, and writing (atomically,
// making the autostart folder when needed) or removing it. Empty on success,
// else what failed; removing an entry that is not there succeeds.
bool AutostartEntryPresent(const std::string& path);
std::string WriteAutostartEntry(const std::string& path, const std::string& text);
std::string RemoveAutostartEntry(const std::string& path);
