// The program's language from the locale alone. Under LANG=en_US.UTF-8 a walk
// through the three pages, the picker's two levels, the warning, the reset
// question, the About box and a file dialog finds no Chinese character in any
// text the program paints or shows, read as a screen reader reads them
// (AT-SPI: the painted entries are named by their labels, the status line by
// its text), the factory macros of a first start included. Screenshots of
// each page are kept, and of the window menu and the tray menu, which Qt
// leaves out of that tree (the shell's tests check the menus' texts). Under
// LANG=zh_CN.UTF-8 the texts are the Chinese ones, the About box and the file
// filters too. In both the picker's groups say what they hold and the event
// list names keys as they are printed on them. The names of the user's own
// macros stay as they were given; a reset gives the factory macros of the
// window's language.
#include "atspi_fixture.h"
#include "core/macros/macro.h"
#include "core/profile/ini_file.h"
#include "core/window/skin_files.h"
#include "support/test_ports.h"

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace e2e;

namespace {

constexpr const char* kEnglishTitle = "KVO Tarvo 6-button macro gaming mouse";

// Picker geometry of the shipped skin (its "menu" and "submenu" panels).
constexpr int kMenuWidth = 150;
constexpr int kMenuRow = 30;

// Whether text holds a CJK character: U+3000 to U+9FFF (punctuation, kana,
// ideographs) or U+FF00 to U+FFEF (full-width forms).
bool HasChinese(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (length == 3 && i + 2 < text.size()) {
            const unsigned code = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6)
                | (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            if ((code >= 0x3000 && code <= 0x9FFF) || (code >= 0xFF00 && code <= 0xFFEF))
                return true;
        }
        i += length;
    }
    return false;
}

class LanguagesE2E : public AtSpiTest {
protected:
    // The tree's lines that hold Chinese, one text.
    std::string ChineseLines()
    {
        std::string found;
        std::stringstream lines(Probe({"tree"}));
        std::string line;
        while (std::getline(lines, line))
            if (HasChinese(line))
                found += line + "\n";
        return found;
    }

    // The tree's line of the page tab that is selected.
    std::string SelectedTab()
    {
        for (const std::string& line : Tree())
            if (line.rfind("page tab|", 0) == 0 && line.find("selected") != std::string::npos)
                return line;
        return {};
    }

    // The tree once it has changed from before (a window or menu opened).
    bool TreeChangesFrom(const std::vector<std::string>& before)
    {
        return WaitUntil([&] { return Tree() != before; }, 10s);
    }

    void Key(const std::string& key)
    {
        Tool({"xdotool", "key", key});
        std::this_thread::sleep_for(200ms);
    }

    void ClickAt(int x, int y)
    {
        Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
        std::this_thread::sleep_for(300ms);
    }

    std::pair<int, int> Origin()
    {
        const std::string shell = Tool({"xdotool", "getwindowgeometry", "--shell", window});
        auto value = [&](const std::string& key) {
            const size_t at = shell.find(key + "=");
            return at == std::string::npos ? 0 : std::atoi(shell.c_str() + at + key.size() + 1);
        };
        return {value("X"), value("Y")};
    }

    void OpenWindowMenu()
    {
        Tool({"xdotool", "windowfocus", "--sync", window});
        Tool({"xdotool", "key", "--window", window, "alt+space"});
    }

    // Goes to a page by its tab and waits until it is the selected one (a
    // program starts on the main page).
    void GoToPage(int tab)
    {
        if (tab == currentTab)
            return;
        const std::string before = SelectedTab();
        ClickEntry(tab);
        ASSERT_TRUE(WaitUntil([&] { return SelectedTab() != before; }, 10s)) << Probe({"tree"});
        currentTab = tab;
    }
    int currentTab = kMainTabMain;

