// The function picker in the real program under a private Xvfb with the
// virtual mouse: a user gives button 2 the second macro through the two
// picker levels, applies, and the virtual mouse then holds device function 31
// (the button reports to the host) for device button 2. Driven with xdotool;
// skips when Xvfb, xdotool or the built program is missing.
#include "core/profile/ini_file.h"
#include "core/window/skin_files.h"
#include "e2e_fixture.h"
#include "support/test_ports.h"

#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace e2e;

namespace {

// Picker geometry of the shipped skin (its "menu" and "submenu" panels).
constexpr int kMenuWidth = 150;
constexpr int kMenuRow = 30;

class PickerE2E : public ProgramTest {
protected:
    void StartPickerProgram()
    {
        StartProgram();
        const std::string shell = Tool({"xdotool", "getwindowgeometry", "--shell", window});
        origin = {Field(shell, "X="), Field(shell, "Y=")};
    }

    static int Field(const std::string& text, const std::string& key)
    {
        const size_t at = text.find(key);
        return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + key.size());
    }

    // The device functions of device buttons 1 to 6 in the virtual mouse.
    std::vector<int> DeviceFunctions()
    {
        const std::string state = Mouse("state");
        std::vector<int> functions;
        size_t at = state.find("\"functions\":[");
        if (at == std::string::npos)
            return functions;
        at += 13;
        while (at < state.size() && state[at] != ']') {
            functions.push_back(std::atoi(state.c_str() + at));
            at = state.find_first_of(",]", at);
            if (at != std::string::npos && state[at] == ',')
                ++at;
        }
        return functions;
    }

    void MoveTo(int x, int y)
    {
        Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
        std::this_thread::sleep_for(250ms);
    }
    void ClickAt(int x, int y)
    {
        Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
        std::this_thread::sleep_for(300ms);
    }
    void ClickMainEntry(int entry)
    {
        const SkinRect& r = skin.mainRects[static_cast<size_t>(entry)];
        ClickAt(origin.first + r.x + r.width / 2, origin.second + r.y + r.height / 2);
    }
    bool PickerShown() { return !VisibleWindows("--name", "MainMenuDlg").empty(); }
    void ScreenshotWithPicker(const std::string& name)
    {
        Tool({"import", "-window", "root", "-crop", "1100x800+0+0", (artefacts / name).string()});
    }

    std::pair<int, int> origin;
};

TEST_F(PickerE2E, AssignASecondMacroToButtonTwoAndApply)
{
    StartPickerProgram();
    const int macros = std::atoi(
        ReadIniString(RealFileSystem(), (dir / "Macro.dat").string(), "Macros", "macroNum", "", 16).c_str());
    ASSERT_GE(macros, 2) << "the shipped Macro.dat has at least two macros";

    // Button 2's label; button 1 keeps the primary click, so no warning.
    ClickMainEntry(18);
    ASSERT_TRUE(PickerShown());
    const SkinRect& label = skin.mainRects[kMainButtonFunctionFirst + 1];
    const int left = origin.first + label.x;
    const int top = origin.second + label.y + label.height;

    // Row 9 lists the macros beside the first level, ending with row 9.
    MoveTo(left + kMenuWidth / 2, top + 8 * kMenuRow + kMenuRow / 2);
    const int subTop = top + (9 - macros) * kMenuRow;
    MoveTo(left + kMenuWidth + kMenuWidth / 2, subTop + kMenuRow + kMenuRow / 2);
    ScreenshotWithPicker("picker_macros.png");
    ClickAt(left + kMenuWidth + kMenuWidth / 2, subTop + kMenuRow + kMenuRow / 2);
    EXPECT_FALSE(PickerShown()) << "both levels closed after the choice";

    ClickMainEntry(3);  // apply
    const std::vector<int> functions = DeviceFunctions();
    ASSERT_EQ(functions.size(), 6u) << Mouse("state");
    EXPECT_EQ(functions[1], 31) << "device button 2 reports to the host";
    EXPECT_EQ(ReadIniString(RealFileSystem(), (dir / "config.ini").string(), "Config6", "K2", "", 16), "42");
    ScreenshotWithPicker("picker_applied.png");
}

TEST_F(PickerE2E, WarningBeforeTheLastPrimaryButtonChanges)
{
    StartPickerProgram();
    ASSERT_TRUE(LoadWarningLayout(skin, TestPorts(), (dir / "skins").string()));
    // Button 1 is the only primary click of the shipped profile 1.
    const SkinRect& label = skin.mainRects[kMainButtonFunctionFirst];
    const int left = origin.first + label.x;
    const int top = origin.second + label.y + label.height;
    const auto centre = [&](int k) {
        const SkinRect& r = skin.warningRects[static_cast<size_t>(k)];
        return std::pair<int, int>{left + r.x + r.width / 2, top + r.y + r.height / 2};
    };

    ClickMainEntry(17);
    ScreenshotWithPicker("warning.png");
    auto [mx, my] = centre(2);
    ClickAt(mx, my);  // the message: nothing happens
    auto [cx, cy] = centre(1);
    ClickAt(cx, cy);
    EXPECT_FALSE(PickerShown()) << "cancel opens no picker";

    ClickMainEntry(17);
    auto [ox, oy] = centre(0);
    ClickAt(ox, oy);
    EXPECT_TRUE(PickerShown()) << "continue opens the picker";
    // A click elsewhere on the main page closes it.
    ClickAt(origin.first + 300, origin.second + 280);
    EXPECT_FALSE(PickerShown());
}

}  // namespace
