#include "core/window/pointer.h"
#include "support/temp_dir.h"
#include "support/test_ports.h"

#include "core/device/apply.h"
#include "core/device/device.h"
#include "core/device/driver_state.h"
#include "core/device/profile_transfer.h"
#include "core/files.h"
#include "core/macros/macro.h"
#include "core/profile/ini_file.h"
#include "core/profile/paths.h"
#include "core/profile/profile.h"
#include "core/window/animation.h"
#include "core/window/paint_plan.h"
#include "support/fake_phase_scheduler.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What the pointer rules ask of the window, as words, in order; the
// questions and file dialogs are answered here and their continuations
// appended, as the window does.
struct CommandLog {
    PointerParts& parts;
    std::vector<std::string> calls;
    WarningAnswer warningAnswer = WarningAnswer::Continue;
    bool resetAnswer = false;
    UnsavedAnswer unsavedAnswer = UnsavedAnswer::Discard;
    std::optional<std::string> fileAnswer{};  // the path every file dialog chooses; none: cancelled
    std::vector<FileRequest> files{};         // the file dialogs asked for

    void Run(PointerState& state, const WindowCommands& commands)
    {
        using Kind = WindowCommand::Kind;
        for (const WindowCommand& c : commands) {
            switch (c.kind) {
            case Kind::Repaint:
                calls.push_back(c.paintRegionOnly ? "invalidate-region" : "invalidate");
                break;
            case Kind::RepaintNow:
                calls.push_back("repaint");
                break;
            case Kind::BeginDrag:
                calls.push_back("drag " + std::to_string(c.x) + "," + std::to_string(c.y));
                break;
            case Kind::Minimize:
                calls.push_back("minimize");
                break;
            case Kind::HideToTray:
                calls.push_back("hide");
                break;
            case Kind::CreateChildControls:
                calls.push_back("create-controls");
                break;
            case Kind::DestroyChildControls:
                calls.push_back("destroy-controls");
                break;
            case Kind::RefillMacroList:
                calls.push_back("refill");
                break;
            case Kind::OpenPicker:
                calls.push_back("picker " + std::to_string(state.popup.x) + "," + std::to_string(state.popup.y));
                break;
            case Kind::ClosePicker:
                calls.push_back("close-picker");
                break;
            case Kind::AskWarning:
                calls.push_back("warning");
                Run(state, WarningAnswered(state, warningAnswer));
                break;
            case Kind::AskReset:
                calls.push_back("reset-question");
                Run(state, ResetAnswered(parts, state, resetAnswer));
                break;
            case Kind::AskUnsavedEdits:
                calls.push_back("unsaved-question");
                Run(state, UnsavedEditsAnswered(parts, state, unsavedAnswer));
                break;
            case Kind::AskFile:
                calls.push_back("file-dialog");
                files.push_back(c.file);
                Run(state, FileChosen(parts, state, c.file.choice, fileAnswer));
                break;
            case Kind::AddMacro:
                calls.push_back("add-macro");
                break;
            case Kind::DeleteMacro:
                calls.push_back("delete-macro");
                break;
            case Kind::ApplyRepeatCount:
                calls.push_back("repeat-count");
                break;
            case Kind::ToggleRepeatMode:
                calls.push_back("repeat-mode");
                break;
            case Kind::ToggleRecording:
                calls.push_back("record");
                break;
            }
        }
    }

    bool Did(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
    bool Dragged() const
    {
        return std::any_of(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("drag", 0) == 0; });
    }
};

constexpr PopupPoint kOrigin{1000, 500};
// A main entry that is hot on the main page only and has no role.
constexpr int kPlainMainEntry = kMainDpiLevelFirst - 1;

