// What a user sees of the window and its dialogs, in each language, through
// the real window under Xvfb: the DPI sliders read 1200 to 3200 left to
// right (their AT-SPI value is the place, and a click on the left end stores
// the 1200 step), the current level's radio is filled, a level's switch
// changes its words with its state, the record button's label reads while it
// records, the pointer speeds carry words that say what they do, a right
// click on an empty spot of every page and Shift+F10 or the Menu key open the
// window menu, and the About window, the reset question and the rules dialog
// carry titles in the interface's language (under openbox, which shows
// them). Screenshots of each are kept.
#include "atspi_fixture.h"
#include "core/profile/ini_file.h"
#include "core/window/skin_files.h"
#include "support/test_ports.h"

#include <QImage>

#include <string>
#include <thread>
#include <vector>

using namespace e2e;

namespace {

struct Language {
    const char* tag;          // for the screenshots' names
    const char* locale;       // "" keeps the fixture's Chinese
    const char* title;        // the main window's title ("" finds it by class)
    const char* sliderName;   // the AT-SPI name of level 1's slider
    const char* slowerSpeed;  // the first pointer speed's name
    const char* aboutTitle;   // the About window's title
    const char* resetTitle;   // the reset question's title
    const char* rulesTitle;   // the rules dialog's title
};

const Language kLanguages[] = {
    {"zh", "", kWindowTitle, "档位 1 DPI 数值", "较慢", "关于 岚枢", "恢复默认", "按程序切换配置"},
    {"en", "en_US.UTF-8", "KVO Tarvo 6-button macro gaming mouse", "Level 1 DPI values", "Slower", "About KVO Tarvo",
        "Restore defaults", "Switch profile by program"},
};

void PrintTo(const Language& language, std::ostream* out)
{
    *out << language.tag;
}

class WindowLookE2E : public AtSpiTest, public ::testing::WithParamInterface<Language> {
protected:
    void StartInLanguage()
    {
        if (*GetParam().locale)
            UseLocale(GetParam().locale, GetParam().title);
        StartProgram();
    }

    // A screenshot of the window, kept as name, and read back.
    QImage Shot(const std::string& name)
    {
        const std::string file = std::string(GetParam().tag) + "_" + name;
        Screenshot(file);
        return QImage(QString::fromStdString((artefacts / file).string())).convertToFormat(QImage::Format_RGB32);
    }

    // Pixels of r (window coordinates, the window at the origin) light in
    // every channel: the white texts the program draws.
    static std::vector<QPoint> WhitePixels(const QImage& shot, const SkinRect& r)
    {
        std::vector<QPoint> found;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (std::min({c.red(), c.green(), c.blue()}) > 200)
                    found.push_back({x, y});
            }
        return found;
    }

    void RightClickAt(int x, int y)
    {
        Tool({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "3"});
    }

    // Waits for a second window of the program's (a menu or a dialog).
    bool SecondWindowShows()
    {
        return WaitUntil([&] { return VisibleWindows("--class", "kvo-tarvo").size() >= 2; }, 10s);
    }
    bool OnlyTheWindowShows()
    {
        return WaitUntil([&] { return VisibleWindows("--class", "kvo-tarvo").size() == 1; }, 10s);
    }
    void CloseMenu()
    {
        Tool({"xdotool", "key", "Escape"});
        EXPECT_TRUE(OnlyTheWindowShows()) << "the menu stayed";
    }
};

INSTANTIATE_TEST_SUITE_P(Languages, WindowLookE2E, ::testing::ValuesIn(kLanguages),
    [](const ::testing::TestParamInfo<Language>& language) { return std::string(language.param.tag); });

