// Deleting a macro moves the macros after it down one slot: every profile's
// buttons must go on playing the macros they played, in config.ini (which
// the Windows program reads too) and on screen, and the buttons of the
// deleted macro are named before and cleared after.
#include "core/macros/macro_references.h"
#include "support/temp_dir.h"
#include "support/test_ports.h"

#include "core/files.h"
#include "core/profile/function_codes.h"
#include "core/profile/ini_file.h"
#include "core/profile/paths.h"
#include "core/profile/save_report.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>

#include <string>
#include <vector>

namespace {

// A button plays macro slot n through code 41 + n, up to code 52 for slot 11. Deleting a slot
// turns its own code into FUNC_NO_FUNCTION, lowers the higher macro codes by one and keeps the
// lower ones: after deleting slot 1, 43 becomes 42 and 41 stays. Codes just outside the range, 40
// and 53, must not move.
TEST(CodeAfterMacroDelete, LaterMacrosMoveDownTheDeletedOneLosesItsButtonsAndOtherCodesStay)
{
    struct Case {
        int code;
        int deleted;
        int kept;
    } cases[] = {
        {41, 0, FUNC_NO_FUNCTION},
        {42, 0, 41},
        {52, 0, 51},
        {41, 1, 41},
        {42, 1, FUNC_NO_FUNCTION},
        {43, 1, 42},
        {52, 11, FUNC_NO_FUNCTION},
        {51, 11, 51},
        // Not macros.
        {1, 0, 1},
        {27, 0, 27},
        {40, 0, 40},
        {53, 0, 53},
        {-1, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodeAfterMacroDelete(c.code, c.deleted), c.kept) << c.code << " after deleting " << c.deleted;
}

// Starts a test with macros A, B and C in slots 0 to 2, played by codes 41 to 43 and saved in
// Macro.dat, and with profile 2 on screen. There is no config.ini until a test calls WriteConfig.
class MacroReferences : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.Create("kvo-macro-refs-")) << m_temp.Error();
        paths.configPath = m_temp.PathOf("config.ini");
        paths.macroFile = m_temp.PathOf("Macro.dat");
        for (const char16_t* name : {u"A", u"B", u"C"})
            ASSERT_TRUE(macros.Add(name));
        ASSERT_TRUE(macros.Save(ports, paths.macroFile));
        onScreen.number = 2;
        // The index is the button number, so entry 0 belongs to no button.
        onScreen.buttonFunctions = {0, 1, 2, 3, 5, 4, 6};
    }

    void WriteConfig(const std::string& text)
    {
        ASSERT_TRUE(ReplaceFileAtomically(RealFileSystem(), paths.configPath, text));
    }
    std::string File(const std::string& path) const
    {
        // A missing file gives a readable difference in the failed comparison instead of an access
        // to an empty optional.
        return ReadWholeFile(RealFileSystem(), path).value_or("(missing)");
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < macros.Count(); ++i)
            names.push_back(macros.NameUtf8(i));
        return names;
    }

    TempDir m_temp;
    FakeUi ui;
    // Declared after ui, whose address it takes, so the fake outlives it.
    Ports ports = TestPorts({.ui = &ui});
    ProgramPaths paths;
    MacroTable macros;
    Profile onScreen;
};

TEST_F(MacroReferences, TheButtonsPlayingAMacroAreNamedFromTheFileAndFromTheScreen)
{
    WriteConfig("[Config1]\r\nK2=42\r\nK3=41\r\n"
                "[Config2]\r\nK1=1\r\nK6=42\r\n"
                // As a load reads it: the number before the letters.
                "[Config3]\r\nK5=42abc\r\nK4=x42\r\n"
                // Not a user profile: the applied copy and a factory preset.
                "[Config6]\r\nK1=42\r\n[CfgReset4]\r\nK1=42\r\n");
    // Profile 2 on screen: button 4 was given macro B and not saved yet,
    // button 6 was moved off it and not saved yet either.
    onScreen.buttonFunctions[4] = 42;
    // Slot 1 is code 42. For the profile on screen both sources count: button 4 has the code only
    // on screen, button 6 only in the file, and both are named. Button 5 of profile 3 counts
    // because 42abc reads as 42, while x42 reads as 0.
    EXPECT_EQ(ButtonsPlayingMacro(ports, paths.configPath, onScreen, 1),
        (std::vector<ProfileButton>{{1, 2}, {2, 4}, {2, 6}, {3, 5}}));
    EXPECT_EQ(ButtonsPlayingMacro(ports, paths.configPath, onScreen, 2), std::vector<ProfileButton>{});
}