// A skin whose main entries sit on a grid of 40 x 20 cells starting at
// (0, 0), colour entries in a row at y = 300 and advanced entries in a row at
// y = 400, so any entry can be hit by its index.
class PointerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        animations.SetScheduler(&scheduler);
        for (int i = 0; i < kMainEntryCount; ++i)
            skin.mainRects[i] = SkinRect{(i % 10) * 40, (i / 10) * 20, 40, 20};
        for (int i = 0; i < kColorEntryCount; ++i)
            skin.colorRects[i] = SkinRect{i * 40, 300, 40, 20};
        for (int i = 0; i < kAdvancedEntryCount; ++i)
            skin.advancedRects[i] = SkinRect{i * 40, 400, 40, 20};

        ASSERT_TRUE(temp.Create("kvo_pointer_")) << temp.Error();
        dir = temp.Path();
        paths = DeriveProgramPaths(dir.string());
    }
    void TearDown() override
    {
        animations.Stop();
        temp.Remove();
    }

    static std::pair<int, int> MainSpot(int e) { return {(e % 10) * 40 + 5, (e / 10) * 20 + 5}; }
    static std::pair<int, int> ColorSpot(int e) { return {e * 40 + 5, 305}; }
    static std::pair<int, int> AdvancedSpot(int e) { return {e * 40 + 5, 405}; }
    static constexpr std::pair<int, int> kEmpty{700, 700};

    void Move(std::pair<int, int> at) { shell.Run(state, MoveTo(parts, state, at.first, at.second)); }
    void Release(std::pair<int, int> at) { shell.Run(state, ReleaseAt(parts, state, at.first, at.second)); }
    void Press(std::pair<int, int> at)
    {
        Move(at);
        shell.Run(state, PressAt(parts, state, at.first, at.second, kOrigin));
    }
    void Click(std::pair<int, int> at)
    {
        Press(at);
        Release(at);
    }
    void ShowPage(int page)
    {
        animations.page = page;
        shell.calls.clear();
    }
    std::string ConfigValue(const std::string& section, const std::string& key)
    {
        return ReadIniString(RealFileSystem(), paths.configPath, section, key, "", 64);
    }

    FakeUi ui;
    FakeSystemShell system;
    Ports m_ports = TestPorts({.shell = &system, .ui = &ui});
    // A page switch starts its animation here, as on the window's timers.
    FakeClock clock;
    FakePhaseScheduler scheduler{clock};
    Profile profile;
    ProgramPaths paths;
    AppliedProfileStore applied;
    DriverHandover handover;
    MouseConnection device;
    Animations animations{&ui};
    TempDir temp;
    fs::path dir;
    SkinLayout skin;
    MacroTable macros;
    PointerParts parts{m_ports, skin, device, animations, profile, paths, applied, handover, macros};
    PointerState state;
    CommandLog shell{parts, {}};
};

TEST_F(PointerTest, HitTestTakesTheFirstContainingEntryUpToLast)
{
    std::vector<SkinRect> table = {{0, 0, 10, 10}, {5, 5, 10, 10}, {20, 0, 0, 10}, {20, 0, 5, 5}};
    struct Case {
        int x, y, last, expected;
    } cases[] = {
        {6, 6, 3, 0},        // overlap: the lower index wins
        {12, 12, 3, 1},      // only the second
        {10, 0, 3, kNoHit},  // right edge excluded
        {20, 0, 3, 3},       // an empty rectangle holds nothing
        {20, 0, 2, kNoHit},  // beyond last
        {20, 0, 99, 3},      // last past the table's end is cut to it
        {-1, 0, 3, kNoHit},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitTest(c.x, c.y, table, c.last), c.expected) << c.x << "," << c.y << " last " << c.last;
}

TEST_F(PointerTest, MoveUpdatesAllThreeHoversAndRepaintsOnlyOnChange)
{
    Move({MainSpot(kPlainMainEntry).first, MainSpot(kPlainMainEntry).second});
    EXPECT_EQ(state.hoverMain, kPlainMainEntry);
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"invalidate", "repaint"}));

    shell.calls.clear();
    Move({MainSpot(kPlainMainEntry).first + 1, MainSpot(kPlainMainEntry).second});
    EXPECT_TRUE(shell.calls.empty()) << "same entry, no repaint";

    // The main page's entries past 16 are not hot on the other pages, but
    // the colour and advanced tables are tested on every page.
    ShowPage(kPageAdvanced);
    Move({MainSpot(kPlainMainEntry).first, MainSpot(kPlainMainEntry).second});
    EXPECT_EQ(state.hoverMain, kNoHit);
    Move({ColorSpot(kColourLedFirst + 2).first, ColorSpot(kColourLedFirst + 2).second});
    EXPECT_EQ(state.hoverColor, kColourLedFirst + 2);
    EXPECT_EQ(state.lastHoverColor, kColourLedFirst + 2);
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"invalidate-region", "repaint", "invalidate-region", "repaint"}));

    // Colour entries past 4 and advanced entries past 11 are never hot.
    Move({ColorSpot(kColourHoverLast + 1).first, ColorSpot(kColourHoverLast + 1).second});
    EXPECT_EQ(state.hoverColor, kNoHit);
    Move({AdvancedSpot(kAdvancedHoverLast + 1).first, AdvancedSpot(kAdvancedHoverLast + 1).second});
    EXPECT_EQ(state.hoverAdvanced, kNoHit);
}