    // The picker's first level under button 2's label; its rows hold groups.
    void OpenPicker()
    {
        const std::vector<std::string> before = Tree();
        ClickEntry(kMainButtonFunctionFirst + 1);
        ASSERT_TRUE(TreeChangesFrom(before)) << "the picker did not open";
    }
};

TEST_F(LanguagesE2E, EnglishLocaleShowsNoChinese)
{
    if (!Installed("trayer"))
        GTEST_SKIP() << "trayer is not installed (bash scripts/setup.sh installs it)";
    UseLocale("en_US.UTF-8", kEnglishTitle);
    ASSERT_TRUE(StartTrayer()) << "trayer did not show its panel";
    // A first start: the program folder holds no macro file yet.
    fs::remove(dir / "Macro.dat");
    StartProgram();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(TreeShows("status bar|")) << Probe({"tree"});
    const auto [ox, oy] = Origin();

    // The question before another profile replaces an edit nobody saved;
    // its answer that throws the edit away leaves the rest as it was.
    {
        const std::string shown = ReadIniString(RealFileSystem(), config, "Init", "CurConfig");
        const bool wheelOn = ReadIniString(RealFileSystem(), config, "Config" + shown, "WHEEL_STATUS") == "1";
        ClickEntry(wheelOn ? kMainWheelOff : kMainWheelOn);
        ClickEntry(kMainProfileFirst + (shown == "1" ? 1 : 0));
        ASSERT_TRUE(TreeShows("push button|Don't save|")) << Probe({"tree"});
        EXPECT_TRUE(TreeShows("push button|Save|")) << Probe({"tree"});
        EXPECT_EQ(ChineseLines(), "") << "unsaved edits question";
        EXPECT_EQ(Probe({"do-last", "push button", "Don't save"}), "done\n");
        ASSERT_TRUE(WaitUntil([&] { return Probe({"tree"}).find("Don't save") == std::string::npos; }, 10s))
            << "the question stayed";
    }

    // The three pages, each with its screenshot.
    struct Page {
        int tab;
        const char* shot;
    } pages[] = {
        {kMainTabAdvanced, "english_advanced.png"},
        {kMainTabColour, "english_colour.png"},
        {kMainTabMain, "english_main.png"},
    };
    for (const Page& page : pages) {
        const std::string before = SelectedTab();
        ClickEntry(page.tab);
        ASSERT_TRUE(WaitUntil([&] { return SelectedTab() != before; }, 10s)) << page.shot << "\n" << Probe({"tree"});
        EXPECT_EQ(ChineseLines(), "") << page.shot;
        if (page.tab == kMainTabAdvanced) {
            EXPECT_TRUE(TreeShows("list item|Rapid left click|")) << "the factory macros of a first start\n"
                                                                  << Probe({"tree"});
            // A click on the first macro shows its events, the left button's
            // by its English name.
            SkinLayout placed = skin;
            MakeControlRects(placed);
            const EdgeRect& list = placed.macroList;
            Tool({"xdotool", "mousemove", "--window", window, std::to_string((list.left + list.right) / 2),
                std::to_string(list.top + 10), "click", "1"});
            EXPECT_TRUE(TreeShows("list item|[↓]Left button|")) << Probe({"tree"});
        }
        Screenshot(page.shot);
    }

    // The picker's first level under button 2's label, then the macros of
    // its last row beside it.
    {
        std::vector<std::string> before = Tree();
        ClickEntry(kMainButtonFunctionFirst + 1);
        ASSERT_TRUE(TreeChangesFrom(before)) << "the picker did not open";
        EXPECT_TRUE(TreeShows("menu item|")) << Probe({"tree"});
        EXPECT_EQ(ChineseLines(), "") << "picker";
        for (const char* group : {"Mouse and DPI", "Keys and media", "Macros", "Shortcuts & apps"})
            EXPECT_TRUE(TreeShows(std::string("menu item|") + group + "|")) << group << "\n" << Probe({"tree"});
        before = Tree();
        const SkinRect& label = skin.mainRects[kMainButtonFunctionFirst + 1];
        Tool({"xdotool", "mousemove", std::to_string(ox + label.x + kMenuWidth / 2),
            std::to_string(oy + label.y + label.height + 8 * kMenuRow + kMenuRow / 2)});
        ASSERT_TRUE(TreeChangesFrom(before)) << "the picker's second level did not open";
        EXPECT_EQ(ChineseLines(), "") << "picker's second level";
        Tool({"import", "-window", "root", "-crop", "1100x800+0+0", (artefacts / "english_picker.png").string()});
        ClickAt(ox + 300, oy + 280);
    }

    // The warning before button 1, the only primary click, changes.
    {
        ASSERT_TRUE(LoadWarningLayout(skin, TestPorts(), (dir / "skins").string()));
        const std::vector<std::string> before = Tree();
        ClickEntry(kMainButtonFunctionFirst);
        ASSERT_TRUE(TreeChangesFrom(before)) << "the warning did not open";
        EXPECT_EQ(ChineseLines(), "") << "warning";
        const SkinRect& label = skin.mainRects[kMainButtonFunctionFirst];
        const SkinRect& cancel = skin.warningRects[1];
        ClickAt(ox + label.x + cancel.x + cancel.width / 2, oy + label.y + label.height + cancel.y + cancel.height / 2);
    }

    // The reset question, a message box of the program's own.
    {
        const std::vector<std::string> before = Tree();
        ClickEntry(kMainReset);
        ASSERT_TRUE(TreeChangesFrom(before)) << "the reset question did not open";
        EXPECT_TRUE(TreeShows("push button|Continue|")) << Probe({"tree"});
        EXPECT_EQ(ChineseLines(), "") << "reset question";
        EscapeDialogs();
        ASSERT_TRUE(WaitUntil([&] { return Tree() == before; }, 10s)) << "the reset question stayed";
    }

    // The window menu (Qt leaves pop-up menus out of the accessibility
    // tree: its screenshot is kept, and its English mnemonic opens the
    // About box).
    {
        OpenWindowMenu();
        ASSERT_TRUE(WaitUntil([&] { return VisibleWindows("--class", "kvo-tarvo").size() >= 2; }, 10s))
            << "the window menu did not open";
        Screenshot("english_window_menu.png");
        Key("a");
        ASSERT_TRUE(WaitUntil([&] { return !VisibleWindows("--name", "About KVO Tarvo").empty(); }, 10s))
            << Probe({"tree"});
        EXPECT_TRUE(TreeShows("label|KVO Tarvo|")) << Probe({"tree"});
        EXPECT_TRUE(TreeShows("label|Version|")) << Probe({"tree"});
        EXPECT_EQ(ChineseLines(), "") << "About box";
        Screenshot("english_about.png");
        EXPECT_EQ(Probe({"do", "push button", "Close"}), "done\n");
        ASSERT_TRUE(WaitUntil([&] { return VisibleWindows("--name", "About KVO Tarvo").empty(); }, 10s));
    }

    // A file dialog: the export of a profile, with its filter.
    {
        const std::vector<std::string> before = Tree();
        ClickEntry(kMainExport);
        ASSERT_TRUE(TreeChangesFrom(before)) << "the file dialog did not open";
        EXPECT_TRUE(WaitUntil([&] { return Probe({"tree"}).find("Profile files (*.ini)") != std::string::npos; }, 10s))
            << Probe({"tree"});
        EXPECT_EQ(ChineseLines(), "") << "file dialog";
        Screenshot("english_file_dialog.png");
        EXPECT_EQ(Probe({"do-last", "push button", "Cancel"}), "done\n");
        ASSERT_TRUE(WaitUntil([&] { return Probe({"tree"}).find("Profile files (*.ini)") == std::string::npos; }, 10s))
            << "the file dialog stayed";
    }

    // The tray menu, once the window is in the tray.
    {
        ClickEntry(kMainHide);
        ASSERT_TRUE(WaitUntil([&] { return !ProgramTrayIcon().empty(); })) << "no tray icon appeared";
        const auto [x, y] = WindowCentre(ProgramTrayIcon());
        Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "3"});
        ASSERT_TRUE(WaitUntil([&] { return VisibleWindows("--class", "kvo-tarvo").size() >= 2; }, 10s))
            << "the tray menu did not open";
        Tool({"import", "-window", "root", "-crop", "1280x400+0+0", (artefacts / "english_tray_menu.png").string()});
        Key("Escape");
    }
}

