/*
 * Checks how a mouse profile is loaded from an INI file, repaired, edited in memory and saved,
 * along with the table of function codes and the paths derived from the program's folder. The
 * ProfileTest cases work in a temporary folder: they write config bytes, call the loader, and
 * compare the Profile fields, or save and compare the file byte for byte. Most behaviour is laid
 * out in case tables, whose loops put the shared profile into a known state before each case. The
 * catalogue and path tests need no files. The last test runs saves and loads while a second thread
 * queues DPI level changes.
 */
#include "core/profile/profile.h"
#include "support/test_ports.h"

#include "core/device/applied_profile.h"
#include "core/profile/ini_file.h"
#include "core/profile/paths.h"
#include "test_files.h"

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// GoogleTest builds a new fixture for each test, so profile, paths and applied start fresh there.
// Cases inside one test share them, and each loop has to reset what its cases touch.
class ProfileTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        // The base class goes first because the paths below are derived from its m_dir.
        TempFolderTest::SetUp();
        paths = DeriveProgramPaths(m_dir);
    }
    // Takes 0 and 1 so that the case tables stay short. The current level is stored unchecked,
    // which lets a case start from a level such as 9.
    void SetLevels(std::array<int, 4> enabled, int current)
    {
        for (int j = 0; j < 4; ++j)
            profile.dpiEnabled[j] = enabled[j] != 0;
        profile.dpiLevel = current;
    }
    // Buttons count from 1 in the profile and from 0 in the array, so codes[0] goes to button 1.
    // Slot 0 of buttonFunctions is left alone.
    void SetButtons(std::array<int, 6> codes)
    {
        for (int n = 1; n <= 6; ++n)
            profile.buttonFunctions[n] = codes[n - 1];
    }
    // The reverse of SetButtons, with the same shift by one, so a whole assignment can be compared
    // in one check.
    std::array<int, 6> Buttons() const
    {
        std::array<int, 6> out{};
        for (int n = 1; n <= 6; ++n)
            out[n - 1] = profile.buttonFunctions[n];
        return out;
    }

    Profile profile;
    ProgramPaths paths;
    // Separate from profile: a load into profile must leave what is stored here as it was.
    AppliedProfileStore applied;
};

// The body of a section without its header, so a test can put it under the section it needs.
// DPI_LEVEL=2 and DPI_SPEED=9 differ from the factory's 0 and 10, which shows whether a value came
// from the file or from a repair.
const char* const kFullProfile = "K1=1\r\nK2=2\r\nK3=3\r\nK4=5\r\nK5=4\r\nK6=6\r\n"
                                 "DPI_LEVEL=2\r\nWHEEL_STATUS=1\r\nMACRO_MODE2=1\r\n"
                                 "DPI_SET1=0\r\nDPI_SET_EN1=1\r\nDPI_SET2=1\r\nDPI_SET_EN2=0\r\n"
                                 "DPI_SET3=3\r\nDPI_SET_EN3=1\r\nDPI_SET4=4\r\nDPI_SET_EN4=1\r\n"
                                 "LED_STATUS=2\r\nDPI_SPEED=9\r\n";