TEST_F(PointerTest, PressAndReleaseOfAHotSpot)
{
    Press(MainSpot(kMainButtonFunctionLast + 1));
    EXPECT_TRUE(state.pressed);
    Release({0, 0});
    EXPECT_FALSE(state.pressed);

    // A press where nothing is hot is not a press on a hot spot.
    Press(kEmpty);
    EXPECT_FALSE(state.pressed);
}

TEST_F(PointerTest, WindowDragStartsOnlyFromEmptySpots)
{
    struct Case {
        int page;
        std::pair<int, int> at;
        bool drags;
        const char* what;
    } cases[] = {
        {kPageMain, kEmpty, true, "main: nothing hit"},
        {kPageMain, MainSpot(kMainLabelledCount), false, "main: a hover-only entry"},
        {kPageMain, MainSpot(kMainDpiSliderLast + 11), true, "main: entries past 64 are not hot"},
        {kPageAdvanced, kEmpty, true, "advanced: nothing hit"},
        {kPageAdvanced, AdvancedSpot(kAdvancedHoverLast), false, "advanced entry 11"},
        {kPageAdvanced, MainSpot(kPlainMainEntry), true, "advanced: main entries past 16 are not hot there"},
        {kPageAdvanced, MainSpot(kMainStatus), false, "advanced: strip entry"},
        {kPageAdvanced, ColorSpot(kColourLedFirst + 2), true, "advanced: a hidden colour entry does not stop the drag"},
        {kPageColour, kEmpty, true, "colour: nothing hit"},
        {kPageColour, ColorSpot(kColourHoverLast), false, "colour entry 4"},
        {kPageColour, MainSpot(kMainStatus), false, "colour: strip entry"},
        {kPageColour, AdvancedSpot(kAdvancedDeleteMacro), true,
            "colour: a hidden advanced entry does not stop the drag"},
    };
    for (const Case& c : cases) {
        ShowPage(c.page);
        Press(c.at);
        EXPECT_EQ(shell.Dragged(), c.drags) << c.what;
        Release(c.at);
    }
    ShowPage(kPageMain);
    Press(kEmpty);
    EXPECT_TRUE(shell.Did("drag 700,700")) << "the press point is handed on";
}

TEST_F(PointerTest, MainPageSettings)
{
    profile.dpiEnabled[0] = 1;
    profile.dpiEnabled[1] = 1;
    profile.dpiEnabled[2] = 1;
    SetDpiStep(profile, 1, 0);

    Click(MainSpot(kMainDpiSliderFirst + 7));
    EXPECT_EQ(profile.dpiSliders[1], kMainDpiSliderFirst + 7) << "level 1's knob moves to the clicked entry";
    EXPECT_EQ(profile.dpiSteps[1], 3) << "the middle of the slider is 2000 DPI";

    Click(MainSpot(kMainDpiEnableFirst + 2));
    EXPECT_EQ(profile.dpiEnabled[2], 0);
    Click(MainSpot(kMainDpiEnableFirst + 2));
    EXPECT_EQ(profile.dpiEnabled[2], 1);

    Click(MainSpot(kMainDpiLevelFirst + 2));
    EXPECT_EQ(profile.dpiLevel, 2);
    Click(MainSpot(kMainDpiLevelLast));  // level 4 is off: not made current
    EXPECT_EQ(profile.dpiLevel, 2);

    Click(MainSpot(kMainWheelOn));
    EXPECT_EQ(profile.wheel, 1);
    Click(MainSpot(kMainWheelOff));
    EXPECT_EQ(profile.wheel, 0);

    EXPECT_FALSE(fs::exists(paths.configPath)) << "settings change memory only";
}

