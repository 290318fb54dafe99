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

// In the installed layout: creates the user folder (mode 0700 for folders it
// makes) and copies config.ini and Macro.dat from the shipped folder where
// the user has none yet; a file the user has is never touched. Empty on
// success, else what failed, each part after a "; " (the program then reports it and
// goes on with what it finds); *uncopied (when given) then names each file
// of the user's folder that is missing for it. Nothing to do in the portable
// layout.
std::string PrepareUserFolder(const FileLocations& where, std::vector<UncopiedFile>* uncopied = nullptr);

// The autostart entry at path: whether it is there, and writing (atomically,
// making the autostart folder when needed) or removing it. Empty on success,
// else what failed; removing an entry that is not there succeeds.
bool AutostartEntryPresent(const std::string& path);
std::string WriteAutostartEntry(const std::string& path, const std::string& text);
std::string RemoveAutostartEntry(const std::string& path);
