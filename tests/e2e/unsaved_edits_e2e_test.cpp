// Edits the user made are not lost without a question in the real program:
// choosing another profile (a click or Ctrl+1..5), the window menu's close
// and the tray's exit ask whether to save them, and every answer is given
// with a key. Cancel (取消) goes back to the profile as applied and makes it
// the current one, so a save after it writes that profile's own section.
#include "e2e_fixture.h"

#include "core/profile/ini_file.h"

namespace {

using namespace e2e;

int ProfileEntry(int number)
{
    return kMainProfileFirst + number - 1;
}

class UnsavedEditsE2E : public ProgramTest {
protected:
    std::string Wheel(int number)
    {
        return ReadIniString(RealFileSystem(), config, "Config" + std::to_string(number), "WHEEL_STATUS", "", 16);
    }
    // The values of profile number in the file, as one text.
    std::string Values(int number)
    {
        std::string values;
        for (const char* key : {"K1", "K2", "K3", "K4", "K5", "K6", "DPI_LEVEL", "DPI_SET1", "DPI_SET2", "DPI_SET3",
                 "DPI_SET4", "WHEEL_STATUS", "LED_STATUS"})
            values += ReadIniString(RealFileSystem(), config, "Config" + std::to_string(number), key, "", 16) + ",";
        return values;
    }
    // Clicks the wheel mode that profile number does not hold in the file.
    void EditWheel(int number) { ClickEntry(Wheel(number) == "1" ? kMainWheelOff : kMainWheelOn); }

    // The question about unsaved edits (titled with the program's name), or "".
    std::string Question()
    {
        std::string box;
        WaitUntil(
            [&] {
                const auto found = VisibleWindows("--name", "^岚枢$");
                box = found.empty() ? "" : found.front();
                return !box.empty();
            },
            5s);
        return box;
    }

    // Answers the question with a key; false when none was asked.
    bool Answer(const std::string& key, const char* shot = nullptr)
    {
        const std::string box = Question();
        if (box.empty())
            return false;
        if (shot)
            Screenshot(shot);
        Tool({"xdotool", "windowfocus", "--sync", box});
        Tool({"xdotool", "key", key});
        return WaitUntil([&] { return VisibleWindows("--name", "^岚枢$").empty(); }, 5s);
    }

    // Whether the window still shows edits nobody saved, as --status reports it.
    bool UnsavedEdits()
    {
        const fs::path out = dir / "status.out";
        const pid_t pid = Spawn({(dir / "kvo-tarvo").string(), "--status"}, env, out.string());
        if (pid <= 0 || WaitFor(pid, 20s) != 0)
            return false;
        return Tool({"cat", out.string()}).find("\"unsavedEdits\":true") != std::string::npos;
    }