TEST_P(WindowLookE2E, PagesShowTheirStateInWordsAndTheWindowMenuOpensEverywhere)
{
    StartInLanguage();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(TreeShows("status bar|")) << Probe({"tree"});

    // The factory steps 1, 2, 4, 0 (1200, 1600, 2400, 3200 DPI) sit at the
    // places 0, 1, 3 and 4 of sliders that read by DPI.
    EXPECT_EQ(Probe({"value", "slider", GetParam().sliderName}), "0.0\n");
    QImage shot = Shot("main.png");
    ASSERT_FALSE(shot.isNull());
    // Level 1 is current: its radio's dot is lit, level 2's is not.
    auto dot = [&](int entry) {
        const SkinRect& r = skin.mainRects[entry];
        return shot.pixelColor(r.x + 10, r.y + r.height / 2);
    };
    EXPECT_GT(dot(kMainDpiLevelFirst).blue(), 150) << "the current level's radio is not filled";
    EXPECT_LT(dot(kMainDpiLevelFirst + 1).blue(), 100);

    // Level 2's switch turned off says so in other words than when on.
    const SkinRect& second = skin.mainRects[kMainDpiEnableFirst + 1];
    const std::vector<QPoint> on = WhitePixels(shot, second);
    ClickEntry(kMainDpiEnableFirst + 1);
    ASSERT_TRUE(TreeShows(std::string("check box|")));
    std::this_thread::sleep_for(300ms);
    shot = Shot("main_level_off.png");
    const std::vector<QPoint> off = WhitePixels(shot, second);
    ASSERT_FALSE(on.empty());
    ASSERT_FALSE(off.empty());
    size_t differing = 0;
    for (const QPoint& p : on)
        differing += std::find(off.begin(), off.end(), p) == off.end();
    for (const QPoint& p : off)
        differing += std::find(on.begin(), on.end(), p) == on.end();
    // The same words on another ground would differ only in a few edge pixels.
    EXPECT_GT(differing, 8u) << "the switch reads the same on and off";

    // A click on the left end of level 1's slider stores the 1200 step.
    ClickEntry(kMainDpiSliderFirst);
    ClickEntry(kMainSave);
    EXPECT_TRUE(WaitUntil([&] {
        const std::string number = ReadIniString(RealFileSystem(), config, "Init", "CurConfig", "", 16);
        return ReadIniString(RealFileSystem(), config, "Config" + number, "DPI_SET1", "", 16) == "1";
    })) << "the left end is not 1200 DPI";

    // The window menu: a right click on an empty spot of each page, and its
    // keys.
    const SkinRect& status = skin.mainRects[kMainStatus];
    const std::pair<int, int> emptySpot = {status.x + status.width + 8, status.y + status.height / 2};
    for (int tab : {kMainTabMain, kMainTabAdvanced, kMainTabColour}) {
        ClickEntry(tab);
        RightClickAt(emptySpot.first, emptySpot.second);
        EXPECT_TRUE(SecondWindowShows()) << "no window menu on the page of tab " << tab;
        if (tab == kMainTabAdvanced)
            Shot("advanced_window_menu.png");
        CloseMenu();
    }
    for (const char* key : {"shift+F10", "Menu"}) {
        Tool({"xdotool", "windowfocus", "--sync", window});
        Tool({"xdotool", "key", "--window", window, key});
        EXPECT_TRUE(SecondWindowShows()) << key << " opened no window menu";
        CloseMenu();
    }

    // The advanced page: the pointer speeds by what they do, and the record
    // button's label readable while it records (the pointer stays on it).
    ClickEntry(kMainTabAdvanced);
    EXPECT_TRUE(TreeShows(std::string("radio button|") + GetParam().slowerSpeed)) << Probe({"tree"});
    const SkinRect& record = skin.advancedRects[kAdvancedRecord];
    Tool({"xdotool", "mousemove", "--window", window, std::to_string(record.x + record.width / 2),
        std::to_string(record.y + record.height / 2), "click", "1"});
    std::this_thread::sleep_for(400ms);
    shot = Shot("recording.png");
    // Right of the red dot, the label's white pixels.
    const SkinRect label{record.x + 40, record.y + 4, record.width - 44, record.height - 8};
    EXPECT_GT(WhitePixels(shot, label).size(), 20u) << "the label does not read while recording";
    Tool({"xdotool", "click", "1"});
}

TEST_P(WindowLookE2E, DialogsAreTitledInTheInterfacesLanguage)
{
    ASSERT_TRUE(StartOpenbox()) << "openbox did not take the display";
    StartInLanguage();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(TreeShows("status bar|")) << Probe({"tree"});
    auto titled = [&](const char* title) {
        return WaitUntil([&] { return !VisibleWindows("--name", std::string("^") + title + "$").empty(); }, 10s);
    };
    auto closeDialog = [&](const char* title) {
        for (const std::string& id : VisibleWindows("--name", std::string("^") + title + "$")) {
            Tool({"xdotool", "windowactivate", "--sync", id});
            Tool({"xdotool", "key", "Escape"});
        }
        EXPECT_TRUE(WaitUntil([&] { return VisibleWindows("--name", std::string("^") + title + "$").empty(); }))
            << title << " stayed";
    };
    auto windowMenu = [&](const char* key) {
        Tool({"xdotool", "windowfocus", "--sync", window});
        Tool({"xdotool", "key", "--window", window, "shift+F10"});
        ASSERT_TRUE(SecondWindowShows()) << "no window menu";
        std::this_thread::sleep_for(200ms);
        Tool({"xdotool", "key", key});
    };

    windowMenu("a");
    EXPECT_TRUE(titled(GetParam().aboutTitle)) << "no About window titled " << GetParam().aboutTitle;
    Shot("about.png");
    closeDialog(GetParam().aboutTitle);

    ClickEntry(kMainReset);
    EXPECT_TRUE(titled(GetParam().resetTitle)) << "no reset question titled " << GetParam().resetTitle;
    Shot("reset_question.png");
    closeDialog(GetParam().resetTitle);

    windowMenu("p");
    EXPECT_TRUE(titled(GetParam().rulesTitle)) << "no rules dialog titled " << GetParam().rulesTitle;
    Shot("rules_dialog.png");
    closeDialog(GetParam().rulesTitle);
}

}  // namespace
