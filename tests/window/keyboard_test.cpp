/*
 * Checks how the pages are worked from the keyboard: the reading order of rectangles, the focus
 * stops built on it, and the outcome a key press reports. Most tests load the skin from the source
 * tree and send keys through KeyPressed, with one KeyboardState kept between presses, so each
 * press starts from the stop the last one left. The outcome names a click, a page or a control to
 * focus, and the tests compare it with entry numbers of the skin. The remaining tests need no skin
 * file and use small hand-made layouts or plain row numbers.
 */
#include "core/window/keyboard.h"

#include "core/profile/profile.h"
#include "core/window/animation.h"
#include "core/window/pointer.h"
#include "support/test_ports.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(ReadingOrderTest, ColumnsAreReadDownBeforeTheNextColumn)
{
    // The expected lists hold indices into rects, not sorted rectangles. In the side column case
    // the content rows lie at y 0-30, 35-65 and 70-100, while the side entries at 20-50 and 55-85
    // bridge the gaps between them. No horizontal line separates the whole set, but the gap from x
    // 100 to 200 does, so 1, 2, 4 come before 0, 3. In the overflow case the right edge 2147483600
    // + 100 no longer fits 32 bits.
    struct Case {
        const char* what;
        std::vector<SkinRect> rects;
        std::vector<int> expected;
    } cases[] = {
        {"a grid is read row by row", {{50, 0, 40, 20}, {0, 0, 40, 20}, {0, 30, 40, 20}, {50, 30, 40, 20}},
            {1, 0, 2, 3}},
        {"a side column whose entries straddle the content's rows is read down first",
            {{200, 20, 80, 30}, {0, 0, 100, 30}, {0, 35, 100, 30}, {200, 55, 80, 30}, {0, 70, 100, 30}},
            {1, 2, 4, 0, 3}},
        {"a tall group beside a grid goes first, then the grid column by column",
            {{100, 0, 50, 20}, {0, 0, 60, 100}, {100, 40, 50, 20}, {200, 0, 50, 20}, {200, 40, 50, 20}},
            {1, 0, 2, 3, 4}},
        {"a bar across the top and the bottom frame the rest",
            {{0, 200, 300, 20}, {0, 0, 300, 20}, {150, 50, 40, 40}, {10, 60, 40, 40}}, {1, 3, 2, 0}},
        {"rectangles overlapping both ways: top first, then left", {{20, 10, 50, 50}, {0, 0, 50, 50}, {40, 30, 50, 50}},
            {1, 0, 2}},
        {"empty rectangles are left out", {{0, 0, 0, 20}, {0, 0, 10, 10}, {20, 0, 10, -5}}, {1}},
        {"extreme places do not overflow", {{2147483600, 0, 100, 10}, {-2147483647, 0, 10, 10}}, {1, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadingOrder(c.rects), c.expected) << c.what;
}

// The shipped skin, read the way the program reads it.
class ShippedSkinKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests find the skin through this environment variable. It is checked before use,
        // since building a std::string from a null pointer is undefined; a fatal failure in SetUp
        // also keeps the test body from running.
        const char* source = std::getenv("KVO_SOURCE_DIR");
        ASSERT_TRUE(source);
        ASSERT_TRUE(LoadSkinLayout(skin, TestPorts(), std::string(source) + "/data/skins"));
        profile.number = 1;
        // The third level is off so that the arrow keys have something to skip.
        profile.dpiEnabled = {true, true, false, true};
        profile.dpiLevel = 1;
        // These are entry numbers on the main page. Each slider owns five entries, 45-49, 50-54,
        // 55-59 and 60-64, so the second knob stands at its left end and the fourth at its right
        // end.
        profile.dpiSliders = {46, 50, 57, 64};
        // An entry number of the advanced page too: the middle member of the group that starts at
        // entry 8.
        profile.pointerSpeed = 9;
        // The last lighting mode, from which an arrow to the right must wrap to entry 0.
        profile.lighting = 3;
    }

    // "M9", "A3", "C0", "E2" (a child control): an item by table and first entry.
    static std::vector<std::string> Names(const std::vector<PageItem>& items)
    {
        std::vector<std::string> out;
        for (const PageItem& item : items) {
            const char* table = item.table == EntryTable::Main ? "M"
                : item.table == EntryTable::Advanced           ? "A"
                : item.table == EntryTable::Colour             ? "C"
                                                               : "E";
            out.push_back(table + std::to_string(item.first));
        }
        return out;
    }

    // This method hides the type of the same name inside the class, which is why the type is
    // written ::Key. A control of -1 means that the window itself has the focus and not a child
    // control.
    KeyOutcome Key(int page, ::Key key, int control = -1)
    {
        return KeyPressed(skin, profile, keys, page, key, control);
    }
    // Tabs from nothing to the stop that starts at entry first of table.
    void TabTo(int page, EntryTable table, int first)
    {
        // Starting from a fresh state makes the result independent of earlier presses.
        keys = KeyboardState{};
        // The bound is well above the 32 stops of the main page, so a missing stop ends in a
        // failure and not in an endless loop.
        for (size_t n = 0; n < 100; ++n) {
            Key(page, ::Key::Tab);
            // The stop is an index into the page's focus order, not an entry number.
            const PageItem item = FocusOrder(skin, page)[static_cast<size_t>(keys.stop)];
            if (item.table == table && item.first == first)
                return;
        }
        // FAIL returns from this helper only; the calling test goes on from whatever stop was
        // reached last.
        FAIL() << "no stop at " << first;
    }

    SkinLayout skin;
    Profile profile;
    KeyboardState keys;
};

