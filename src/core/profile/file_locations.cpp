#include "core/profile/file_locations.h"

#include "core/profile/language.h"

namespace {

constexpr const char* kFolderName = "/kvo-tarvo";

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string BaseFolder(const std::string& variable, const std::string& home, const char* fallback)
{
    if (!variable.empty() && variable.front() == '/')
        return WithoutTrailingSlashes(variable);
    return WithoutTrailingSlashes(home) + fallback;
}

// The folder above folder: "/usr/bin" gives "/usr", "/bin" gives "".
std::string ParentOf(const std::string& folder)
{
    const size_t slash = folder.find_last_of('/');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

}  // namespace

std::string ConfigHomeOf(const LocationFacts& facts)
{
    return BaseFolder(facts.xdgConfigHome, facts.home, "/.config");
}

std::string DataHomeOf(const LocationFacts& facts)
{
    return BaseFolder(facts.xdgDataHome, facts.home, "/.local/share");
}

FileLocations ChooseFileLocations(const LocationFacts& facts)
{
    FileLocations where;
    const std::string exe = WithoutTrailingSlashes(facts.executableFolder);
    // An unpacked or built program folder carries its skins; an installed
    // executable in <prefix>/bin finds them in <prefix>/share/kvo-tarvo.
    where.shippedFolder = facts.skinsBesideExecutable ? exe : ParentOf(exe) + "/share" + kFolderName;
    where.userSkinDir = DataHomeOf(facts) + kFolderName + "/skins";
    where.portable = facts.configBesideExecutable && facts.executableFolderWritable;
    // A skin of the user's own is used in whatever language it was made.
    const std::string shippedSkins = (where.portable ? exe : where.shippedFolder) + "/skins";
    const bool translated = !facts.language.empty() && facts.language != kSourceLanguage;
    where.fallbackSkinDir = shippedSkins;
    where.skinDir = translated ? shippedSkins + "/" + facts.language : shippedSkins;
    if (where.portable) {
        where.userFolder = exe;
        return where;
    }
    where.userFolder = ConfigHomeOf(facts) + kFolderName;
    if (facts.userSkinPresent)
        where.skinDir = where.fallbackSkinDir = where.userSkinDir;
    return where;
}
