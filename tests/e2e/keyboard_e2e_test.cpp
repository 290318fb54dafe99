// The real program worked with the keyboard alone under a private Xvfb
// (xdotool key, no pointer): button 2 gets another function through the
// picker, DPI level 2 becomes current with a higher step, the lighting
// changes on the colour page, Ctrl+Enter applies, and the virtual mouse then
// holds all of it.
#include "core/profile/ini_file.h"
#include "core/window/animation.h"
#include "core/window/keyboard.h"
#include "e2e_fixture.h"
#include "support/test_ports.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace e2e;

namespace {

class KeyboardE2E : public ProgramTest {
protected:
    // xdotool key names, sent to the window that has the keyboard.
    void Keys(const std::vector<std::string>& keys)
    {
        std::vector<std::string> args = {"xdotool", "key", "--delay", "40"};
        args.insert(args.end(), keys.begin(), keys.end());
        Tool(args);
    }

    // Tab from the focus the program has now (stop, -1 for none) to the stop
    // that starts at entry first of table on page.
    void TabTo(int page, EntryTable table, int first)
    {
        const std::vector<PageItem> order = FocusOrder(skin, page);
        int target = -1;
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i].table == table && order[i].first == first)
                target = static_cast<int>(i);
        ASSERT_GE(target, 0) << "no stop at " << first;
        const int n = static_cast<int>(order.size());
        const int presses = stop < 0 ? target + 1 : (target - stop + n) % n;
        Keys(std::vector<std::string>(static_cast<size_t>(presses), "Tab"));
        stop = target;
    }

    std::string Focused() { return Tool({"xdotool", "getwindowfocus"}); }
    bool PickerHasTheKeyboard()
    {
        const std::vector<std::string> picker = VisibleWindows("--name", "MainMenuDlg");
        return !picker.empty() && Focused().find(picker.front()) != std::string::npos;
    }

    // The numbers of the array key holds in the mouse's state line.
    std::vector<int> StateList(const std::string& state, const std::string& key)
    {
        std::vector<int> out;
        size_t at = state.find("\"" + key + "\":[");
        if (at == std::string::npos)
            return out;
        at += key.size() + 4;
        while (at < state.size() && state[at] != ']') {
            out.push_back(std::atoi(state.c_str() + at));
            at = state.find_first_of(",]", at);
            if (at != std::string::npos && state[at] == ',')
                ++at;
        }
        return out;
    }
    int StateNumber(const std::string& state, const std::string& key)
    {
        const size_t at = state.find("\"" + key + "\":");
        return at == std::string::npos ? -1 : std::atoi(state.c_str() + at + key.size() + 3);
    }
    std::string Applied(const std::string& key)
    {
        return ReadIniString(RealFileSystem(), config, "Config6", key, "", 16);
    }

    int stop = -1;
};

TEST_F(KeyboardE2E, ConfigureAButtonADpiLevelAndTheLightingAndApplyWithKeysAlone)
{
    StartProgram();
    const std::string before = Mouse("state");
    ASSERT_EQ(StateNumber(before, "level"), 0) << before;
    // Put the pointer away from the window: nothing below may depend on it.
    Tool({"xdotool", "mousemove", "1000", "700"});
    Tool({"xdotool", "windowfocus", "--sync", window});
    ASSERT_TRUE(WaitUntil([&] { return Focused().find(window) != std::string::npos; }, 5s));

    // Button 2's label opens the picker on its current function (row 2);
    // Down and Enter choose row 3, the middle click.
    TabTo(kPageMain, EntryTable::Main, 18);
    Keys({"Return"});
    ASSERT_TRUE(WaitUntil([&] { return PickerHasTheKeyboard(); }, 5s)) << "the picker took the keyboard";
    Screenshot("keyboard_picker.png");
    Keys({"Down", "Return"});
    ASSERT_TRUE(WaitUntil([&] { return VisibleWindows("--name", "MainMenuDlg").empty(); }, 5s));
    ASSERT_TRUE(WaitUntil([&] { return Focused().find(window) != std::string::npos; }, 5s))
        << "the keyboard is back in the main window";

    // Level 2 becomes current, and its slider one step higher (1600 -> 2000).
    TabTo(kPageMain, EntryTable::Main, 41);
    Keys({"Right"});
    TabTo(kPageMain, EntryTable::Main, 50);
    Keys({"Right"});
    Screenshot("keyboard_main.png");

    // Ctrl+Shift+Tab goes round to the colour page; the lighting moves from
    // the slow to the fast cycle.
    Keys({"ctrl+shift+Tab"});
    stop = -1;
    TabTo(kPageColour, EntryTable::Colour, 0);
    Keys({"Right"});
    Screenshot("keyboard_colour.png");

    Keys({"ctrl+Return"});
    ASSERT_TRUE(WaitUntil([&] { return Applied("K2") == "3"; }, 5s)) << "apply wrote the profile";
    EXPECT_EQ(Applied("DPI_LEVEL"), "1");
    EXPECT_EQ(Applied("DPI_SET2"), "3");
    EXPECT_EQ(Applied("LED_STATUS"), "1");

    ASSERT_TRUE(WaitUntil([&] { return StateNumber(Mouse("state"), "level") == 1; }, 5s)) << Mouse("state");
    const std::string after = Mouse("state");
    EXPECT_NE(StateList(after, "functions")[1], StateList(before, "functions")[1]) << after;
    EXPECT_EQ(StateList(after, "steps")[1], 3) << after;
    EXPECT_EQ(StateList(after, "lighting")[1], 1) << after;
}

}  // namespace