// Each level's slider reads 1200 to 3200 left to right, while the steps keep
// the mouse's order (0 = 3200): a click on a place stores its step, and a
// stored step puts the knob back on that place.
TEST_F(PointerTest, SliderPlacesAreInDpiOrderAndStepsKeepTheirNumbers)
{
    const int dpiAtPlace[kDpiSliderSteps] = {1200, 1600, 2000, 2400, 3200};
    for (int level = 0; level < DPI_LEVEL_COUNT; ++level) {
        for (int place = 0; place < kDpiSliderSteps; ++place) {
            const int entry = kMainDpiSliderFirst + kDpiSliderSteps * level + place;
            SCOPED_TRACE("level " + std::to_string(level) + " place " + std::to_string(place));
            Click(MainSpot(entry));
            const int step = profile.dpiSteps[static_cast<size_t>(level)];
            EXPECT_EQ(DpiOfStep(step), dpiAtPlace[place]);
            EXPECT_EQ(profile.dpiSliders[static_cast<size_t>(level)], entry);
            EXPECT_EQ(DpiStepOfSliderEntry(entry), step);
            EXPECT_EQ(DpiSliderEntry(level, step), entry);
        }
    }
    // Entries beside the sliders stand for no step.
    EXPECT_EQ(DpiStepOfSliderEntry(kMainDpiSliderFirst - 1), -1);
    EXPECT_EQ(DpiStepOfSliderEntry(kMainDpiSliderLast + 1), -1);
}

TEST_F(PointerTest, SaveWritesTheCurrentProfile)
{
    profile.number = 3;
    profile.wheel = 1;
    Click(MainSpot(kMainSave));
    EXPECT_EQ(ConfigValue("Config3", "WHEEL_STATUS"), "1");
}

TEST_F(PointerTest, StripEntriesOnOtherPages)
{
    profile.number = 1;
    profile.wheel = 1;
    SaveProfile(profile, m_ports, paths.configPath, 2);
    profile.wheel = 0;
    const std::string before = *ReadWholeFile(RealFileSystem(), paths.configPath);

    for (int page : {kPageAdvanced, kPageColour}) {
        ShowPage(page);
        // Save, import and export act only on the main page.
        shell.fileAnswer = paths.configPath;
        Click(MainSpot(kMainSave));
        Click(MainSpot(kMainImport));
        Click(MainSpot(kMainExport));
        EXPECT_EQ(*ReadWholeFile(RealFileSystem(), paths.configPath), before) << "page " << page;

        // Profile selection acts on release on every page.
        Click(MainSpot(kMainProfileFirst + 1));
        EXPECT_EQ(profile.number, 2);
        EXPECT_EQ(profile.wheel, 1);
        profile.number = 1;
        profile.wheel = 0;

        Click(MainSpot(kMainMinimise));
        EXPECT_TRUE(shell.Did("minimize"));
        EXPECT_EQ(state.hoverMain, kNoHit);
        Click(MainSpot(kMainHide));
        EXPECT_TRUE(shell.Did("hide"));
    }
}

TEST_F(PointerTest, ReleaseDecides)
{
    profile.number = 3;
    Press(MainSpot(kMainApply));  // apply ...
    Move({MainSpot(kMainProfileFirst).first, MainSpot(kMainProfileFirst).second});
    Release({0, 0});  // ... released on profile 1
    EXPECT_EQ(profile.number, 1);
    EXPECT_EQ(ConfigValue("Init", "CurConfig"), "") << "nothing was applied";

    Press(MainSpot(kMainProfileFirst));
    Move({MainSpot(kMainApply).first, MainSpot(kMainApply).second});
    Release({0, 0});
    EXPECT_EQ(ConfigValue("Init", "CurConfig"), "1") << "released on apply: the profile is written";
}