// The picker's groups and the event list's key names, in each language. The
// advanced page opens on the last macro of the file: the factory set's
// Alt+Tab, or its rapid left click alone.
TEST_F(LanguagesE2E, GroupsAndKeysAreNamedInTheWindowsLanguage)
{
    const std::vector<std::string> english = {"Mouse and DPI", "Keys and media", "Macros", "Shortcuts & apps"};
    const std::vector<std::string> chinese = {"鼠标与DPI", "按键与媒体", "宏", "快捷键与程序"};
    const struct {
        const char* locale;
        const char* title;
        const std::vector<std::string>* groups;
        int macros;  // the first macros of the factory set kept in the file
        std::vector<std::string> lines;
        const char* shot;
    } runs[] = {
        {"en_US.UTF-8", kEnglishTitle, &english, 3, {"[↓]Alt", "[↓]Tab", "[↑]Alt"}, "english_event_list.png"},
        {"en_US.UTF-8", kEnglishTitle, nullptr, 1, {"[↓]Left button", "[↑]Left button"}, ""},
        {"zh_CN.UTF-8", "", &chinese, 3, {"[↓]Alt", "[↓]Tab", "[↑]Alt"}, ""},
        {"zh_CN.UTF-8", "", nullptr, 1, {"[↓]鼠标左键", "[↑]鼠标左键"}, "chinese_event_list.png"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string(run.locale) + ", " + run.lines.front());
        MacroTable macros;
        macros.Load(TestPorts(), (dir / "skins" / "defMacro.dat").string());
        macros.SetCount(run.macros);
        ASSERT_TRUE(macros.Save(TestPorts(), (dir / "Macro.dat").string()));
        UseLocale(run.locale, run.title);
        StartProgram();
        currentTab = kMainTabMain;
        if (HasFatalFailure())
            return;
        if (run.groups) {
            OpenPicker();
            if (HasFatalFailure())
                return;
            for (const std::string& group : *run.groups)
                EXPECT_TRUE(TreeShows("menu item|" + group + "|")) << group << "\n" << Probe({"tree"});
            Key("Escape");
        }
        GoToPage(kMainTabAdvanced);
        for (const std::string& line : run.lines)
            EXPECT_TRUE(TreeShows("list item|" + line + "|")) << line << "\n" << Probe({"tree"});
        if (*run.shot)
            Screenshot(run.shot);
        kill(program, SIGTERM);
        ASSERT_EQ(WaitForProgramEnd(), 0);
    }
}

