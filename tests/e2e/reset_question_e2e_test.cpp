// The factory reset (恢复默认) overwrites all five profiles and Macro.dat, so
// the real program asks first: cancel leaves both files byte for byte as they
// were and sends nothing to the mouse; continue resets them.
#include "e2e_fixture.h"
#include "support/test_ports.h"

#include "core/profile/ini_file.h"

#include <fstream>
#include <sstream>

namespace {

using namespace e2e;

constexpr int kResetEntry = 16;

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class ResetQuestionE2E : public ProgramTest {
protected:
    // Profile 2 and the macro file away from their factory state, so that a reset shows.
    void EditFilesAwayFromFactory()
    {
        ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Config2", "K3", "9"));
        ASSERT_TRUE(WriteIniString(RealFileSystem(), (dir / "Macro.dat").string(), "Macros", "macroNum", "2"));
    }

    // Clicks the reset entry and waits for the question box (titled with its subject).
    std::string AskForReset()
    {
        ClickEntry(kResetEntry);
        std::string box;
        EXPECT_TRUE(WaitUntil([&] {
            const auto found = VisibleWindows("--name", "^恢复默认$");
            if (!found.empty())
                box = found.front();
            return !found.empty();
        })) << "no question before the reset";
        return box;
    }

    void Answer(const std::string& box, const std::string& key)
    {
        Screenshot("reset_question.png");
        Tool({"xdotool", "windowfocus", "--sync", box});
        Tool({"xdotool", "key", key});
        EXPECT_TRUE(WaitUntil([&] { return VisibleWindows("--name", "^恢复默认$").empty(); }))
            << "the question stayed open";
    }
};

TEST_F(ResetQuestionE2E, CancelChangesNothingAndContinueResets)
{
    EditFilesAwayFromFactory();
    StartProgram();
    const std::string configBefore = Bytes(config);
    const std::string macrosBefore = Bytes(dir / "Macro.dat");
    const std::string mouseBefore = Mouse("state");

    std::string box = AskForReset();
    ASSERT_FALSE(box.empty());
    Answer(box, "Escape");
    EXPECT_EQ(Mouse("state"), mouseBefore) << "cancel sent a profile to the mouse";
    EXPECT_EQ(Bytes(config), configBefore) << "cancel changed config.ini";
    EXPECT_EQ(Bytes(dir / "Macro.dat"), macrosBefore) << "cancel changed Macro.dat";

    box = AskForReset();
    ASSERT_FALSE(box.empty());
    Answer(box, "alt+c");
    EXPECT_TRUE(WaitUntil([&] { return Bytes(dir / "Macro.dat") == Bytes(dir / "skins" / "defMacro.dat"); }, 10s))
        << "continue did not put the factory macros back";
    EXPECT_EQ(ReadIniString(RealFileSystem(), config, "Config2", "K3", "", 16),
        ReadIniString(RealFileSystem(), config, "CfgReset2", "K3", "", 16));
}

}  // namespace
