// The real program under a private Xvfb when the mouse is pulled out and
// plugged in again (through the virtual mouse's control socket and through
// the hidraw emulator), and when it starts on a damaged config.ini: the
// window and its unsaved edits stay, the returning mouse gets the profile
// last applied, and no profile reaches the mouse without a primary click.
#include "core/profile/ini_file.h"
#include "e2e_fixture.h"
#include "support/test_ports.h"

namespace {

using namespace e2e;

constexpr int kSaveEntry = 0;
constexpr int kWheelEntryOne = 33;  // wheel mode 1

// A number that follows "key": in the mouse's state line, or -1.
long StateNumber(const std::string& state, const std::string& key)
{
    const std::string quoted = "\"" + key + "\":";
    const size_t at = state.find(quoted);
    return at == std::string::npos ? -1 : std::atol(state.c_str() + at + quoted.size());
}

// The part of a state line that the profile sets (functions to lighting).
std::string ProfileOf(const std::string& state)
{
    return state.substr(0, state.find("\"goodbye\""));
}

class ReplugE2E : public ProgramTest {
protected:
    bool ProgramRunning()
    {
        int status = 0;
        return program > 0 && waitpid(program, &status, WNOHANG) == 0;
    }

    void UnplugAndPlugKeepsTheWindowAndTheEdits(const char* shotName)
    {
        ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Init", "CurConfig", "1"));
        ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Config1", "WHEEL_STATUS", "0"));
        StartProgram();
        const std::string applied = Mouse("state");
        ASSERT_EQ(StateNumber(applied, "wheel"), 0) << applied;

        // An edit that is neither saved nor applied.
        ClickEntry(kWheelEntryOne);
        const long reportsBefore = StateNumber(Mouse("state"), "reports");

        ASSERT_EQ(Mouse("unplug"), "ok");
        std::this_thread::sleep_for(500ms);
        ASSERT_TRUE(ProgramRunning()) << "the program ended when the mouse was pulled out";
        EXPECT_TRUE(MainWindowVisible());
        Screenshot(shotName);

        ASSERT_EQ(Mouse("plug"), "ok");
        // Six button reports, the wheel and the DPI level: the whole profile again.
        EXPECT_TRUE(WaitUntil([&] { return StateNumber(Mouse("state"), "reports") >= reportsBefore + 8; }, 10s))
            << Mouse("state");
        const std::string resent = Mouse("state");
        EXPECT_EQ(StateNumber(resent, "wheel"), 0) << "the unsaved edit reached the mouse: " << resent;
        EXPECT_EQ(ProfileOf(resent), ProfileOf(applied));
        ASSERT_TRUE(ProgramRunning());
        EXPECT_TRUE(MainWindowVisible());

        // The edit is still there: saving writes it.
        EXPECT_EQ(ReadIniString(RealFileSystem(), config, "Config1", "WHEEL_STATUS", "", 16), "0");
        ClickEntry(kSaveEntry);
        EXPECT_TRUE(WaitUntil(
            [&] { return ReadIniString(RealFileSystem(), config, "Config1", "WHEEL_STATUS", "", 16) == "1"; }));

        CloseThroughWindowMenu();
        EXPECT_EQ(WaitForProgramEnd(), 0) << "the program ends through its shutdown";
    }
};

TEST_F(ReplugE2E, VirtualMouseUnpluggedAndPluggedIn)
{
    UnplugAndPlugKeepsTheWindowAndTheEdits("unplugged_virtual_mouse.png");
}

TEST_F(ReplugE2E, EmulatedHidrawMouseUnpluggedAndPluggedIn)
{
    const std::string reason = UseEmulatedMouse();
    if (!reason.empty())
        GTEST_SKIP() << reason;
    UnplugAndPlugKeepsTheWindowAndTheEdits("unplugged_hidraw_mouse.png");
}

TEST_F(ReplugE2E, DamagedConfigStartsWithThePrimaryClickAndIsRepaired)
{
    std::string junk(4096, '\0');
    uint32_t seed = 99;
    for (char& c : junk) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    std::string utf16;
    for (char c : std::string("[Init]\r\nCurConfig=1\r\n[Config1]\r\nK1=1\r\nK2=2\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {{"empty", ""}, {"junk", junk}, {"utf16", utf16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            FILE* f = std::fopen(config.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
            std::fclose(f);
        }
        StartProgram();
        // Factory buttons 1, 2, 3, 5, 4, 6 by device button: the DPI button is the program's.
        const std::string state = Mouse("state");
        EXPECT_NE(state.find("\"functions\":[1,2,3,4,5,31]"), std::string::npos) << state;
        Screenshot(std::string("repaired_config_") + c.name + ".png");
        CloseThroughWindowMenu();
        EXPECT_EQ(WaitForProgramEnd(), 0);
        EXPECT_EQ(ReadIniString(RealFileSystem(), config, "Init", "CurConfig", "", 16), "1");
        EXPECT_EQ(ReadIniString(RealFileSystem(), config, "Config1", "K1", "", 16), "1");
        EXPECT_EQ(ReadIniString(RealFileSystem(), config, "Config1", "DPI_SET_EN1", "", 16), "1");
        EXPECT_EQ(ReadIniString(RealFileSystem(), config, "Config1", "DPI_SPEED", "", 16), "10");
    }
}

}  // namespace