// The user's macros keep their names (the build's Chinese set stands for
// them in the English window); a reset gives the factory macros in English,
// in the macro list and on a button's label.
TEST_F(LanguagesE2E, ResetGivesTheFactoryMacrosInTheWindowsLanguage)
{
    UseLocale("en_US.UTF-8", kEnglishTitle);
    StartProgram();
    if (HasFatalFailure())
        return;
    GoToPage(kMainTabAdvanced);
    EXPECT_TRUE(TreeShows("list item|左键连点|")) << Probe({"tree"});

    const std::vector<std::string> before = Tree();
    ClickEntry(kMainReset);
    ASSERT_TRUE(TreeShows("push button|Continue|")) << Probe({"tree"});
    EXPECT_EQ(Probe({"do-last", "push button", "Continue"}), "done\n");
    EXPECT_TRUE(WaitUntil(
        [&] {
            std::ifstream now(dir / "Macro.dat"), factory(dir / "skins" / "en" / "defMacro.dat");
            return std::string(std::istreambuf_iterator<char>(now), {})
                == std::string(std::istreambuf_iterator<char>(factory), {});
        },
        10s))
        << "the reset did not give the English factory macros";
    EXPECT_TRUE(TreeShows("list item|Rapid left click|")) << Probe({"tree"});
    EXPECT_FALSE(TreeShows("list item|左键连点|"));

    // Profile 3 of the factory set has the first macro on button 6, whose
    // label shows it (a screen reader reads it as the label's description).
    GoToPage(kMainTabMain);
    ClickEntry(kMainProfileFirst + 2);
    EXPECT_TRUE(WaitUntil(
        [&] {
            return Probe({"description", "push button", "DPI cycle"}) == "Rapid left click\n";
        },
        10s))
        << Probe({"description", "push button", "DPI cycle"});
    Screenshot("english_after_reset.png");
}

