// The macro table in the real program under a private Xvfb with the virtual
// mouse, as a user works it: a macro added, recorded and given to a button is
// in Macro.dat at once and still played by that button after SIGTERM and a
// restart; deleting a macro that buttons play asks first, and the buttons of
// the macros after it keep playing theirs; adding a name that exists says
// why nothing was added; a Macro.dat that cannot be written is named in a
// message; a recording that runs when the program ends is kept. Driven with xdotool; skips when Xvfb, xdotool or the built
// program is missing.
#include "core/macros/macro.h"
#include "core/profile/ini_file.h"
#include "core/window/skin_files.h"
#include "e2e_fixture.h"
#include "support/test_ports.h"

#include "core/files.h"

#include "record_x_client.h"

#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

using namespace e2e;

namespace {

// X key codes of a US keyboard.
constexpr int kKeycodeC = 54;
constexpr int kKeycodeD = 40;

// Picker geometry of the shipped skin (its "menu" and "submenu" panels).
constexpr int kMenuWidth = 150;
constexpr int kMenuRow = 30;

class MacroTableE2E : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        MakeControlRects(skin);
        macroFile = (dir / "Macro.dat").string();
        // Three macros that each type one letter: a, b and c.
        MacroTable macros;
        for (const char16_t* name : {u"A", u"B", u"C"}) {
            const auto added = macros.Add(name);
            ASSERT_TRUE(added);
            const uint8_t key = static_cast<uint8_t>(name[0]);
            ASSERT_TRUE(macros.InsertEvent(added->index, 0, key, MACRO_ACTION_PRESS));
            ASSERT_TRUE(macros.InsertEvent(added->index, 1, key, MACRO_ACTION_RELEASE));
        }
        ASSERT_TRUE(macros.Save(TestPorts(), macroFile));
        current = "Config" + ReadIniString(RealFileSystem(), config, "Init", "CurConfig", "1", 16);
    }

    std::string Key(const std::string& section, const std::string& key)
    {
        return ReadIniString(RealFileSystem(), config, section, key, "", 16);
    }
    void SetKey(const std::string& section, const std::string& key, const std::string& value)
    {
        ASSERT_TRUE(WriteIniString(RealFileSystem(), config, section, key, value));
    }
    std::vector<std::string> SavedNames()
    {
        MacroTable saved;
        saved.Load(TestPorts(), macroFile);
        std::vector<std::string> names;
        for (int i = 0; i < saved.Count(); ++i)
            names.push_back(saved.NameUtf8(i));
        return names;
    }
    std::string MacroFileBytes() { return ReadWholeFile(RealFileSystem(), macroFile).value_or("(missing)"); }

    // Clicks inside the program's window at (x, y) of the skin.
    void ClickAt(int x, int y)
    {
        Tool({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
        std::this_thread::sleep_for(250ms);
    }
    void Click(const SkinRect& r) { ClickAt(r.x + r.width / 2, r.y + r.height / 2); }
    void ClickScreen(int x, int y)
    {
        Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
        std::this_thread::sleep_for(300ms);
    }

    void TypeMacroName(const std::string& name)
    {
        const EdgeRect& box = skin.macroNameEdit;
        ClickAt((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        Tool({"xdotool", "key", "ctrl+a", "BackSpace"});
        Tool({"xdotool", "type", name});
        std::this_thread::sleep_for(200ms);
    }
    // Selects line `line` of the macro list.
    void ClickMacroLine(int line)
    {
        const EdgeRect& list = skin.macroList;
        ClickAt(list.left + 20, list.top + 8 + 18 * line);
    }

    // The program's message boxes and questions carry its name as their title.
    std::string WaitForBox()
    {
        std::string box;
        WaitUntil(
            [&] {
                const auto found = VisibleWindows("--name", "^岚枢$");
                if (!found.empty())
                    box = found.front();
                return !found.empty();
            },
            5s);
        return box;
    }
    // A key sent before the box has the focus goes elsewhere: it is sent
    // again while the box stays open.
    void Answer(const std::string& box, const std::string& key)
    {
        bool closed = false;
        for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
            Tool({"xdotool", "windowfocus", "--sync", box});
            Tool({"xdotool", "key", key});
            closed = WaitUntil([&] { return VisibleWindows("--name", "^岚枢$").empty(); }, 2s);
        }
        EXPECT_TRUE(closed) << "the box stayed open";
    }

    // Gives button 2 the last of `count` macros through the two picker levels.
    void GiveButtonTwoTheLastMacro(int count)
    {
        const std::string shell = Tool({"xdotool", "getwindowgeometry", "--shell", window});
        const auto field = [&](const std::string& key) {
            const size_t at = shell.find(key);
            return at == std::string::npos ? 0 : std::atoi(shell.c_str() + at + key.size());
        };
        const SkinRect& label = skin.mainRects[kMainButtonFunctionFirst + 1];
        const int left = field("X=") + label.x;
        const int top = field("Y=") + label.y + label.height;
        Click(label);
        ASSERT_FALSE(VisibleWindows("--name", "MainMenuDlg").empty()) << "no picker";
        // Row 9 lists the macros beside the first level, ending with row 9.
        Tool({"xdotool", "mousemove", std::to_string(left + kMenuWidth / 2),
            std::to_string(top + 8 * kMenuRow + kMenuRow / 2)});
        std::this_thread::sleep_for(250ms);
        const int lastRow = top + (9 - count) * kMenuRow + (count - 1) * kMenuRow + kMenuRow / 2;
        Tool({"xdotool", "mousemove", std::to_string(left + kMenuWidth + kMenuWidth / 2), std::to_string(lastRow)});
        std::this_thread::sleep_for(250ms);
        ClickScreen(left + kMenuWidth + kMenuWidth / 2, lastRow);
    }

    // The keys a press of mouse button n plays into other, once the driver
    // runs (a first click may be the run click, and is not counted).
    std::vector<int> KeysOfButton(OtherClient& other, int n)
    {
        other.TakeFocus();
        for (int round = 0; round < 2; ++round) {
            if (round == 1)
                other.Keys(400);  // what the first click played, if anything
            EXPECT_EQ(Mouse("press " + std::to_string(n)), "ok");
            EXPECT_EQ(Mouse("release " + std::to_string(n)), "ok");
        }
        return other.Keys(1000);
    }

    std::string macroFile;
    std::string current;  // section of the profile the program starts with
};

TEST_F(MacroTableE2E, ARecordedMacroIsSavedAtOnceAndItsButtonPlaysItAfterARestart)
{
    StartProgram();
    OtherClient other(xvfb->display);
    ASSERT_TRUE(other.Ok());

    Click(skin.mainRects[kMainTabAdvanced]);  // the advanced page
    TypeMacroName("typed");
    Click(skin.advancedRects[kAdvancedAddMacro]);  // add
    EXPECT_TRUE(WaitUntil([&] { return SavedNames().size() == 4; }, 5s)) << "the new macro is not in Macro.dat";

    Click(skin.advancedRects[kAdvancedRecord]);  // record
    other.TakeFocus();
    Tool({"xdotool", "keydown", "d", "sleep", "0.1", "keyup", "d"});
    std::this_thread::sleep_for(300ms);
    Click(skin.advancedRects[kAdvancedRecord]);  // stop
    MacroTable saved;
    EXPECT_TRUE(WaitUntil(
        [&] {
            saved.Load(TestPorts(), macroFile);
            return saved.Count() == 4 && saved.Record(3).byEventCount == 2;
        },
        5s))
        << "the recording is not in Macro.dat";
    EXPECT_EQ(saved.NameUtf8(3), "typed");
    EXPECT_EQ(saved.Record(3).aEvent[0].byKey, 0x44);

    Click(skin.mainRects[kMainTabMain]);  // the main page
    GiveButtonTwoTheLastMacro(4);
    Click(skin.mainRects[kMainApply]);  // apply
    EXPECT_TRUE(WaitUntil([&] { return Key(current, "K2") == "44"; }, 5s)) << Key(current, "K2");

    kill(program, SIGTERM);
    EXPECT_EQ(WaitForProgramEnd(), 0);
    EXPECT_EQ(SavedNames(), (std::vector<std::string>{"A", "B", "C", "typed"}));

    StartProgram();
    EXPECT_EQ(KeysOfButton(other, 2), (std::vector<int>{kKeycodeD, -kKeycodeD}));
}

TEST_F(MacroTableE2E, DeletingAMacroAButtonPlaysAsksAndEveryButtonKeepsItsMacro)
{
    // Profile on start: button 2 plays A, button 3 plays C; another profile's
    // button 5 plays C too.
    const std::string other = current == "Config1" ? "Config2" : "Config1";
    SetKey(current, "K2", "41");
    SetKey(current, "K3", "43");
    SetKey(other, "K5", "43");
    StartProgram();
    OtherClient client(xvfb->display);
    ASSERT_TRUE(client.Ok());
    const std::string configBefore = *ReadWholeFile(RealFileSystem(), config);
    const std::string macrosBefore = MacroFileBytes();

    Click(skin.mainRects[kMainTabAdvanced]);          // the advanced page
    ClickMacroLine(0);                                // A
    Click(skin.advancedRects[kAdvancedDeleteMacro]);  // delete
    std::string box = WaitForBox();
    ASSERT_FALSE(box.empty()) << "no question before deleting a macro that button 2 plays";
    Screenshot("delete_macro_question.png");
    Answer(box, "Escape");
    EXPECT_EQ(MacroFileBytes(), macrosBefore) << "cancel changed Macro.dat";
    EXPECT_EQ(*ReadWholeFile(RealFileSystem(), config), configBefore) << "cancel changed config.ini";

    Click(skin.advancedRects[kAdvancedDeleteMacro]);
    box = WaitForBox();
    ASSERT_FALSE(box.empty());
    Answer(box, "alt+d");
    EXPECT_TRUE(WaitUntil([&] { return SavedNames() == std::vector<std::string>{"B", "C"}; }, 5s));
    EXPECT_EQ(Key(current, "K2"), "27");  // no function
    EXPECT_EQ(Key(current, "K3"), "42");
    EXPECT_EQ(Key(other, "K5"), "42");
    EXPECT_EQ(Key("Config6", "K3"), "42");

    // The driver plays C on button 3 at once, and button 2 plays nothing.
    EXPECT_EQ(KeysOfButton(client, 3), (std::vector<int>{kKeycodeC, -kKeycodeC}));
    EXPECT_EQ(KeysOfButton(client, 2), std::vector<int>{});

    // And so after a restart.
    kill(program, SIGTERM);
    EXPECT_EQ(WaitForProgramEnd(), 0);
    StartProgram();
    EXPECT_EQ(KeysOfButton(client, 3), (std::vector<int>{kKeycodeC, -kKeycodeC}));
}

TEST_F(MacroTableE2E, AnExistingNameSaysWhyAndAMacroFileThatCannotBeWrittenIsNamed)
{
    StartProgram();
    Click(skin.mainRects[kMainTabAdvanced]);  // the advanced page
    const std::string before = MacroFileBytes();

    TypeMacroName("A");
    Click(skin.advancedRects[kAdvancedAddMacro]);  // add
    std::string box = WaitForBox();
    ASSERT_FALSE(box.empty()) << "adding a name that exists said nothing";
    Screenshot("macro_name_exists.png");
    Answer(box, "Return");
    EXPECT_EQ(MacroFileBytes(), before);

    ASSERT_EQ(::chmod(macroFile.c_str(), 0444), 0);
    TypeMacroName("new");
    Click(skin.advancedRects[kAdvancedAddMacro]);
    box = WaitForBox();
    ASSERT_FALSE(box.empty()) << "no message about the Macro.dat that cannot be written";
    Screenshot("macro_file_not_saved.png");
    EXPECT_EQ(MacroFileBytes(), before);
    Answer(box, "Return");

    // Writable again, the next change saves the whole table.
    ASSERT_EQ(::chmod(macroFile.c_str(), 0644), 0);
    Click(skin.advancedRects[kAdvancedRepeatMode]);  // repeat mode
    EXPECT_TRUE(WaitUntil([&] { return SavedNames() == std::vector<std::string>{"A", "B", "C", "new"}; }, 5s));

    // A recording that runs when the program is ended is kept.
    Click(skin.advancedRects[kAdvancedRecord]);  // record into "new"
    Tool({"xdotool", "key", "d"});
    std::this_thread::sleep_for(300ms);
    kill(program, SIGTERM);
    EXPECT_EQ(WaitForProgramEnd(), 0);
    MacroTable saved;
    saved.Load(TestPorts(), macroFile);
    ASSERT_EQ(saved.Count(), 4);
    EXPECT_EQ(saved.Record(3).byEventCount, 2);
}

}  // namespace