TEST_F(PointerTest, CancelGoesBackToTheAppliedProfileKeepingTheLevel)
{
    profile.wheel = 1;
    profile.dpiLevel = 0;
    SaveProfile(profile, m_ports, paths.configPath, PROFILE_APPLIED);
    profile.wheel = 0;  // edited since
    profile.dpiLevel = 2;
    Click(MainSpot(kMainCancel));
    EXPECT_EQ(profile.wheel, 1);
    EXPECT_EQ(profile.dpiLevel, 2);
    EXPECT_TRUE(shell.Did("hide"));
    EXPECT_EQ(state.hoverMain, kNoHit);
}

// Profile 5 chosen and edited, then cancel, then save: the window is back
// on the profile as applied, and the save writes that profile's own section.
TEST_F(PointerTest, SaveAfterCancelWritesTheAppliedProfilesOwnSection)
{
    for (int number = 1; number <= PROFILE_COUNT; ++number) {
        profile.wheel = number == 3 ? 1 : 0;
        SaveProfile(profile, m_ports, paths.configPath, number);
    }
    profile.number = 3;
    LoadProfile(profile, m_ports, paths.configPath, 3, 0);
    Click(MainSpot(kMainApply));        // apply profile 3
    Click(MainSpot(kMainProfileLast));  // profile 5
    ASSERT_EQ(profile.number, 5);
    Click(MainSpot(kMainWheelOn));  // its wheel edited

    Click(MainSpot(kMainCancel));
    EXPECT_EQ(profile.number, 3) << "the applied profile is the current one again";
    Click(MainSpot(kMainSave));
    EXPECT_EQ(ConfigValue("Config5", "WHEEL_STATUS"), "0") << "profile 5 got another profile's values";
    EXPECT_EQ(ConfigValue("Config3", "WHEEL_STATUS"), "1");
}

