// Where the program keeps its files, for the ways it is started: from the
// build folder or an unpacked copy (portable), installed under a prefix, with
// and without the XDG variables, with a skin of the user's own.
#include "core/profile/file_locations.h"

#include <gtest/gtest.h>

namespace {

TEST(FileLocations, PortableOrInstalled)
{
    struct Case {
        const char* what;
        LocationFacts facts;
        bool portable;
        const char* userFolder;
        const char* skinDir;
        const char* shippedFolder;
    } cases[] = {
        {"build folder", {"/src/build/bin", true, true, true, "", "", "/home/u", false}, true, "/src/build/bin",
            "/src/build/bin/skins", "/src/build/bin"},
        {"unpacked copy the user cannot write", {"/opt/kvo", true, false, true, "", "", "/home/u", false}, false,
            "/home/u/.config/kvo-tarvo", "/opt/kvo/skins", "/opt/kvo"},
        {"installed", {"/usr/bin", false, false, false, "", "", "/home/u", false}, false, "/home/u/.config/kvo-tarvo",
            "/usr/share/kvo-tarvo/skins", "/usr/share/kvo-tarvo"},
        {"installed in a writable prefix", {"/home/u/pfx/bin/", false, true, false, "", "", "/home/u/", false}, false,
            "/home/u/.config/kvo-tarvo", "/home/u/pfx/share/kvo-tarvo/skins", "/home/u/pfx/share/kvo-tarvo"},
        {"XDG variables", {"/usr/bin", false, false, false, "/cfg/", "/data", "/home/u", true}, false, "/cfg/kvo-tarvo",
            "/data/kvo-tarvo/skins", "/usr/share/kvo-tarvo"},
        {"relative XDG variables are ignored", {"/usr/bin", false, false, false, "cfg", "data", "/home/u", true}, false,
            "/home/u/.config/kvo-tarvo", "/home/u/.local/share/kvo-tarvo/skins", "/usr/share/kvo-tarvo"},
        {"portable ignores the user's skin", {"/opt/kvo", true, true, true, "", "", "/home/u", true}, true, "/opt/kvo",
            "/opt/kvo/skins", "/opt/kvo"},
    };
    for (const Case& c : cases) {
        const FileLocations where = ChooseFileLocations(c.facts);
        EXPECT_EQ(where.portable, c.portable) << c.what;
        EXPECT_EQ(where.userFolder, c.userFolder) << c.what;
        EXPECT_EQ(where.skinDir, c.skinDir) << c.what;
        EXPECT_EQ(where.shippedFolder, c.shippedFolder) << c.what;
    }
}

}  // namespace