TEST_F(ShippedSkinKeys, FocusOrderOfEachPage)
{
    // A group or slider is one stop, listed by its first entry: M41 stands for the level radios 41
    // to 44 and M45 for the slider entries 45 to 49, so 42 or 46 does not appear.
    struct Case {
        int page;
        std::vector<std::string> expected;
    } cases[] = {
        {kPageMain,
            {"M9", "M10", "M11", "M12", "M13", "M4", "M5", "M6", "M7", "M8", "M17", "M20", "M21", "M18", "M19", "M22",
                "M32", "M14", "M15", "M16", "M41", "M27", "M28", "M29", "M30", "M45", "M50", "M55", "M60", "M0", "M3",
                "M2"}},
        // Save, import and export do nothing on the other pages; the child
        // controls take their places among the painted entries.
        {kPageAdvanced,
            {"M9", "M10", "M11", "M12", "M13", "M4", "M5", "M6", "M7", "M8", "M16", "E2", "E1", "A2", "A3", "A0", "A1",
                "E3", "A4", "E0", "A5", "A6", "A7", "A8", "M3", "M2"}},
        {kPageColour, {"M9", "M10", "M11", "M12", "M13", "M4", "M5", "M6", "M7", "M8", "C0", "M16", "M3", "M2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Names(FocusOrder(skin, c.page)), c.expected) << "page " << c.page;
}

TEST_F(ShippedSkinKeys, RolesAndNamesOfTheItems)
{
    struct Case {
        int page;
        EntryTable table;
        int first;
        EntryRole role;
        bool focusable;
        std::string name;
    } cases[] = {
        {kPageMain, EntryTable::Main, 3, EntryRole::Button, true, "应用"},
        {kPageMain, EntryTable::Main, 5, EntryRole::Radio, true, "配置 2"},
        {kPageMain, EntryTable::Main, 10, EntryRole::PageTab, true, "宏设置"},
        {kPageMain, EntryTable::Main, 18, EntryRole::MenuButton, true, "右键"},
        {kPageMain, EntryTable::Main, 28, EntryRole::CheckBox, true, "档位 2 启用"},
        {kPageMain, EntryTable::Main, 32, EntryRole::RadioGroup, true, "滚轮"},
        {kPageMain, EntryTable::Main, 41, EntryRole::RadioGroup, true, "当前档位"},
        {kPageMain, EntryTable::Main, 55, EntryRole::Slider, true, "档位 3 DPI 数值"},
        {kPageMain, EntryTable::Main, 1, EntryRole::StatusLine, false, ""},
        {kPageMain, EntryTable::Main, 23, EntryRole::Label, false, "按键功能"},
        {kPageAdvanced, EntryTable::Main, 0, EntryRole::Button, false, "保存"},
        {kPageAdvanced, EntryTable::Advanced, 6, EntryRole::CheckBox, true, "循环播放"},
        {kPageAdvanced, EntryTable::Advanced, 8, EntryRole::RadioGroup, true, "指针速度"},
        {kPageAdvanced, EntryTable::Control, 1, EntryRole::Edit, true, "宏名称"},
        {kPageAdvanced, EntryTable::Control, 3, EntryRole::List, true, "按键事件"},
        {kPageColour, EntryTable::Colour, 0, EntryRole::RadioGroup, true, "灯光模式"},
    };
    for (const Case& c : cases) {
        // Without this flag an item missing from the page would skip the checks below and pass
        // unnoticed.
        bool found = false;
        for (const PageItem& item : PageItems(skin, c.page)) {
            if (item.table != c.table || item.first != c.first)
                continue;
            found = true;
            EXPECT_EQ(item.role, c.role) << c.name;
            EXPECT_EQ(item.focusable, c.focusable) << c.name;
            EXPECT_EQ(ItemName(skin, item), c.name);
        }
        EXPECT_TRUE(found) << c.name;
    }
    // ItemName names a whole group, MemberName one entry inside it: 43 is the third radio of the
    // group that starts at 41.
    EXPECT_EQ(MemberName(skin, EntryTable::Main, 43), "档位 3");
    EXPECT_EQ(MemberName(skin, EntryTable::Colour, 2), "常亮");
    // The status line leads the labels, right after the focusable items.
    const std::vector<PageItem> items = PageItems(skin, kPageMain);
    EXPECT_EQ(items[FocusOrder(skin, kPageMain).size()].role, EntryRole::StatusLine);
}

TEST_F(ShippedSkinKeys, TabWrapsRoundThePageAndIntoTheChildControls)
{
    const size_t n = FocusOrder(skin, kPageMain).size();
    EXPECT_EQ(FocusRing(skin, profile, keys, kPageMain), SkinRect{}) << "no ring before the first Tab";
    EXPECT_EQ(Key(kPageMain, ::Key::BackTab).kind, KeyOutcome::Kind::FocusMoved);
    EXPECT_EQ(keys.stop, static_cast<int>(n) - 1) << "Shift+Tab from nothing goes to the last";
    Key(kPageMain, ::Key::Tab);
    EXPECT_EQ(keys.stop, 0) << "and Tab from the last to the first";
    EXPECT_EQ(FocusRing(skin, profile, keys, kPageMain), skin.mainRects[9]);

    // Another page starts again from nothing.
    Key(kPageAdvanced, ::Key::Tab);
    // The stop was already 0 on the main page, so a state carried over would have given 1 here.
    EXPECT_EQ(keys.stop, 0);
    EXPECT_EQ(keys.page, kPageAdvanced);

    // From the macro list (the first control) on to the name edit; the
    // controls keep Enter and the arrows, and take no ring.
    const KeyOutcome intoEdit = Key(kPageAdvanced, ::Key::Tab, 2);
    // The control passed in decides where Tab starts. The order on this page runs E2, E1, A2, so
    // Tab from control 2 reaches control 1, and the later Tab from control 1 leaves for entry 2.
    EXPECT_EQ(intoEdit.focusControl, 1);
    EXPECT_EQ(Key(kPageAdvanced, ::Key::Enter, 1).kind, KeyOutcome::Kind::None);
    EXPECT_EQ(Key(kPageAdvanced, ::Key::Right, 1).kind, KeyOutcome::Kind::None);
    EXPECT_EQ(FocusRing(skin, profile, keys, kPageAdvanced), SkinRect{});
    const KeyOutcome out = Key(kPageAdvanced, ::Key::Tab, 1);
    // -1 hands the focus back to the window, and the ring returns with it.
    EXPECT_EQ(out.focusControl, -1);
    EXPECT_EQ(FocusRing(skin, profile, keys, kPageAdvanced), skin.advancedRects[2]);
}

TEST_F(ShippedSkinKeys, EnterAndSpaceClickTheFocusedEntryAtAPointThatIsItsOwn)
{
    for (::Key key : {::Key::Enter, ::Key::Space}) {
        TabTo(kPageMain, EntryTable::Main, 3);
        const KeyOutcome out = Key(kPageMain, key);
        ASSERT_EQ(out.kind, KeyOutcome::Kind::Click);
        EXPECT_EQ(out.index, 3);
        // The point is looked up again as a mouse click would be, so a key press and a click at
        // that place lead to the same entry.
        EXPECT_EQ(EntryAt(skin, kPageMain, out.point.x, out.point.y), (EntryHit{EntryTable::Main, 3}));
    }
    // A radio group clicks its chosen member; a slider takes no Enter.
    TabTo(kPageAdvanced, EntryTable::Advanced, 8);
    // The stop is known by entry 8, but the click goes to 9, the member chosen in the profile.
    EXPECT_EQ(Key(kPageAdvanced, ::Key::Space).index, 9);
    TabTo(kPageMain, EntryTable::Main, 45);
    EXPECT_EQ(Key(kPageMain, ::Key::Enter).kind, KeyOutcome::Kind::None);
}

TEST_F(ShippedSkinKeys, ArrowsChooseInRadioGroupsAndStepSliders)
{
    // Each case starts from the profile of SetUp. Level index 1 is radio 42; a step right passes
    // 43, which is switched off, and clicks 44, while a step left clicks 41. The first knob at 46
    // moves to 47 or 45. A knob at its end reports FocusMoved and no click.
    struct Case {
        const char* what;
        int page;
        EntryTable table;
        int first;
        ::Key key;
        KeyOutcome::Kind kind;
        // Compared only when a click is expected; the zeros in the other rows are fillers.
        int index;
    } cases[] = {
        {"level 2 -> past the switched-off level 3", kPageMain, EntryTable::Main, 41, ::Key::Right,
            KeyOutcome::Kind::Click, 44},
        {"level 2 <- 1", kPageMain, EntryTable::Main, 41, ::Key::Left, KeyOutcome::Kind::Click, 41},
        {"wheel off -> on", kPageMain, EntryTable::Main, 32, ::Key::Down, KeyOutcome::Kind::Click, 33},
        {"speed middle -> low", kPageAdvanced, EntryTable::Advanced, 8, ::Key::Up, KeyOutcome::Kind::Click, 8},
        {"lighting off -> round to the first", kPageColour, EntryTable::Colour, 0, ::Key::Right,
            KeyOutcome::Kind::Click, 0},
        {"slider 1 one step right", kPageMain, EntryTable::Main, 45, ::Key::Right, KeyOutcome::Kind::Click, 47},
        {"slider 1 one step left", kPageMain, EntryTable::Main, 45, ::Key::Left, KeyOutcome::Kind::Click, 45},
        {"slider 2 at its left end", kPageMain, EntryTable::Main, 50, ::Key::Left, KeyOutcome::Kind::FocusMoved, 0},
        {"slider 4 at its right end", kPageMain, EntryTable::Main, 60, ::Key::Right, KeyOutcome::Kind::FocusMoved, 0},
        {"a button takes no arrows", kPageMain, EntryTable::Main, 3, ::Key::Right, KeyOutcome::Kind::None, 0},
    };
    for (const Case& c : cases) {
        TabTo(c.page, c.table, c.first);
        const KeyOutcome out = Key(c.page, c.key);
        EXPECT_EQ(out.kind, c.kind) << c.what;
        if (c.kind == KeyOutcome::Kind::Click) {
            EXPECT_EQ(out.table, c.table) << c.what;
            EXPECT_EQ(out.index, c.index) << c.what;
        }
    }
    // The ring sits on the chosen radio and on the whole slider.
    TabTo(kPageAdvanced, EntryTable::Advanced, 8);
    // The ring follows the chosen member 9, although the stop is named after entry 8.
    EXPECT_EQ(FocusRing(skin, profile, keys, kPageAdvanced), skin.advancedRects[9]);
    TabTo(kPageMain, EntryTable::Main, 50);
    const SkinRect ring = FocusRing(skin, profile, keys, kPageMain);
    EXPECT_EQ(ring.x, skin.mainRects[50].x);
    // The slider's ring runs from the left edge of its first entry, 50, to the right edge of its
    // fifth, 54.
    EXPECT_EQ(ring.x + ring.width, skin.mainRects[54].x + skin.mainRects[54].width);
}

TEST_F(ShippedSkinKeys, ShortcutsOnEveryPage)
{
    for (int page : {kPageMain, kPageAdvanced, kPageColour}) {
        KeyOutcome out = Key(page, ::Key::Profile4);
        EXPECT_EQ(out.kind, KeyOutcome::Kind::Click);
        // The profile radios start at entry 4, so the fourth profile is 4 + 3 = 7.
        EXPECT_EQ(out.index, 7);
        EXPECT_EQ(Key(page, ::Key::Apply).index, kMainApply);
        // Saving has an outcome of its own and not a click, so it also works on the pages where
        // the save button takes no focus.
        EXPECT_EQ(Key(page, ::Key::Save).kind, KeyOutcome::Kind::Save);
        out = Key(page, ::Key::NextPage);
        EXPECT_EQ(out.kind, KeyOutcome::Kind::GoToPage);
        EXPECT_EQ(out.page, (page + 1) % 3);
        // Adding 2 steps one page back without going negative: page 0 gives 2.
        EXPECT_EQ(Key(page, ::Key::PreviousPage).page, (page + 2) % 3);
    }
}

TEST(ClickPointTest, CoveredCentresAndEntriesNoClickReaches)
{
    SkinLayout skin;
    // Spans x 100 to 140 with its centre at (120, 110). Entry 2 takes x 110 to 130, so only a
    // strip at either side is left for a click.
    skin.mainRects[3] = {100, 100, 40, 20};
    skin.mainRects[2] = {110, 100, 20, 20};  // covers 3's centre, and comes first
    skin.mainRects[4] = {0, 0, 10, 10};
    skin.mainRects[0] = {0, 0, 20, 20};  // covers all of 4
    skin.mainRects[40] = {300, 300, 10, 10};
    skin.colorRects[1] = {400, 400, 10, 10};
    skin.colorRects[6] = {420, 400, 10, 10};

    const std::optional<ClickPoint> around = ClickPointOf(skin, kPageMain, EntryTable::Main, 3);
    ASSERT_TRUE(around);
    // The point found must belong to entry 3 even though entry 2 is tested first, which rules out
    // the centre.
    EXPECT_EQ(HitTest(around->x, around->y, skin.mainRects, 64), 3);
    EXPECT_FALSE(ClickPointOf(skin, kPageMain, EntryTable::Main, 4)) << "covered whole";
    EXPECT_TRUE(ClickPointOf(skin, kPageMain, EntryTable::Main, 40));
    EXPECT_FALSE(ClickPointOf(skin, kPageColour, EntryTable::Main, 40)) << "not hot off the main page";
    // Nothing covers this entry, so its centre is used: 400 + 10 / 2 = 405 both ways.
    EXPECT_EQ(ClickPointOf(skin, kPageColour, EntryTable::Colour, 1), (ClickPoint{405, 405}));
    EXPECT_FALSE(ClickPointOf(skin, kPageColour, EntryTable::Colour, 6)) << "past the hot entries";
    EXPECT_FALSE(ClickPointOf(skin, kPageMain, EntryTable::Main, 90)) << "no such entry";

    // An entry a click cannot reach takes no focus.
    for (const PageItem& item : FocusOrder(skin, kPageMain))
        EXPECT_NE(item.first, 4);
}

TEST(PickerKeysTest, NextRowGoesRound)
{
    struct Case {
        // Rows count from 1. A row outside the list, such as 0 or 255, means that none is chosen
        // yet: a step forward then gives the first row and a step back the last. A list without
        // rows gives 0.
        int row, rows, delta, expected;
    } cases[] = {
        {1, 10, 1, 2},
        {10, 10, 1, 1},
        {1, 10, -1, 10},
        {255, 10, 1, 1},
        {255, 10, -1, 10},
        {0, 6, -1, 6},
        {3, 0, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextRow(c.row, c.rows, c.delta), c.expected) << c.row << "/" << c.rows << " " << c.delta;
}

}  // namespace
