// The first start's files: the shipped config.ini into the user's folder of
// an installed program, and a missing Macro.dat made from the factory macros
// of the interface's language, in either layout. A file the user has stays.
#include "adapters/files/user_folders.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

void Write(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
}

TEST(UserFolders, FirstStartMakesTheMissingFilesInTheInterfacesLanguage)
{
    const struct {
        const char* what;
        bool portable;
        bool languageMacros;     // the skin in use has factory macros beside it
        const char* userMacros;  // Macro.dat the user has, or nullptr
        const char* macrosAfter;
    } cases[] = {
        {"installed", false, true, nullptr, "english factory"},
        {"installed, a skin of the user's own", false, false, nullptr, "shipped"},
        {"installed, the user's macros", false, true, "mine", "mine"},
        {"portable without macros", true, true, nullptr, "english factory"},
        {"portable with macros", true, true, "mine", "mine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir("kvo_user_folders_");
        FileLocations where;
        where.portable = c.portable;
        where.shippedFolder = dir.PathOf("share");
        where.skinDir = dir.PathOf("share/skins/en");
        where.userFolder = c.portable ? where.shippedFolder : dir.PathOf("home/.config/kvo-tarvo");
        Write(where.shippedFolder + "/config.ini", "shipped config");
        if (!c.portable)
            Write(where.shippedFolder + "/Macro.dat", "shipped");
        else if (!c.userMacros)
            fs::remove(where.shippedFolder + "/Macro.dat");
        Write(where.skinDir + "/skin_main.ini", "skin");
        if (c.languageMacros)
            Write(where.skinDir + "/defMacro.dat", "english factory");
        if (c.userMacros)
            Write(where.userFolder + "/Macro.dat", c.userMacros);

        EXPECT_EQ(PrepareUserFolder(where), "");
        EXPECT_EQ(Read(where.userFolder + "/Macro.dat"), c.macrosAfter);
        EXPECT_EQ(Read(where.userFolder + "/config.ini"), "shipped config");
        EXPECT_EQ(PrepareUserFolder(where), "") << "a second start";
        EXPECT_EQ(Read(where.userFolder + "/Macro.dat"), c.macrosAfter);
    }
}

}  // namespace
