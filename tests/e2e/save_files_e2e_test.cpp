// The program's own files as a user meets them: temporary files that a kill
// during a save left behind are gone after the next start (and nothing else
// is), a save onto a read-only config.ini shows a message while the file
// stays as it was, and a badly written skin file gives one message, not one
// per value.
#include "e2e_fixture.h"
#include "support/test_ports.h"

#include "core/files.h"
#include "core/profile/ini_file.h"

#include <sys/stat.h>

#include <set>

namespace {

using namespace e2e;

class SaveFilesE2E : public ProgramTest {
protected:
    std::set<std::string> FolderNames() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        return names;
    }
    // The program's message boxes carry the program's name as their title.
    std::vector<std::string> MessageBoxes() { return VisibleWindows("--name", "^岚枢$"); }
};

TEST_F(SaveFilesE2E, StaleTemporaryFilesGoAndAFailedSaveIsShown)
{
    // Left by saves that a kill interrupted, and files of the user's own.
    const char* stale[] = {"config.ini.kvo-tmp-Ab12Cd", "Macro.dat.kvo-tmp-x1Y2z3"};
    const char* own[] = {"config.ini.bak", "Macro.dat.backup", "config.ini.kvo-tmp-Ab12C"};
    for (const char* name : stale)
        ASSERT_TRUE(ReplaceFileAtomically(RealFileSystem(), (dir / name).string(), "[Init]\r\n"));
    for (const char* name : own)
        ASSERT_TRUE(ReplaceFileAtomically(RealFileSystem(), (dir / name).string(), "mine"));

    StartProgram();
    const std::set<std::string> names = FolderNames();
    for (const char* name : stale)
        EXPECT_EQ(names.count(name), 0u) << name << " was left";
    for (const char* name : own)
        EXPECT_EQ(names.count(name), 1u) << name << " was removed";
    EXPECT_TRUE(MessageBoxes().empty()) << "a message at start";

    // An edit (the other wheel mode), then the file turns read-only and the
    // user clicks the save spot.
    const std::string profile = "Config" + ReadIniString(RealFileSystem(), config, "Init", "CurConfig", "", 16);
    const bool wheelOne = ReadIniString(RealFileSystem(), config, profile, "WHEEL_STATUS", "", 16) == "1";
    ClickEntry(wheelOne ? 32 : 33);
    ASSERT_EQ(::chmod(config.c_str(), 0444), 0);
    const auto before = ReadWholeFile(RealFileSystem(), config);
    ASSERT_TRUE(before.has_value());
    ClickEntry(0);

    EXPECT_TRUE(WaitUntil([&] { return MessageBoxes().size() == 1; }, 10s)) << "no message about the failed save";
    Screenshot("save_failed_message.png");
    EXPECT_EQ(ReadWholeFile(RealFileSystem(), config), before);
    EXPECT_EQ(FolderNames(), names) << "the failed save left a file behind";

    // Once the message is closed and the file writable again, the same click saves.
    const std::vector<std::string> boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    Tool({"xdotool", "windowfocus", "--sync", boxes.front()});
    Tool({"xdotool", "key", "--window", boxes.front(), "Return"});
    EXPECT_TRUE(WaitUntil([&] { return MessageBoxes().empty(); }, 10s)) << "the message did not close";
    ASSERT_EQ(::chmod(config.c_str(), 0644), 0);
    ClickEntry(0);
    EXPECT_TRUE(WaitUntil(
        [&] {
            return ReadIniString(RealFileSystem(), config, profile, "WHEEL_STATUS", "", 16) == (wheelOne ? "0" : "1");
        },
        5s));
    EXPECT_TRUE(MessageBoxes().empty());

    CloseThroughWindowMenu();
    EXPECT_EQ(WaitForProgramEnd(), 0);
}

TEST_F(SaveFilesE2E, BadlyWrittenSkinFileGivesOneMessage)
{
    // Every hot spot of the colour page gets a seventh comma: the values still
    // split as before, and each is badly written.
    const std::string colour = (dir / "skins" / "skin_color.ini").string();
    ASSERT_TRUE(UpdateIniFile(RealFileSystem(), colour, [](IniFile& file) {
        for (int i = 0; i < 12; ++i) {
            const std::string key = std::to_string(i);
            file.Set("BUTTONPOS", key, file.Get("BUTTONPOS", key) + ",extra");
        }
    }));

    program = Spawn(ProgramArgs(), env);
    ASSERT_GT(program, 0);
    ASSERT_TRUE(WaitUntil([&] { return MessageBoxes().size() == 1; }, 10s)) << "no message about the skin file";
    Screenshot("skin_values_message.png");
    const std::string box = MessageBoxes().front();
    Tool({"xdotool", "windowfocus", "--sync", box});
    Tool({"xdotool", "key", "--window", box, "Return"});

    // Start-up goes on to the window without a second message.
    bool secondMessage = false;
    const bool shown = WaitUntil(
        [&] {
            secondMessage = secondMessage || (!MessageBoxes().empty() && MessageBoxes().front() != box);
            return MainWindowVisible();
        },
        15s);
    EXPECT_TRUE(shown) << "the main window never showed";
    EXPECT_FALSE(secondMessage) << "one message per value";
    EXPECT_TRUE(MessageBoxes().empty());
    if (shown) {
        window = VisibleWindows("--name", kWindowTitle).front();
        CloseThroughWindowMenu();
        EXPECT_EQ(WaitForProgramEnd(), 0);
    }
}

}  // namespace