// Choosing a profile while the one on screen holds unsaved edits asks first:
// save writes them and switches, discard switches, cancel (and a save that
// fails) keeps the edits on screen.
TEST_F(PointerTest, ChoosingAProfileOverUnsavedEditsAsksFirst)
{
    struct Case {
        const char* name;
        bool edited;
        UnsavedAnswer answer;
        bool readOnlyFile;
        int numberAfter;
        const char* savedWheel;  // "Config1" afterwards
    } cases[] = {
        {"nothing edited", false, UnsavedAnswer::Cancel, false, 2, "0"},
        {"save", true, UnsavedAnswer::Save, false, 2, "1"},
        {"discard", true, UnsavedAnswer::Discard, false, 2, "0"},
        {"cancel", true, UnsavedAnswer::Cancel, false, 1, "0"},
        {"a save that fails", true, UnsavedAnswer::Save, true, 1, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(paths.configPath);
        profile = Profile{};
        for (int number = 1; number <= 2; ++number)
            SaveProfile(profile, m_ports, paths.configPath, number);
        profile.number = 1;
        if (c.edited)
            profile.wheel = 1;
        if (c.readOnlyFile)
            fs::permissions(paths.configPath, fs::perms::owner_read, fs::perm_options::replace);
        shell.calls.clear();
        shell.unsavedAnswer = c.answer;
        Click(MainSpot(kMainProfileFirst + 1));
        fs::permissions(paths.configPath, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
        EXPECT_EQ(shell.Did("unsaved-question"), c.edited);
        EXPECT_EQ(profile.number, c.numberAfter);
        EXPECT_EQ(ConfigValue("Config1", "WHEEL_STATUS"), c.savedWheel);
        EXPECT_EQ(profile.wheel, c.numberAfter == 1 ? 1 : 0) << "the edit stays on screen only when kept";
    }
}

// An import or export that worked says so in the status line, naming the
// file, until the next press.
TEST_F(PointerTest, ImportAndExportSayInTheStatusLineWhichFile)
{
    profile.number = 2;
    shell.fileAnswer = (dir / "mine.ini").string();
    Click(MainSpot(kMainExport));
    EXPECT_EQ(state.notice, "配置已导出到 mine.ini");
    shell.fileAnswer = (dir / "mine.ini").string();
    Click(MainSpot(kMainImport));
    EXPECT_EQ(state.notice, "已从 mine.ini 导入配置（未保存）");
    Click(MainSpot(kMainWheelOn));
    EXPECT_EQ(state.notice, "");
}

// Each import and export entry asks the window for its file dialog; a
// dialog the user cancels leaves every file, the profile on screen and the
// macros as they were.
TEST_F(PointerTest, EachFileDialogIsAskedForAndACancelChangesNothing)
{
    profile.number = 2;
    profile.wheel = 1;
    ASSERT_TRUE(SaveProfile(profile, m_ports, paths.configPath, 2));
    profile.wheel = 0;  // an edit nobody saved
    ASSERT_TRUE(macros.Add(u"jump"));
    ASSERT_TRUE(macros.Save(m_ports, paths.macroFile));
    auto files = [&] {
        std::map<std::string, std::optional<std::string>> contents;
        for (const auto& entry : fs::directory_iterator(dir))
            contents[entry.path().filename().string()] = ReadWholeFile(RealFileSystem(), entry.path().string());
        return contents;
    };
    const auto before = files();
    struct Case {
        int page;
        std::pair<int, int> at;
        FileRequest request;
    } cases[] = {
        {kPageMain, MainSpot(kMainImport), {FileChoice::ImportProfile, false, "配置文件 (*.ini)", "", ""}},
        {kPageMain, MainSpot(kMainExport), {FileChoice::ExportProfile, true, "配置文件 (*.ini)", "ini", "配置2.ini"}},
        {kPageAdvanced, AdvancedSpot(kAdvancedImport), {FileChoice::LoadMacros, false, "宏文件 (*.dat)", "", ""}},
        {kPageAdvanced, AdvancedSpot(kAdvancedExport), {FileChoice::SaveMacros, true, "宏文件 (*.dat)", "dat", ""}},
    };
    shell.fileAnswer = std::nullopt;
    for (const Case& c : cases) {
        ShowPage(c.page);
        shell.files.clear();
        Click(c.at);
        ASSERT_EQ(shell.files.size(), 1u) << static_cast<int>(c.request.choice);
        EXPECT_EQ(shell.files[0], c.request);
        EXPECT_EQ(files(), before) << static_cast<int>(c.request.choice);
        EXPECT_EQ(profile.wheel, 0) << "the edit stays on screen";
        EXPECT_EQ(profile.number, 2);
        EXPECT_EQ(macros.Count(), 1);
        EXPECT_EQ(state.notice, "");
        EXPECT_FALSE(shell.Did("refill"));
    }
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(PointerTest, PageSwitches)
{
    Click(MainSpot(kMainTabAdvanced));
    EXPECT_EQ(animations.page.load(), kPageAdvanced);
    EXPECT_EQ(std::vector<std::string>(shell.calls.begin() + 3, shell.calls.begin() + 8),
        (std::vector<std::string>{"invalidate-region", "create-controls", "repaint", "refill", "repaint"}));

    shell.calls.clear();
    Click(MainSpot(kMainTabColour));
    EXPECT_EQ(animations.page.load(), kPageColour);
    EXPECT_TRUE(shell.Did("destroy-controls"));

    shell.calls.clear();
    Click(MainSpot(kMainTabColour));  // the tab of the page shown does nothing
    Click(MainSpot(kMainTabMain));
    EXPECT_EQ(animations.page.load(), kPageMain);
    EXPECT_FALSE(shell.Did("destroy-controls")) << "no controls on the colour page";

    shell.calls.clear();
    Click(MainSpot(kMainTabMain));
    EXPECT_EQ(animations.page.load(), kPageMain);
    EXPECT_FALSE(shell.Did("create-controls"));
}

TEST_F(PointerTest, EnteringAPageStartsItsAnimation)
{
    ShowPage(kPageAdvanced);
    Click(MainSpot(kMainTabColour));
    EXPECT_TRUE(animations.ledRunning.load());
    EXPECT_EQ(scheduler.Runs(), 1u);
    Click(MainSpot(kMainTabMain));
    EXPECT_TRUE(animations.blinkRunning.load());
    EXPECT_EQ(scheduler.Runs(), 2u);
}

TEST_F(PointerTest, EnteringAPageDoesNotStartARunCountedAsRunning)
{
    ShowPage(kPageColour);
    animations.blinkRunning = true;
    Click(MainSpot(kMainTabMain));
    EXPECT_EQ(scheduler.Runs(), 0u);
}

TEST_F(PointerTest, AdvancedPageActions)
{
    ShowPage(kPageAdvanced);
    struct Case {
        int entry;
        const char* call;
    } cases[] = {{kAdvancedAddMacro, "add-macro"}, {kAdvancedDeleteMacro, "delete-macro"}, {kAdvancedRecord, "record"},
        {kAdvancedRepeatCount, "repeat-count"}, {kAdvancedRepeatMode, "repeat-mode"}};
    for (const Case& c : cases) {
        shell.calls.clear();
        Click(AdvancedSpot(c.entry));
        EXPECT_TRUE(shell.Did(c.call)) << c.entry;
    }
    Click(AdvancedSpot(kAdvancedMacroMode2));
    EXPECT_EQ(profile.macroMode, 1);
    Click(AdvancedSpot(kAdvancedMacroMode2));
    EXPECT_EQ(profile.macroMode, 0);
    Click(AdvancedSpot(kAdvancedDpiSpeedFirst + 1));
    EXPECT_EQ(profile.pointerSpeed, 9);
}

TEST_F(PointerTest, MacroFilesFromTheAdvancedPage)
{
    ShowPage(kPageAdvanced);
    ASSERT_TRUE(macros.Add(u"jump"));
    const std::string file = (dir / "mine.dat").string();
    shell.fileAnswer = file;
    Click(AdvancedSpot(kAdvancedExport));
    ASSERT_TRUE(fs::exists(file));

    // The table empty again, as a fresh one is.
    macros.Store(0, kBlankMacro);
    macros.SetCount(0);
    shell.calls.clear();
    shell.fileAnswer = std::nullopt;  // cancelled
    Click(AdvancedSpot(kAdvancedImport));
    EXPECT_EQ(macros.Count(), 0);
    EXPECT_FALSE(shell.Did("refill"));

    EXPECT_FALSE(fs::exists(paths.macroFile));

    // A file that cannot be read (gone since it was chosen) leaves the
    // table as it is, and so the working file, which would be emptied.
    macros.Add(u"kept");
    shell.fileAnswer = (dir / "gone.dat").string();
    Click(AdvancedSpot(kAdvancedImport));
    EXPECT_EQ(macros.Count(), 1);
    EXPECT_EQ(ui.Messages().back(), "找不到配置文件");
    EXPECT_FALSE(fs::exists(paths.macroFile));
    EXPECT_FALSE(shell.Did("refill"));

    // The loaded set becomes the working one, in Macro.dat too.
    shell.fileAnswer = file;
    Click(AdvancedSpot(kAdvancedImport));
    EXPECT_EQ(macros.Count(), 1);
    EXPECT_EQ(macros.NameUtf8(0), "jump");
    EXPECT_TRUE(shell.Did("refill"));
    EXPECT_EQ(ReadWholeFile(RealFileSystem(), paths.macroFile), ReadWholeFile(RealFileSystem(), file));
}

TEST_F(PointerTest, ColourPageChoosesTheLighting)
{
    ShowPage(kPageColour);
    Click(ColorSpot(kColourLedLast));
    EXPECT_EQ(profile.lighting, 3);
    Click(ColorSpot(kColourHoverLast));
    EXPECT_EQ(profile.lighting, 3);
    EXPECT_FALSE(shell.Dragged());
}

TEST_F(PointerTest, FunctionPickerAndTheLastPrimaryButtonWarning)
{
    struct Case {
        std::array<int, 6> functions;
        int entry;
        WarningAnswer answer;
        bool warns;
        bool opens;
    } cases[] = {
        {{1, 2, 3, 4, 5, 6}, kMainButtonFunctionFirst, WarningAnswer::Cancel, true,
            false},  // button 1 is the only primary click
        {{1, 2, 3, 4, 5, 6}, kMainButtonFunctionFirst, WarningAnswer::Continue, true, true},
        {{1, 2, 3, 4, 5, 6}, kMainButtonFunctionFirst, WarningAnswer::None, true, true},  // no answer goes on as well
        {{1, 2, 1, 4, 5, 6}, kMainButtonFunctionFirst, WarningAnswer::Cancel, false, true},  // button 3 clicks too
        {{1, 2, 3, 4, 5, 6}, kMainButtonFunctionFirst + 1, WarningAnswer::Cancel, false, true},
        {{2, 2, 3, 4, 5, 6}, kMainButtonFunctionFirst + 1, WarningAnswer::Cancel, true,
            false},  // nobody clicks: warn as well
    };
    for (const Case& c : cases) {
        state = PointerState{};
        shell.calls.clear();
        for (int b = 1; b <= 6; ++b)
            profile.buttonFunctions[b] = c.functions[b - 1];
        shell.warningAnswer = c.answer;
        Click(MainSpot(c.entry));
        EXPECT_EQ(shell.Did("warning"), c.warns) << c.entry;
        const SkinRect& r = skin.mainRects[c.entry];
        const std::string picker = "picker " + std::to_string(1000 + r.x) + "," + std::to_string(500 + r.y + r.height);
        EXPECT_EQ(shell.Did(picker), c.opens) << c.entry << " answer " << static_cast<int>(c.answer);
        EXPECT_EQ(state.pickerOpen, c.opens);
        EXPECT_EQ(state.editEntry, c.entry);
    }

    // The warning takes the button's release, so the label it came from must
    // not stay pressed, whichever way the warning ended.
    for (WarningAnswer answer : {WarningAnswer::Cancel, WarningAnswer::Continue}) {
        state = PointerState{};
        for (int b = 1; b <= 6; ++b)
            profile.buttonFunctions[b] = b;
        shell.warningAnswer = answer;
        Press(MainSpot(kMainButtonFunctionFirst));
        EXPECT_FALSE(state.pressed) << "answer " << static_cast<int>(answer);
        EXPECT_NE(state.hoverMain, kMainButtonFunctionFirst) << "answer " << static_cast<int>(answer);
    }
    state.pickerOpen = false;

    // A click anywhere on the main page closes an open picker first.
    profile.buttonFunctions[1] = 1;
    profile.buttonFunctions[2] = 1;
    Click(MainSpot(kMainButtonFunctionFirst));
    ASSERT_TRUE(state.pickerOpen);
    shell.calls.clear();
    Click(MainSpot(kMainButtonFunctionFirst + 2));
    EXPECT_EQ(shell.calls[3], "close-picker");
    EXPECT_TRUE(state.pickerOpen) << "then the new one opens below its label";

    // A hand-edited label place far out opens the picker at the edge of the
    // int range instead of overflowing.
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    skin.mainRects[20] = SkinRect{kMax - 10, kMax - 30, 10, 30};
    shell.Run(state, OpenFunctionPicker(state, skin, profile, 20, kOrigin));
    EXPECT_EQ(state.popup.x, kMax);
    EXPECT_EQ(state.popup.y, kMax);
}

TEST_F(PointerTest, ResetQuestionAndTheMacroListAfterIt)
{
    // The factory macros replace the table, so a macro list on screen is
    // refilled; a cancelled question changes nothing.
    struct Case {
        int page;
        bool answer;
        bool resets;
        bool refills;
    } cases[] = {
        {0, false, false, false},
        {0, true, true, false},
        {1, false, false, false},
        {1, true, true, true},
    };
    for (const Case& c : cases) {
        ShowPage(c.page);
        fs::remove(paths.configPath);
        shell.resetAnswer = c.answer;
        Click(MainSpot(kMainReset));
        EXPECT_TRUE(shell.Did("reset-question")) << c.page << " " << c.answer;
        EXPECT_EQ(state.hoverMain, kNoHit);
        EXPECT_EQ(fs::exists(paths.configPath), c.resets) << c.page << " " << c.answer;
        EXPECT_EQ(shell.Did("refill"), c.refills) << c.page << " " << c.answer;
    }
}

}  // namespace