TEST_F(MacroReferences, DeletingRewritesEveryProfilesButtonsAndNothingElse)
{
    // Codes move by range, not by how many macros exist: 50 becomes 49 although the table holds
    // three. Config6 is rewritten here although the list of buttons leaves it out, CfgReset3 keeps
    // its 42, and text that is no number stays as it is.
    WriteConfig("[Init]\r\nCurConfig=2\r\n"
                "[Config1]\r\nK1=1\r\nK2=41\r\nK3=42\r\nK4=43\r\nK5=50\r\nK6=6\r\n"
                "[Config2]\r\nK1=1\r\nK2=43\r\nDPI_LEVEL=1\r\n"
                "[Config5]\r\nK3= 43\r\nK4=garbage\r\n"
                "[Config6]\r\nK2=41\r\nK3=43\r\n"
                "[CfgReset3]\r\nK2=42\r\n");
    onScreen.buttonFunctions[2] = 43;  // as saved
    // This 41 exists only on screen. It becomes 27 there, and Config2 must not gain a K3 line from
    // it.
    onScreen.buttonFunctions[3] = 41;  // an edit not saved yet

    ASSERT_TRUE(DeleteMacroKeepingButtons(macros, onScreen, ports, paths, 0));

    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "C"}));
    MacroTable saved;
    saved.Load(ports, paths.macroFile);
    ASSERT_EQ(saved.Count(), 2);
    EXPECT_EQ(saved.NameUtf8(0), "B");
    EXPECT_EQ(saved.NameUtf8(1), "C");
    EXPECT_EQ(File(paths.configPath),
        "[Init]\r\nCurConfig=2\r\n"
        "[Config1]\r\nK1=1\r\nK2=27\r\nK3=41\r\nK4=42\r\nK5=49\r\nK6=6\r\n"
        "[Config2]\r\nK1=1\r\nK2=42\r\nDPI_LEVEL=1\r\n"
        "[Config5]\r\nK3=42\r\nK4=garbage\r\n"
        "[Config6]\r\nK2=27\r\nK3=42\r\n"
        "[CfgReset3]\r\nK2=42\r\n");
    EXPECT_EQ(onScreen.buttonFunctions, (std::array<int32_t, BUTTON_COUNT + 1>{0, 1, 42, 27, 5, 4, 6}));
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(MacroReferences, AFileThatCannotBeWrittenLeavesTableScreenAndBothFilesAsTheyWere)
{
    const std::string config = "[Config1]\r\nK2=41\r\nK3=42\r\n";
    // Whichever of the two files refuses the write, the other must not keep a half-done deletion,
    // so each takes a turn at being read-only.
    for (const bool macroFileReadOnly : {true, false}) {
        SCOPED_TRACE(macroFileReadOnly ? "Macro.dat read-only" : "config.ini read-only");
        WriteConfig(config);
        const std::string macroFile = File(paths.macroFile);
        const std::string& readOnly = macroFileReadOnly ? paths.macroFile : paths.configPath;
        ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
        onScreen.number = 1;
        onScreen.buttonFunctions[2] = 41;
        macros.SetCurrent(2);
        // The fake keeps its messages across both rounds, so the check below is for growth by one.
        const size_t messages = ui.Messages().size();

        EXPECT_FALSE(DeleteMacroKeepingButtons(macros, onScreen, ports, paths, 0));

        EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
        EXPECT_EQ(macros.Current(), 2);
        EXPECT_EQ(macros.Published()->count, 3);
        EXPECT_EQ(onScreen.buttonFunctions[2], 41);
        EXPECT_EQ(File(paths.configPath), config);
        EXPECT_EQ(File(paths.macroFile), macroFile);
        ASSERT_EQ(ui.Messages().size(), messages + 1);
        ASSERT_FALSE(ui.SaveFailures().empty());
        EXPECT_EQ(ui.SaveFailures().back(), (SaveFailure{readOnly, EACCES})) << ui.Messages().back();
        // Writable again, so that the next round fails because of its own file alone.
        ASSERT_EQ(::chmod(readOnly.c_str(), 0644), 0);
    }
}

}  // namespace
