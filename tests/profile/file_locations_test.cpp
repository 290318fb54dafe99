// Where the program keeps its files, for the ways it is started: from the
// build folder or an unpacked copy (portable), installed under a prefix, with
// and without the XDG variables, with a skin of the user's own.
#include "core/profile/file_locations.h"
#include "core/profile/language.h"

#include <gtest/gtest.h>

namespace {

// A config file beside the executable is not enough for portable mode if the folder is read-only,
// and a writable folder is not enough without that file. In both cases the user's files go under
// the config folder.
TEST(FileLocations, PortableOrInstalled)
{
    struct Case {
        const char* what;
        // Filled by position, so the rows depend on the field order of LocationFacts; swapping two
        // of its bools would still compile but change what the rows mean.
        LocationFacts facts;
        bool portable;
        const char* userFolder;
        const char* skinDir;
        // Stays with the installation even when skinDir moves to the user's data folder, as the
        // XDG row shows.
        const char* shippedFolder;
    } cases[] = {
        {"build folder", {"/src/build/bin", true, true, true, "", "", "/home/u", false, ""}, true, "/src/build/bin",
            "/src/build/bin/skins", "/src/build/bin"},
        {"unpacked copy the user cannot write", {"/opt/kvo", true, false, true, "", "", "/home/u", false, ""}, false,
            "/home/u/.config/kvo-tarvo", "/opt/kvo/skins", "/opt/kvo"},
        {"installed", {"/usr/bin", false, false, false, "", "", "/home/u", false, ""}, false,
            "/home/u/.config/kvo-tarvo", "/usr/share/kvo-tarvo/skins", "/usr/share/kvo-tarvo"},
        {"installed in a writable prefix", {"/home/u/pfx/bin/", false, true, false, "", "", "/home/u/", false, ""},
            false, "/home/u/.config/kvo-tarvo", "/home/u/pfx/share/kvo-tarvo/skins", "/home/u/pfx/share/kvo-tarvo"},
        {"XDG variables", {"/usr/bin", false, false, false, "/cfg/", "/data", "/home/u", true, ""}, false,
            "/cfg/kvo-tarvo", "/data/kvo-tarvo/skins", "/usr/share/kvo-tarvo"},
        {"relative XDG variables are ignored", {"/usr/bin", false, false, false, "cfg", "data", "/home/u", true, ""},
            false, "/home/u/.config/kvo-tarvo", "/home/u/.local/share/kvo-tarvo/skins", "/usr/share/kvo-tarvo"},
        {"portable ignores the user's skin", {"/opt/kvo", true, true, true, "", "", "/home/u", true, ""}, true,
            "/opt/kvo", "/opt/kvo/skins", "/opt/kvo"},
    };
    for (const Case& c : cases) {
        // Folders are compared as exact text, so the rows that end in a slash also check that
        // "/cfg/" gives "/cfg/kvo-tarvo" without a double slash.
        const FileLocations where = ChooseFileLocations(c.facts);
        EXPECT_EQ(where.portable, c.portable) << c.what;
        EXPECT_EQ(where.userFolder, c.userFolder) << c.what;
        EXPECT_EQ(where.skinDir, c.skinDir) << c.what;
        EXPECT_EQ(where.shippedFolder, c.shippedFolder) << c.what;
    }
}

// Each language has its shipped skin; a skin of the user's own is kept
// whatever the language, and a missing language folder falls back to the
// source language's skin.
TEST(FileLocations, SkinOfTheLanguage)
{
    struct Case {
        const char* what;
        const char* executableFolder;
        bool portable;
        bool userSkin;
        const char* language;
        const char* skinDir;
        // Equals skinDir unless a language folder was added: English gives skins/en with skins as
        // fallback.
        const char* fallbackSkinDir;
    } cases[] = {
        {"installed, Chinese", "/usr/bin", false, false, "zh_CN", "/usr/share/kvo-tarvo/skins",
            "/usr/share/kvo-tarvo/skins"},
        {"installed, language unset", "/usr/bin", false, false, "", "/usr/share/kvo-tarvo/skins",
            "/usr/share/kvo-tarvo/skins"},
        {"installed, English", "/usr/bin", false, false, "en", "/usr/share/kvo-tarvo/skins/en",
            "/usr/share/kvo-tarvo/skins"},
        {"portable, English", "/opt/kvo", true, false, "en", "/opt/kvo/skins/en", "/opt/kvo/skins"},
        {"the user's skin, English", "/usr/bin", false, true, "en", "/home/u/.local/share/kvo-tarvo/skins",
            "/home/u/.local/share/kvo-tarvo/skins"},
    };
    for (const Case& c : cases) {
        // The XDG fields keep their defaults, so the user's skin is expected under .local/share in
        // the home folder.
        LocationFacts facts;
        facts.executableFolder = c.executableFolder;
        // One flag sets all three facts, so these rows are either fully portable or fully
        // installed; mixed cases belong to the test above.
        facts.configBesideExecutable = c.portable;
        facts.executableFolderWritable = c.portable;
        facts.skinsBesideExecutable = c.portable;
        facts.home = "/home/u";
        facts.userSkinPresent = c.userSkin;
        facts.language = c.language;
        const FileLocations where = ChooseFileLocations(facts);
        EXPECT_EQ(where.skinDir, c.skinDir) << c.what;
        EXPECT_EQ(where.fallbackSkinDir, c.fallbackSkinDir) << c.what;
    }
}

// Entries of other languages are passed over, so German followed by Chinese gives zh_CN, and a
// list with no match gives en. Region and encoding do not matter: zh_TW.UTF-8 also gives zh_CN.
// The whole language part must match, which is why "zha" is not taken for Chinese.
TEST(Language, ChosenFromTheLocale)
{
    struct Case {
        std::vector<std::string> uiLanguages;
        const char* language;
    } cases[] = {
        {{"zh-CN", "zh"}, "zh_CN"},
        {{"zh_TW.UTF-8"}, "zh_CN"},
        {{"en-US", "en"}, "en"},
        {{"de-DE", "de"}, "en"},
        {{"de-DE", "de", "zh-CN"}, "zh_CN"},
        {{"zha"}, "en"},
        {{"C"}, "en"},
        {{}, "en"},
    };
    for (const Case& c : cases) {
        // front() must not be called on an empty list, and one row has none.
        const std::string what = c.uiLanguages.empty() ? "(none)" : c.uiLanguages.front();
        EXPECT_EQ(ChooseLanguage(c.uiLanguages), c.language) << what;
    }
    EXPECT_EQ(ShippedLanguageOf("EN_gb"), "en");
    // Reports no match instead of falling back to English, so a caller can go on to the next
    // entry.
    EXPECT_EQ(ShippedLanguageOf("fr"), std::nullopt);
}

}  // namespace
