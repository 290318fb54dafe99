#include "adapters/files/user_folders.h"

#include "adapters/files/file_io.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool IsFile(const std::string& path)
{
    struct stat st { };
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& path)
{
    struct stat st { };
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p with mode 0700 for the folders it makes; errno of the failure.
int MakeFolders(const std::string& path)
{
    if (path.empty() || IsFolder(path))
        return 0;
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        if (const int error = MakeFolders(path.substr(0, slash)))
            return error;
    }
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

}  // namespace

LocationFacts GatherLocationFacts(const std::string& executableFolder)
{
    LocationFacts facts;
    facts.executableFolder = executableFolder;
    facts.configBesideExecutable = IsFile(executableFolder + "/config.ini");
    facts.executableFolderWritable = access(executableFolder.c_str(), W_OK) == 0;
    facts.skinsBesideExecutable = IsFolder(executableFolder + "/skins");
    facts.xdgConfigHome = Variable("XDG_CONFIG_HOME");
    facts.xdgDataHome = Variable("XDG_DATA_HOME");
    facts.home = Variable("HOME");
    if (facts.home.empty()) {
        if (const passwd* user = getpwuid(getuid()); user && user->pw_dir)
            facts.home = user->pw_dir;
    }
    facts.userSkinPresent = IsFile(DataHomeOf(facts) + "/kvo-tarvo/skins/skin_main.ini");
    return facts;
}

std::string PrepareUserFolder(const FileLocations& where, std::vector<UncopiedFile>* uncopied)
{
    std::string problems;
    auto fail = [&](const std::string& file, int error, const std::string& text) {
        if (uncopied)
            uncopied->push_back({file, error});
        problems += (problems.empty() ? "" : "; ") + text + ": " + std::strerror(error);
    };
    LinuxFileSystem files;
    // The factory macros of the interface's language lie beside its skin; a
    // skin without them (one of the user's own) leaves the shipped set.
    const std::string languageMacros = where.skinDir + "/defMacro.dat";
    const std::string factoryMacros
        = files.StateOf(languageMacros) == PathState::Present ? languageMacros : where.shippedFolder + "/Macro.dat";
    const std::pair<const char*, std::string> firstFiles[]
        = {{"/config.ini", where.shippedFolder + "/config.ini"}, {"/Macro.dat", factoryMacros}};
    if (!where.portable) {
        if (const int error = MakeFolders(where.userFolder)) {
            for (const auto& [name, source] : firstFiles)
                fail(where.userFolder + name, error, "cannot create " + where.userFolder);
            return problems;
        }
    }
    // Each file on its own: one that cannot be copied does not keep the
    // other from its place.
    for (const auto& [name, source] : firstFiles) {
        const std::string target = where.userFolder + name;
        if (target == source || files.StateOf(target) != PathState::Missing)
            continue;
        int error = 0;
        const auto bytes = files.ReadWholeFile(source, 16u << 20, &error);
        if (!bytes)
            fail(target, error, "cannot read " + source);
        else if (!files.ReplaceFileAtomically(target, *bytes, &error))
            fail(target, error, "cannot write " + target);
    }
    return problems;
}

bool AutostartEntryPresent(const std::string& path)
{
    return IsFile(path);
}

std::string WriteAutostartEntry(const std::string& path, const std::string& text)
{
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        const std::string folder = path.substr(0, slash);
        if (const int error = MakeFolders(folder))
            return "cannot create " + folder + ": " + std::strerror(error);
    }
    LinuxFileSystem files;
    int error = 0;
    if (!files.ReplaceFileAtomically(path, text, &error))
        return "cannot write " + path + ": " + std::strerror(error);
    return {};
}

std::string RemoveAutostartEntry(const std::string& path)
{
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
        return "cannot remove " + path + ": " + std::strerror(errno);
    return {};
}