TEST_F(ProfileTest, LoadEdgeCases)
{
    struct Case {
        const char* name;
        std::string file;
        // Both functions capture the fixture by reference and run later in the loop, so they see
        // the profile after its reset and the file after it was written.
        std::function<void()> run;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"no Init section: profile 1, the profile the factory file starts on",
            "[Config1]\r\n" + std::string(kFullProfile), [&] { LoadStartProfile(profile, TestPorts(), paths); },
            [&] {
                EXPECT_EQ(profile.number, 1);
                EXPECT_EQ(profile.section, "Config1");
                EXPECT_EQ(profile.buttonFunctions[4], 5);
                EXPECT_EQ(profile.dpiLevel, 2);
                EXPECT_EQ(profile.pointerSpeed, 9);
                // The section itself is complete, so the missing CurConfig alone is enough to
                // report a repair.
                EXPECT_EQ(profile.repaired, 1);
            }},
        {"start profile from CurConfig", "[Init]\r\nCurConfig=3\r\n[Config3]\r\n" + std::string(kFullProfile),
            [&] { LoadStartProfile(profile, TestPorts(), paths); },
            [&] {
                EXPECT_EQ(profile.number, 3);
                EXPECT_EQ(profile.numberText, "3");
                EXPECT_EQ(profile.section, "Config3");
                EXPECT_EQ(profile.buttonFunctions[4], 5);
                EXPECT_EQ(profile.dpiLevel, 2);
                EXPECT_EQ(profile.wheel, 1);
                EXPECT_EQ(profile.macroMode, 1);
                EXPECT_EQ(profile.dpiSteps[3], 4);
                // Keys count from 1 and arrays from 0: this is DPI_SET_EN2=0.
                EXPECT_EQ(profile.dpiEnabled[1], 0);
                EXPECT_EQ(profile.dpiSliders[2], 57);  // step 3, 2000 DPI: the middle of its row
                EXPECT_EQ(profile.lighting, 2);
                EXPECT_EQ(profile.pointerSpeed, 9);
            }},
        {"CurConfig of six characters is cut to four", "[Init]\r\nCurConfig=123456\r\n[Config1234]\r\nK1=7\r\n",
            [&] { LoadStartProfile(profile, TestPorts(), paths); },
            [&] {
                // 123456 is cut to 1234, and the cut number also picks the section, here
                // [Config1234].
                EXPECT_EQ(profile.number, 1234);
                EXPECT_EQ(profile.buttonFunctions[1], 7);
            }},
        {"41abc loads 41, six digits load their first four", "[Config1]\r\nK3=41abc\r\nK1=123456\r\nK2= -2x\r\n",
            [&] { LoadProfile(profile, TestPorts(), paths.configPath, 1, 0); },
            [&] {
                // Reading stops at the first character that is not part of the number. K2 shows
                // that a leading space and a minus sign are accepted: " -2x" gives -2.
                EXPECT_EQ(profile.buttonFunctions[3], 41);
                EXPECT_EQ(profile.buttonFunctions[1], 1234);
                EXPECT_EQ(profile.buttonFunctions[2], -2);
            }},
        {"DPI step 300 keeps its low byte", "[Config1]\r\nDPI_SET2=300\r\n",
            [&] { LoadProfile(profile, TestPorts(), paths.configPath, 1, 0); },
            [&] {
                // 300 - 256 = 44. The step is cut to a byte, not limited to the highest valid
                // step, and the readout gets the same cut value.
                EXPECT_EQ(profile.dpiSteps[1], 44);
                EXPECT_EQ(profile.readoutSteps[1], 44);
                EXPECT_EQ(profile.dpiSliders[1], 94);
            }},
        {"enable 7 loads 1", "[Config1]\r\nDPI_SET_EN3=7\r\nDPI_SET_EN4=-1\r\n",
            [&] { LoadProfile(profile, TestPorts(), paths.configPath, 1, 0); },
            [&] {
                // Any value but 0 means enabled, so both 7 and -1 are stored as 1.
                EXPECT_EQ(profile.dpiEnabled[2], 1);
                EXPECT_EQ(profile.dpiEnabled[3], 1);
            }},
        {"Config6 sets the readout steps but not the applied light or actions",
            "[Config6]\r\nDPI_SET1=3\r\nLED_STATUS=1\r\nK1=6\r\n",
            [&] {
                // These values differ from what the file holds, so a load that reached the applied
                // profile would show in the checks.
                applied.Update([](AppliedProfile& copy) {
                    copy.lighting = 3;
                    copy.dpiActions[1] = -1;
                });
                // Set to something other than 6 to prove that loading Config6 changes the section
                // name but not the profile number.
                profile.number = 2;
                LoadProfile(profile, TestPorts(), paths.configPath, 6, 0);
            },
            [&] {
                EXPECT_EQ(profile.readoutSteps[0], 3);
                EXPECT_EQ(profile.lighting, 1);
                EXPECT_EQ(applied.Get()->lighting, 3);
                EXPECT_EQ(applied.Get()->dpiActions[1], -1);
                EXPECT_EQ(profile.number, 2);
                // The section follows the load even though the number does not, so the two can
                // name different profiles.
                EXPECT_EQ(profile.section, "Config6");
            }},
        {"mode 1 reads the factory preset", "[Config2]\r\nK1=9\r\n[CfgReset2]\r\nK1=4\r\n",
            [&] { LoadProfile(profile, TestPorts(), paths.configPath, 2, LOAD_PRESET); },
            [&] {
                // Both sections hold K1, so 4 instead of 9 proves that LOAD_PRESET went to
                // [CfgReset2].
                EXPECT_EQ(profile.buttonFunctions[1], 4);
                EXPECT_EQ(profile.section, "CfgReset2");
            }},
        {"out-of-range values are kept; accessors stay inside the tables",
            "[Config1]\r\nK1=-5\r\nK2=99\r\nDPI_LEVEL=7\r\nDPI_SET1=2\r\n",
            [&] { LoadProfile(profile, TestPorts(), paths.configPath, 1, 0); },
            [&] {
                EXPECT_EQ(profile.buttonFunctions[1], -5);
                EXPECT_EQ(profile.dpiLevel, 7);
                // The stored level stays 7, but code that indexes by level gets 0. The readout
                // below is therefore that of the first level, DPI_SET1=2.
                EXPECT_EQ(CheckedDpiLevel(profile), 0);
                EXPECT_EQ(ReadoutStepOfCurrentLevel(profile), 2);
                EXPECT_EQ(ButtonFunctionInfo(profile, 1).group, FunctionGroup::None);
                EXPECT_EQ(ButtonFunctionInfo(profile, 1).deviceFunction, DEVICE_FUNC_NONE);
                EXPECT_EQ(ButtonFunctionInfo(profile, 2).group, FunctionGroup::None);
                // Buttons run from 1 to 6. Button 0 here and button 7 below lie outside and give
                // no function.
                EXPECT_EQ(ButtonFunctionInfo(profile, 0).group, FunctionGroup::None);
                EXPECT_EQ(ButtonFunction(profile, 7), 0);
            }},
        {"missing file reads the factory profile", "",
            [&] { LoadProfile(profile, TestPorts(), paths.appDir + "/absent.ini", 1, 0); },
            [&] {
                // The config file written for this case is not the one loaded: the path names a
                // file that was never created.
                EXPECT_EQ(profile.buttonFunctions[1], 1);
                EXPECT_EQ(profile.repaired, 1);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset, a field that a load forgot to set could pass with the value of the
        // case before.
        profile = Profile{};
        profile.buttonFunctions[1] = 77;  // a load must overwrite whatever was there
        WriteBytes(paths.configPath, c.file);
        c.run();
        c.check();
    }
}

// Goes from files with nothing readable, through a section with some unreadable values, to a
// complete one. The first kind must give the whole factory profile 1, the second must be filled in
// key by key, and the third must report no repair.
TEST_F(ProfileTest, DamagedFileTakesWhatItLostFromTheFactoryProfile)
{
    // 4 KB of junk bytes, the same on every run.
    std::string junk(4096, '\0');
    uint32_t seed = 12345;
    for (char& c : junk) {
        // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on every
        // platform.
        seed = seed * 1103515245u + 12345u;
        // Takes bits 16 to 23, since the low bits of such a generator repeat after a short period.
        c = static_cast<char>(seed >> 16);
    }
    // A complete file as UTF-16 without a byte-order mark: the INI reader
    // cannot know its encoding, so nothing in it is readable.
    std::string utf16;
    // The sum is a std::string, so the loop ends before the terminating zero byte, which a bare
    // literal would have included.
    for (char c : "[Init]\r\nCurConfig=2\r\n[Config2]\r\n" + std::string(kFullProfile)) {
        utf16 += c;
        utf16 += '\0';
    }
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {{"empty file", ""}, {"junk", junk}, {"UTF-16 without BOM", utf16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        profile = Profile{};
        WriteBytes(paths.configPath, c.file);
        LoadStartProfile(profile, TestPorts(), paths);
        EXPECT_EQ(profile.number, 1);
        EXPECT_EQ(Buttons(), (std::array<int, 6>{1, 2, 3, 5, 4, 6}));
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(profile.dpiSteps[j], kFactoryDpiSteps[j]);
            EXPECT_EQ(profile.dpiEnabled[j], 1);
            // The slider position depends on the level as well as the step: elsewhere in these
            // tests step 3 stands at 57 on the third level and at 52 on the second.
            EXPECT_EQ(profile.dpiSliders[j], DpiSliderEntry(static_cast<int>(j), kFactoryDpiSteps[j]));
        }
        EXPECT_EQ(profile.dpiLevel, 0);
        EXPECT_EQ(profile.pointerSpeed, 10);
        EXPECT_EQ(profile.repaired, 1);
    }

    // Values without a number take the profile's own preset first, then the
    // factory profile 1; readable values stay as they are.
    WriteBytes(paths.configPath,
        "[Config2]\r\nK1=abc\r\nK2=\r\nK3=41abc\r\nDPI_SPEED=-\r\n"
        "[CfgReset2]\r\nK1=31\r\nDPI_SPEED=9\r\n");
    LoadProfile(profile, TestPorts(), paths.configPath, 2, 0);
    // K1=abc has no number and takes 31 from the preset. K2 is empty and the preset lacks it, so
    // the factory's 2 is used. 41abc still reads as 41, and the absent K4 to K6 come from the
    // factory profile.
    EXPECT_EQ(Buttons(), (std::array<int, 6>{31, 2, 41, 5, 4, 6}));
    // A lone minus sign is not a number either, so the speed comes from the preset's 9 and not
    // from the factory's 10.
    EXPECT_EQ(profile.pointerSpeed, 9);
    EXPECT_EQ(profile.repaired, 1);

    // A complete section repairs nothing and clears the notice.
    WriteBytes(paths.configPath, "[Config1]\r\n" + std::string(kFullProfile));
    LoadProfile(profile, TestPorts(), paths.configPath, 1, 0);
    EXPECT_EQ(profile.repaired, 0);
    EXPECT_EQ(profile.dpiLevel, 2);
}

// Saves a profile that was loaded from a partly filled section to three places: the same section,
// a new section in the same file, and a new file. Only the first has existing keys whose order
// must survive.
TEST_F(ProfileTest, SaveWritesEveryKeyInOrderAndKeepsOutOfRangeValues)
{
    // DPI_SET_EN3 stands before K1 on purpose, to show that a save does not reorder keys. Its 7 is
    // loaded as 1 and so written back as 1, while K1=-5 and DPI_LEVEL=9 pass through unchanged.
    WriteBytes(paths.configPath, "[Init]\r\nCurConfig=1\r\n[Config1]\r\nDPI_SET_EN3=7\r\nK1=-5\r\nDPI_LEVEL=9\r\n");
    LoadProfile(profile, TestPorts(), paths.configPath, 1, 0);
    profile.buttonFunctions[2] = 41;
    profile.dpiSteps[0] = 4;
    profile.readoutSteps[0] = 1;  // the readout is not what a save writes
    profile.pointerSpeed = 10;
    EXPECT_TRUE(SaveProfile(profile, TestPorts(), paths.configPath, 1));
    // The second save adds [Config2] after the first section and must leave that one as the first
    // save wrote it.
    EXPECT_TRUE(SaveProfile(profile, TestPorts(), paths.configPath, 2));
    // The keys the section lacked were loaded with their factory values.
    const std::string section
        = "K1=-5\r\nK2=41\r\nK3=3\r\nK4=5\r\nK5=4\r\nK6=6\r\nDPI_LEVEL=9\r\nWHEEL_STATUS=0\r\nMACRO_MODE2=0\r\n"
          "DPI_SET1=4\r\nDPI_SET_EN1=1\r\nDPI_SET2=2\r\nDPI_SET_EN2=1\r\nDPI_SET3=4\r\nDPI_SET_EN3=1\r\n"
          "DPI_SET4=0\r\nDPI_SET_EN4=1\r\nLED_STATUS=0\r\nDPI_SPEED=10\r\n";
    // Keys already in the section keep their places; the others follow in order.
    EXPECT_EQ(ReadBytes(paths.configPath),
        "[Init]\r\nCurConfig=1\r\n[Config1]\r\nDPI_SET_EN3=1\r\nK1=-5\r\nDPI_LEVEL=9\r\n"
        "K2=41\r\nK3=3\r\nK4=5\r\nK5=4\r\nK6=6\r\nWHEEL_STATUS=0\r\nMACRO_MODE2=0\r\n"
        "DPI_SET1=4\r\nDPI_SET_EN1=1\r\nDPI_SET2=2\r\nDPI_SET_EN2=1\r\nDPI_SET3=4\r\n"
        "DPI_SET4=0\r\nDPI_SET_EN4=1\r\nLED_STATUS=0\r\nDPI_SPEED=10\r\n"
        "[Config2]\r\n"
            + section);
    // A save also moves the profile's number text and section to its target, here the last one
    // saved.
    EXPECT_EQ(profile.numberText, "2");
    EXPECT_EQ(profile.section, "Config2");

    // A fresh file gets the keys in save order.
    const std::string fresh = m_dir + "/fresh.ini";
    EXPECT_TRUE(SaveProfile(profile, TestPorts(), fresh, 7));
    EXPECT_EQ(ReadBytes(fresh), "[Config7]\r\n" + section);
}

TEST_F(ProfileTest, SaveDpiLevelWritesOnlyTheLevel)
{
    WriteBytes(paths.configPath, "[Config6]\r\nK1=3\r\nDPI_LEVEL=0\r\n");
    profile.dpiLevel = 2;
    // Differs from K1=3 in the file, so a save that wrote more than the level would show up.
    profile.buttonFunctions[1] = 9;
    EXPECT_TRUE(SaveDpiLevel(profile, TestPorts(), paths.configPath, 6));
    // [Config4] does not exist yet. It is created with the level as its only key, without factory
    // values for the rest.
    EXPECT_TRUE(SaveDpiLevel(profile, TestPorts(), paths.configPath, 4));
    EXPECT_EQ(ReadBytes(paths.configPath), "[Config6]\r\nK1=3\r\nDPI_LEVEL=2\r\n[Config4]\r\nDPI_LEVEL=2\r\n");
    EXPECT_EQ(profile.section, "Config4");
}

// Turning off the current level moves on to the next enabled one. With {1, 0, 1, 0} and level 2
// turned off, level 3 is off, the search wraps to level 0, and that becomes current. If no other
// level is enabled, the toggle is undone, so one level stays on.
TEST_F(ProfileTest, DpiLevelEdits)
{
    struct Case {
        const char* name;
        std::array<int, 4> enabled;
        int current;
        std::function<void()> edit;
        std::array<int, 4> enabledAfter;
        // Changes only when the current level itself is turned off or another enabled level is
        // selected. A stored 9 matches none of the four levels and stays.
        int currentAfter;
    } cases[] = {
        {"toggle off the current level moves on", {1, 0, 1, 0}, 2, [&] { ToggleDpiLevelEnabled(profile, 2); },
            {1, 0, 0, 0}, 0},
        {"toggle off the only level undoes itself", {0, 0, 1, 0}, 2, [&] { ToggleDpiLevelEnabled(profile, 2); },
            {0, 0, 1, 0}, 2},
        {"toggle off another level", {1, 1, 0, 0}, 0, [&] { ToggleDpiLevelEnabled(profile, 1); }, {1, 0, 0, 0}, 0},
        {"toggle on", {1, 0, 0, 0}, 0, [&] { ToggleDpiLevelEnabled(profile, 3); }, {1, 0, 0, 1}, 0},
        {"moving on wraps and skips off levels", {1, 0, 0, 1}, 3, [&] { ToggleDpiLevelEnabled(profile, 3); },
            {1, 0, 0, 0}, 0},
        {"select an enabled level", {1, 1, 0, 0}, 0, [&] { SelectDpiLevel(profile, 1); }, {1, 1, 0, 0}, 1},
        {"select a disabled level does nothing", {1, 0, 0, 0}, 0, [&] { SelectDpiLevel(profile, 2); }, {1, 0, 0, 0}, 0},
        {"levels outside 0 to 3 do nothing", {1, 0, 0, 0}, 0,
            [&] {
                // All four calls run in one case, so the unchanged state at the end covers both
                // functions at both ends of the range.
                SelectDpiLevel(profile, 4);
                SelectDpiLevel(profile, -1);
                ToggleDpiLevelEnabled(profile, 4);
                ToggleDpiLevelEnabled(profile, -1);
            },
            {1, 0, 0, 0}, 0},
        {"toggle with a hand-edited level 9", {1, 1, 0, 0}, 9, [&] { ToggleDpiLevelEnabled(profile, 1); }, {1, 0, 0, 0},
            9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets all four flags and the current level, so no case depends on the one before it.
        SetLevels(c.enabled, c.current);
        c.edit();
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(profile.dpiEnabled[j] ? 1 : 0, c.enabledAfter[j]) << "level " << j;
        EXPECT_EQ(profile.dpiLevel, c.currentAfter);
    }
}

TEST_F(ProfileTest, SetDpiStepChangesTheEditedStepOnly)
{
    // Differs from the step set next, so the check below can tell that an edit leaves the readout
    // alone.
    profile.readoutSteps[1] = 2;
    SetDpiStep(profile, 1, 3);
    EXPECT_EQ(profile.dpiSteps[1], 3);
    EXPECT_EQ(profile.dpiSliders[1], 52);  // step 3, 2000 DPI: the middle of its row
    EXPECT_EQ(profile.readoutSteps[1], 2);
    // A step of 5 and the levels 4 and -1 are ignored entirely: neither the step nor the slider
    // position changes.
    SetDpiStep(profile, 1, 5);
    SetDpiStep(profile, 4, 1);
    SetDpiStep(profile, -1, 1);
    EXPECT_EQ(profile.dpiSteps[1], 3);
    EXPECT_EQ(profile.dpiSliders[1], 52);
}

// Code 1 is the primary click, and an assignment must not take it off the last button that has it.
// In the first case button 3 gives up the only 1, so button 4 takes it over and loses its 5. In
// the second, the only 1 is on button 6, which has no button after it, and the assignment is
// dropped.
TEST_F(ProfileTest, AssignButtonFunctionKeepsAPrimaryClick)
{
    struct Case {
        std::array<int, 6> before;
        // When a second button still holds 1, as in the fourth case, nothing else moves. Buttons 0
        // and 7 do not exist, so the assignment is left unchanged.
        int button, code;
        std::array<int, 6> after;
    } cases[] = {
        {{2, 2, 1, 5, 4, 6}, 3, 2, {2, 2, 2, 1, 4, 6}},
        {{2, 2, 3, 5, 4, 1}, 6, 2, {2, 2, 3, 5, 4, 1}},
        {{1, 2, 3, 5, 4, 6}, 2, 41, {1, 41, 3, 5, 4, 6}},
        {{1, 1, 3, 5, 4, 6}, 1, 31, {31, 1, 3, 5, 4, 6}},
        {{1, 2, 3, 5, 4, 6}, 1, -3, {-3, 1, 3, 5, 4, 6}},
        {{1, 2, 3, 5, 4, 6}, 0, 2, {1, 2, 3, 5, 4, 6}},
        {{1, 2, 3, 5, 4, 6}, 7, 2, {1, 2, 3, 5, 4, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "AssignButtonFunction(profile, " << c.button << ", " << c.code << ")");
        SetButtons(c.before);
        AssignButtonFunction(profile, c.button, c.code);
        EXPECT_EQ(Buttons(), c.after);
    }
}

TEST_F(ProfileTest, PlainStores)
{
    SetWheelStatus(profile, 1);
    SetLedStatus(profile, 3);
    SetDpiSpeed(profile, 8);
    ToggleMacroMode2(profile);
    EXPECT_EQ(profile.wheel, 1);
    EXPECT_EQ(profile.lighting, 3);
    EXPECT_EQ(profile.pointerSpeed, 8);
    EXPECT_EQ(profile.macroMode, 1);
    // Each of these three values is out of range and is ignored, so the values stored above
    // remain. They are not limited to the nearest valid one.
    SetWheelStatus(profile, 2);
    SetLedStatus(profile, 4);
    SetDpiSpeed(profile, 11);
    // The toggle treats any value but 0 as on, so 5 becomes 0 and not 4 or 1.
    profile.macroMode = 5;  // hand-edited
    ToggleMacroMode2(profile);
    EXPECT_EQ(profile.wheel, 1);
    EXPECT_EQ(profile.lighting, 3);
    EXPECT_EQ(profile.pointerSpeed, 8);
    EXPECT_EQ(profile.macroMode, 0);
}

// The mapping as the apply step states it, written independently of the table.
struct Applied {
    int deviceFunction;
    // Set only for codes 6, 17 and 18, with 2, 1 and -1. It is 0 for every other code.
    int dpiAction;
};
Applied AppliedMapping(int f)
{
    // Has to come before the range tests: 19 lies in none of them, but as 12 it gives 12 - 4 = 8.
    if (f == 19)
        f = 12;
    if (f == 6)
        return {31, 2};
    if (f == 17)
        return {31, 1};
    if (f == 18)
        return {31, -1};
    if (f >= 26 && f <= 52)
        return {31, 0};
    if (f >= 0 && f <= 5)
        return {f, 0};
    // Codes 11 to 16 become 7 to 12, and the next range, 21 to 25, carries on with 13 to 17.
    if (f >= 11 && f <= 16)
        return {f - 4, 0};
    if (f >= 21 && f <= 25)
        return {f - 8, 0};
    // Takes the gaps, such as 7 to 10 and 20, as well as negative codes and those above 52.
    return {DEVICE_FUNC_NONE, 0};
}

TEST(FunctionCatalogue, AgreesWithTheApplyMapping)
{
    // Runs far past both ends of the codes in use, because a hand-edited file can put such numbers
    // into a profile and the lookup has to answer for them.
    for (int code = -300; code <= 300; ++code) {
        const FunctionInfo& info = FunctionInfoOf(code);
        const Applied expected = AppliedMapping(code);
        EXPECT_EQ(info.deviceFunction, expected.deviceFunction) << "code " << code;
        EXPECT_EQ(info.dpiAction, expected.dpiAction) << "code " << code;
        const bool programDoesIt = info.group == FunctionGroup::Dpi || info.group == FunctionGroup::Mute
            || info.group == FunctionGroup::Program || info.group == FunctionGroup::Macro
            || info.group == FunctionGroup::Inert;
        // Comparing the two as booleans checks both directions: each of these groups needs the
        // host function, and no other group may have it.
        EXPECT_EQ(programDoesIt, info.deviceFunction == DEVICE_FUNC_HOST) << "code " << code;
    }
    EXPECT_EQ(FunctionInfoOf(FUNC_COLOUR_PICK).group, FunctionGroup::ColourPick);
    EXPECT_EQ(MacroIndexOfCode(41), 0);
    // Macro codes run from 41 to 52, so the last index is 52 - 41 = 11. The codes just outside
    // give -1.
    EXPECT_EQ(MacroIndexOfCode(52), 11);
    EXPECT_EQ(MacroIndexOfCode(40), -1);
    EXPECT_EQ(MacroIndexOfCode(53), -1);
}

TEST(FunctionCatalogue, PickerPlaces)
{
    struct Case {
        // Rows 1 to 6 stand for their own code. In the later rows the sub-row is added to a base:
        // 10 for row 7, 20 for row 8, 40 for row 9 and 30 for row 10. A sub-row past the end of
        // its row, or a row outside the picker, gives 0.
        int row, subRow, code;
    } cases[] = {
        {1, 0, 1},
        {6, 0, 6},
        {7, 0, 0},
        {7, 1, 11},
        {7, 6, 16},
        {7, 7, 17},
        {7, 8, 18},
        {7, 9, 0},
        {8, 1, 21},
        {8, 5, 25},
        {8, 6, 26},
        {8, 7, 0},
        {9, 1, 41},
        {9, 12, 52},
        {9, 13, 0},
        {10, 1, 31},
        {10, 10, 40},
        {10, 11, 0},
        {0, 0, 0},
        {11, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FunctionCodeAt(c.row, c.subRow), c.code) << "row " << c.row << " sub-row " << c.subRow;
    // Row 0 marks a code without a place in the picker. Some of these still have a device
    // function: 19 maps to the same one as 12.
    for (int code : {0, 7, 19, 20, 27, 30, 53})
        EXPECT_EQ(FunctionInfoOf(code).pickerRow, 0) << "code " << code << " is not offered";
}

TEST(ProgramPaths, DerivedFromTheProgramFolder)
{
    // A program directly under the root and a bare name both give an empty folder. Names outside
    // ASCII need no special care, since no byte of a longer UTF-8 character equals a slash.
    struct Case {
        const char* exe;
        const char* folder;
    } cases[] = {
        {"/opt/kvo/bin/kvo-tarvo", "/opt/kvo/bin"},
        {"/kvo-tarvo", ""},
        {"kvo-tarvo", ""},
        {"/home/用户/鼠标/kvo-tarvo", "/home/用户/鼠标"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgramFolderOf(c.exe), c.folder) << c.exe;

    // With an empty folder the slash is still added, so the files are looked up in the root and
    // not in the current directory.
    ProgramPaths paths = DeriveProgramPaths(ProgramFolderOf("/kvo-tarvo"));
    EXPECT_EQ(paths.appDir, "");
    EXPECT_EQ(paths.skinDir, "/skins");
    EXPECT_EQ(paths.configPath, "/config.ini");
    EXPECT_EQ(paths.macroFile, "/Macro.dat");
    // The trailing slash is dropped once here, so no derived path contains a double one.
    paths = DeriveProgramPaths("/opt/kvo/");
    EXPECT_EQ(paths.appDir, "/opt/kvo");
    EXPECT_EQ(paths.skinDir, "/opt/kvo/skins");
    EXPECT_EQ(paths.configPath, "/opt/kvo/config.ini");
    EXPECT_EQ(paths.macroFile, "/opt/kvo/Macro.dat");
}

TEST_F(ProfileTest, FileOperationsWithDpiLevelsHandedOverByAnotherThread)
{
    WriteBytes(paths.configPath, "[Config1]\r\n" + std::string(kFullProfile));
    LoadProfile(profile, TestPorts(), paths.configPath, 1, 0);
    // The window thread saves and loads while the action thread moves the
    // DPI level, as a DPI button would: the level and its save reach the
    // window thread as work it runs between its own file operations.
    std::mutex queueLock;
    std::vector<std::function<void()>> queue;
    auto drain = [&] {
        std::vector<std::function<void()>> work;
        {
            std::lock_guard lock(queueLock);
            // Swapping the queue out lets the work run after the lock is released, so file writes
            // do not hold up the action thread.
            work.swap(queue);
        }
        for (auto& w : work)
            w();
    };
    std::thread action([&] {
        for (int i = 0; i < 20; ++i) {
            std::lock_guard lock(queueLock);
            // The loop counter is copied because it will have moved on by the time the work runs.
            // The rest is captured by reference and outlives the queue's last drain.
            queue.push_back([&, i] {
                profile.dpiLevel = i % 4;
                SaveDpiLevel(profile, TestPorts(), paths.configPath, 1);
            });
        }
    });
    for (int i = 0; i < 20; ++i) {
        // The save comes before the load, so a level set by the previous drain is written and read
        // back, not lost.
        SaveProfile(profile, TestPorts(), paths.configPath, 1);
        LoadProfile(profile, TestPorts(), paths.configPath, 1, 0);
        (void)profile.section;
        drain();
    }
    action.join();
    // Runs what was queued after the loop's last drain. It has to follow the join, as only then
    // can nothing more be added.
    drain();
    IniFile file = IniFile::Load(RealFileSystem(), paths.configPath);
    // These two values were never edited, so they must come through twenty rounds of saving and
    // loading as they were in kFullProfile.
    EXPECT_EQ(file.Get("Config1", "K4"), "5");
    EXPECT_EQ(file.Get("Config1", "DPI_SPEED"), "9");
    const int level = WtoI(file.Get("Config1", "DPI_LEVEL"));
    // The level starts at 2 and the queued work sets i % 4, so a number outside 0 to 3 would mean
    // a damaged value.
    EXPECT_GE(level, 0);
    EXPECT_LE(level, 3);
}

}  // namespace