TEST_F(LanguagesE2E, ChineseLocaleKeepsTheChineseTexts)
{
    // The machine has no Chinese locale, so the title is not matched.
    UseLocale("zh_CN.UTF-8", "");
    StartProgram();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(WaitUntil(
        [&] {
            const std::vector<std::string> tree = Tree();
            return Has(tree, "status bar|配置完成，请点击鼠标第[") || Has(tree, "status bar|驱动运行中...|");
        },
        10s))
        << Probe({"tree"});
    EXPECT_TRUE(TreeShows("page tab|按键设置|selected"));
    EXPECT_TRUE(TreeShows("frame|" + std::string(kWindowTitle) + "|"));

    // Qt's own dialogs are Chinese too, as the program's texts around them.
    ClickEntry(kMainExport);
    EXPECT_TRUE(WaitUntil([&] { return Probe({"tree"}).find("|文件类型：|") != std::string::npos; }, 10s))
        << "no Chinese file dialog\n"
        << Probe({"tree"});
    EXPECT_NE(Probe({"tree"}).find("配置文件 (*.ini)"), std::string::npos) << Probe({"tree"});
    Screenshot("chinese_file_dialog.png");
    EXPECT_EQ(Probe({"do-last", "push button", "取消"}), "done\n");
    ASSERT_TRUE(WaitUntil([&] { return Probe({"tree"}).find("|文件类型：|") == std::string::npos; }, 10s))
        << "the file dialog stayed";

    const std::vector<std::string> before = Tree();
    ClickEntry(kMainReset);
    ASSERT_TRUE(TreeChangesFrom(before)) << "the reset question did not open";
    EXPECT_TRUE(TreeShows("push button|继续(C)|")) << Probe({"tree"});
    EscapeDialogs();
    ASSERT_TRUE(WaitUntil([&] { return Tree() == before; }, 10s)) << "the reset question stayed";

    // The window menu's About item, by its mnemonic, and the About box.
    OpenWindowMenu();
    ASSERT_TRUE(WaitUntil([&] { return VisibleWindows("--class", "kvo-tarvo").size() >= 2; }, 10s))
        << "the window menu did not open";
    Screenshot("chinese_window_menu.png");
    Key("a");
    EXPECT_TRUE(TreeShows("label|版本|")) << Probe({"tree"});
    EXPECT_TRUE(TreeShows("label|专有软件，保留所有权利|")) << Probe({"tree"});
    EXPECT_TRUE(TreeShows("push button|关闭|")) << Probe({"tree"});
    EXPECT_EQ(Probe({"tree"}).find("About"), std::string::npos) << Probe({"tree"});
    Screenshot("chinese_about.png");
    EXPECT_EQ(Probe({"do-last", "push button", "关闭"}), "done\n");
}

}  // namespace
