// The rules of profiles that follow the program in front: matching, and
// their section of config.ini, which leaves every profile loading as before.
#include "test_files.h"

#include "core/profile/ini_file.h"
#include "core/profile/profile.h"
#include "core/profile/program_rules.h"
#include "support/test_ports.h"

namespace {

// Each row runs one rule against one program. A rule has to equal a whole class, instance, file
// name or comm, so a full folder path and a shortened name both fail.
TEST(ProgramRules, MatchByClassExecutableOrComm)
{
    const ActiveProgram firefox{"Navigator", "firefox", "/usr/lib/firefox-esr/firefox-esr", "firefox-esr", "t"};
    // Both window class fields are empty here, so only the path and the comm can match. The comm
    // is the file name cut to the 15 bytes Linux keeps: "SuperLongGameName-Linux" becomes
    // "SuperLongGameNa". A rule sharing those 15 bytes matches through it, while the 13 bytes of
    // "SuperLongGame" do not.
    const ActiveProgram game{"", "", "/opt/games/SuperLongGameName-Linux (deleted)", "SuperLongGameNa", ""};
    const ActiveProgram nothing{};
    struct Case {
        const char* rule;
        // A reference, so the programs above must outlive the table.
        const ActiveProgram& program;
        bool matches;
    } cases[] = {
        {"firefox", firefox, true},        // WM_CLASS class
        {"NAVIGATOR", firefox, true},      // WM_CLASS instance, case aside
        {"firefox-esr", firefox, true},    // the executable's file name
        {" firefox-esr ", firefox, true},  // blanks around a typed name
        {"firefox-es", firefox, false},    // no prefix matching
        {"/usr/lib/firefox-esr", firefox, false},
        {"SuperLongGameName-Linux", game, true},  // the executable, "(deleted)" dropped
        {"superlonggamename-other", game, true},  // the comm holds only 15 bytes
        {"SuperLongGame", game, false},
        {"", firefox, false},
        {"x", nothing, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RuleMatches(c.rule, c.program), c.matches) << c.rule;
}

TEST(ProgramRules, FirstMatchingRuleThenTheOthersProfile)
{
    ProgramRules rules;
    rules.enabled = true;
    // The second and third rules differ only in case and both match Firefox. The earlier one wins,
    // so the answer is 2 and not 4.
    rules.rules = {{"steam", 3}, {"firefox", 2}, {"Firefox", 4}};
    const ActiveProgram firefox{"Navigator", "firefox", "/usr/bin/firefox", "firefox", ""};
    const ActiveProgram other{"xterm", "XTerm", "/usr/bin/xterm", "xterm", ""};
    EXPECT_EQ(ProfileForProgram(rules, firefox), 2);
    EXPECT_EQ(ProfileForProgram(rules, other), 0) << "left as it is";
    rules.otherProfile = 5;
    EXPECT_EQ(ProfileForProgram(rules, other), 5);
    // The switch overrides both the matching rule and otherProfile: 0 comes back although 2 and 5
    // are still set.
    rules.enabled = false;
    EXPECT_EQ(ProfileForProgram(rules, firefox), 0);
}

class ProgramRulesFileTest : public TempFolderTest { };

// Three stages work on one path, each writing over the file the stage before it left.
TEST_F(ProgramRulesFileTest, SectionRoundTripsAndDropsWhatIsDamaged)
{
    const std::string path = PathOf("config.ini");
    EXPECT_FALSE(LoadProgramRules(RealFileSystem(), path).enabled) << "no file: off, no rules";

    ProgramRules rules;
    rules.enabled = true;
    rules.otherProfile = 1;
    // The second name holds the characters that separate keys from values and start comments in
    // INI files, so it comes back whole only if the reader takes them as part of the value.
    rules.rules = {{"steam", 3}, {"name with = and ; in it", 5}};
    ASSERT_TRUE(SaveProgramRules(RealFileSystem(), path, rules, nullptr));
    ProgramRules back = LoadProgramRules(RealFileSystem(), path);
    EXPECT_TRUE(back.enabled);
    EXPECT_EQ(back.otherProfile, 1);
    ASSERT_EQ(back.rules.size(), 2u);
    EXPECT_EQ(back.rules[1].program, "name with = and ; in it");
    EXPECT_EQ(back.rules[1].profile, 5);

    // Fewer rules leave no keys of the old ones behind.
    rules.rules.pop_back();
    ASSERT_TRUE(SaveProgramRules(RealFileSystem(), path, rules, nullptr));
    // The fallback "none" comes back only when the key is gone. A key left over from the first
    // save would give its old program name.
    EXPECT_EQ(ReadIniString(RealFileSystem(), path, kProgramRulesSection, "Program2", "none"), "none");

    // Each value is damaged in its own way. "yes" does not switch the rules on, and 9 as the other
    // profile becomes 0. Rule 1 goes because of profile 6 and rule 2 because its program is empty,
    // which leaves rule 3. The count of 99999 adds no rules for keys that are not there.
    WriteBytes(path,
        "[KvoProgramProfiles]\r\nEnabled=yes\r\nOther=9\r\nCount=99999\r\nProgram1=a\r\nProfile1=6\r\n"
        "Program2=\r\nProfile2=2\r\nProgram3=b\r\nProfile3=2\r\n");
    back = LoadProgramRules(RealFileSystem(), path);
    EXPECT_FALSE(back.enabled);
    EXPECT_EQ(back.otherProfile, 0);
    ASSERT_EQ(back.rules.size(), 1u);
    EXPECT_EQ(back.rules[0].program, "b");
}

TEST_F(ProgramRulesFileTest, NameReadsTheSameAfterEverySave)
{
    // Names as a hand edit leaves them (quotes of their own, the blanks the
    // INI read rules trim, kept in quotes) and as the first load reads them.
    struct Case {
        const char* value;
        const char* loaded;
    } cases[] = {
        {"''steam''", "'steam'"},
        {"'\"steam\"'", "\"steam\""},
        {"\"steam\v\"", "steam"},
        {"\"\fsteam\f\"", "steam"},
        {"\"a'", "\"a'"},
        {"'", "'"},
        {"it's", "it's"},
        {"\"'x'\"", "'x'"},
        {"''''", "''"},
        {"\" a b \"", "a b"},
    };
    const std::string path = PathOf("config.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        WriteBytes(path, "[KvoProgramProfiles]\r\nCount=1\r\nProgram1=" + std::string(c.value) + "\r\nProfile1=3\r\n");
        ProgramRules rules = LoadProgramRules(RealFileSystem(), path);
        for (int save = 0; save < 3; ++save) {
            ASSERT_EQ(rules.rules.size(), 1u);
            EXPECT_EQ(rules.rules[0].program, c.loaded) << "after save " << save;
            ASSERT_TRUE(SaveProgramRules(RealFileSystem(), path, rules, nullptr));
            rules = LoadProgramRules(RealFileSystem(), path);
        }
    }
}

TEST_F(ProgramRulesFileTest, EveryProfileLoadsAsBeforeWithTheSection)
{
    // A file as the Windows program writes it (UTF-16 with a BOM), and one as
    // a new file here is (UTF-8, CRLF).
    const std::string utf8
        = "[Init]\r\nCurConfig=2\r\n[Config1]\r\nK1=1\r\nK2=2\r\nDPI_LEVEL=1\r\n[Config2]\r\nK1=3\r\n"
          "LED=2\r\n[Config6]\r\nK1=1\r\n";
    std::string utf16 = "\xFF\xFE";
    // Putting a zero byte after each character gives little-endian UTF-16 only because the text is
    // pure ASCII.
    for (const char c : utf8) {
        utf16 += c;
        utf16 += '\0';
    }
    for (const std::string& original : {utf8, utf16}) {
        const std::string path = PathOf("config.ini");
        WriteBytes(path, original);
        // Flattens what a user could see of the profiles into one string, so a single comparison
        // covers them all. Numbers 1 to 7 take in sections that exist, such as Config6, and ones
        // that do not, such as Config3.
        auto snapshot = [&] {
            std::string all;
            for (int number = 1; number <= 7; ++number) {
                // A new object for each number, so no value carries over from the profile loaded
                // before.
                Profile profile;
                LoadProfile(profile, TestPorts(), path, number, 0);
                for (int b = 1; b <= BUTTON_COUNT; ++b)
                    all += std::to_string(profile.buttonFunctions[static_cast<size_t>(b)]) + ",";
                all += std::to_string(profile.dpiLevel) + "," + std::to_string(profile.lighting) + ","
                    + std::to_string(profile.repaired) + ";";
            }
            return all + ReadIniString(RealFileSystem(), path, "Init", "CurConfig");
        };
        const std::string before = snapshot();
        ProgramRules rules;
        rules.enabled = true;
        rules.rules = {{"steam", 3}};
        ASSERT_TRUE(SaveProgramRules(RealFileSystem(), path, rules, nullptr));
        EXPECT_EQ(snapshot(), before);
        // Every byte of the profiles stays; the section comes after them.
        const std::string now = ReadBytes(path);
        EXPECT_EQ(now.substr(0, original.size()), original);
        // For the UTF-16 file this also shows that the section was added in a form the reader
        // decodes along with the rest.
        EXPECT_TRUE(IniFile::Load(RealFileSystem(), path).HasSection(kProgramRulesSection));
    }
}

}  // namespace