    bool ProgramRunning()
    {
        int status = 0;
        return program > 0 && waitpid(program, &status, WNOHANG) == 0;
    }
};

TEST_F(UnsavedEditsE2E, ChoosingAProfileClosingAndExitingAskFirst)
{
    ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Init", "CurConfig", "1"));
    const bool tray = Installed("trayer") && StartTrayer();
    StartProgram();
    const std::string wheelOne = Wheel(1);

    // A click on profile 2 over an edit of profile 1: Escape keeps the edit.
    EditWheel(1);
    ClickEntry(ProfileEntry(2));
    ASSERT_TRUE(Answer("Escape", "unsaved_question.png")) << "no question before the edit was thrown away";
    EXPECT_TRUE(UnsavedEdits()) << "cancel threw the edit away";
    EXPECT_EQ(Wheel(1), wheelOne);

    // Ctrl+2: the question again; Alt+D discards the edit and shows profile 2.
    Tool({"xdotool", "windowfocus", "--sync", window});
    Tool({"xdotool", "key", "ctrl+2"});
    ASSERT_TRUE(Answer("alt+d")) << "Ctrl+2 threw the edit away without a question";
    EXPECT_EQ(Wheel(1), wheelOne) << "discard saved the edit";
    EXPECT_FALSE(UnsavedEdits());

    // An edit of profile 2, then profile 3: Return saves it first.
    const std::string wheelTwo = Wheel(2);
    EditWheel(2);
    ClickEntry(ProfileEntry(3));
    ASSERT_TRUE(Answer("Return"));
    EXPECT_TRUE(WaitUntil([&] { return Wheel(2) != wheelTwo; })) << "save did not write the edit";
    EXPECT_FALSE(UnsavedEdits());

    // No edit: the next profile comes without a question.
    ClickEntry(ProfileEntry(4));
    EXPECT_EQ(Question(), "") << "a question without an edit";
    ClickEntry(ProfileEntry(3));

    // The window menu's close over an edit of profile 3: Escape keeps the program.
    const std::string wheelThree = Wheel(3);
    EditWheel(3);
    CloseThroughWindowMenu();
    ASSERT_TRUE(Answer("Escape")) << "the close ended the program over an edit";
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(ProgramRunning());

    if (!tray) {
        std::printf("[  NOTE    ] trayer is missing or showed no panel: the tray's exit is not checked\n");
        CloseThroughWindowMenu();
    } else {
        // Hidden to the tray, the tray menu's exit (key X) asks too.
        ClickEntry(kMainHide);
        ASSERT_TRUE(WaitUntil([&] { return !ProgramTrayIcon().empty(); })) << "no tray icon appeared";
        const auto [x, y] = WindowCentre(ProgramTrayIcon());
        Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "3"});
        std::this_thread::sleep_for(500ms);
        Tool({"xdotool", "key", "x"});
    }
    ASSERT_TRUE(Answer("alt+s")) << "the program ended over an edit without a question";
    EXPECT_EQ(WaitForProgramEnd(), 0);
    EXPECT_NE(Wheel(3), wheelThree) << "the edit was not saved before the end";
}

TEST_F(UnsavedEditsE2E, SaveAfterCancelWritesTheAppliedProfile)
{
    // Two profiles that differ in every value the test looks at.
    ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Init", "CurConfig", "3"));
    ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Config3", "WHEEL_STATUS", "1"));
    ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Config5", "WHEEL_STATUS", "0"));
    ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Config3", "K4", "31"));
    ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Config5", "K4", "5"));
    StartProgram();
    const std::string three = Values(3);
    const std::string five = Values(5);

    // Profile 5 chosen and edited, then cancel (the window is minimised
    // where there is no tray), and a second start brings it back; save.
    ClickEntry(ProfileEntry(5));
    EditWheel(5);
    ClickEntry(kMainCancel);
    std::this_thread::sleep_for(300ms);
    const pid_t second = Spawn({(dir / "kvo-tarvo").string(), "--virtual-mouse"}, env);
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitFor(second, 10s), 0);
    ASSERT_TRUE(WaitUntil([&] { return MainWindowVisible(); })) << "the second start did not show the window";
    window = MainWindows().front();
    ClickEntry(kMainSave);
    std::this_thread::sleep_for(300ms);

    EXPECT_EQ(Values(5), five) << "profile 5 got the applied profile's values";
    EXPECT_EQ(Values(3), three);
}

}  // namespace

namespace {

// A DPI button of the mouse moves the level of the profile the mouse holds,
// also while the window shows another one chosen since.
TEST_F(UnsavedEditsE2E, ADpiButtonKeepsToTheAppliedProfile)
{
    ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Init", "CurConfig", "1"));
    ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Config1", "K6", "17"));  // DPI up
    for (const char* key : {"DPI_SET_EN1", "DPI_SET_EN2", "DPI_SET_EN3", "DPI_SET_EN4"})
        ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Config1", key, "1"));
    ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Config1", "DPI_LEVEL", "0"));
    StartProgram();
    const std::string levelTwo = ReadIniString(RealFileSystem(), config, "Config2", "DPI_LEVEL", "", 16);
    ClickEntry(ProfileEntry(2));
    // The run click, then DPI up.
    for (const char* line : {"press 6", "release 6", "press 6", "release 6"}) {
        ASSERT_EQ(Mouse(line), "ok");
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_TRUE(WaitUntil([&] {
        return ReadIniString(RealFileSystem(), config, "Config1", "DPI_LEVEL", "", 16) == "1";
    })) << "the applied profile's level did not follow the mouse";
    EXPECT_EQ(ReadIniString(RealFileSystem(), config, "Config2", "DPI_LEVEL", "", 16), levelTwo)
        << "the profile on screen took the level of the profile in the mouse";
}

}  // namespace
