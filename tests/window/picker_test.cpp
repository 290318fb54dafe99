/*
 * Exercises the function picker's rules with plain data, without opening a window. A pointer
 * position becomes a row number, the row becomes a function code, and a choice writes that code
 * into the profile for the button being edited. The second-level tests also depend on the macro
 * count, because group 9 lists the macros while the other groups have fixed lengths. Row numbers
 * start at 1, 255 means no row and code 0 means nothing to choose. The paint tests turn the same
 * row numbers into image copies and centred texts, and the last test does this for the warning's
 * answers.
 */
#include "core/window/picker.h"

#include "core/macros/macro.h"
#include "core/profile/profile.h"
#include "core/window/pointer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// GoogleTest builds a new fixture for each test, so profile and picker edits don't leak between
// tests. They do carry over between the cases of a loop inside one test.
class PickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Names are numbered from 1 but stored from 0, so "f26" sits in slot 25 and a label in a
        // failed check shows which number was looked up.
        for (int k = 1; k <= kFunNameCount; ++k)
            skin.functionNames[static_cast<size_t>(k - 1)] = "f" + std::to_string(k);
    }
    // Needs at least BUTTON_COUNT codes, since the indexing is unchecked. The list starts at 0 for
    // button 1, while buttonFunctions is indexed by the button number itself.
    void SetButtons(std::vector<int> codes)
    {
        for (int b = 1; b <= BUTTON_COUNT; ++b)
            profile.buttonFunctions[static_cast<size_t>(b)] = codes[static_cast<size_t>(b - 1)];
    }
    // Gives the codes back in the order SetButtons takes them, so a case's before and after lists
    // read alike.
    std::vector<int> Buttons() const
    {
        std::vector<int> codes;
        for (int b = 1; b <= BUTTON_COUNT; ++b)
            codes.push_back(profile.buttonFunctions[static_cast<size_t>(b)]);
        return codes;
    }

    Profile profile;
    SkinLayout skin;
    PickerState picker;
};

TEST_F(PickerTest, LevelSizesComeFromTheMasks)
{
    EXPECT_EQ(MenuSize(150, 301), (PickerSize{150, 30, 301}));
    // 309 / 10 gives rows of 30, and the height comes back as 10 x 30 + 1 = 301, so the leftover 8
    // pixels are dropped.
    EXPECT_EQ(MenuSize(150, 309), (PickerSize{150, 30, 301})) << "rows are the mask height / 10, truncated";
    // The row height is 180 / 6 = 30, and eight rows show 8 x 30 + 1 = 241 pixels. With no rows
    // the extra pixel goes too.
    EXPECT_EQ(SubMenuSize(150, 180, 8), (PickerSize{150, 30, 241})) << "six rows of mask whatever the row count";
    EXPECT_EQ(SubMenuSize(150, 180, 0), (PickerSize{150, 30, 0})) << "no rows, no visible area";
    EXPECT_EQ(MenuSize(-5, -9), (PickerSize{0, 0, 1})) << "nonsense sizes stay harmless";
}

TEST_F(PickerTest, RowUnderThePointer)
{
    const PickerSize s{150, 30, 301};
    // The row is y / 30 + 1, so y = 299 is row 10 and y = 300 is row 11. The limit is lastRow, not
    // the height of 301: y = 359 still hits row 12, while y = 95 would be row 4 and misses when
    // lastRow is 3.
    struct Case {
        int x, y, lastRow, row;
    } cases[] = {
        {0, 0, 12, 1},
        {149, 29, 12, 1},
        {0, 30, 12, 2},
        {75, 299, 12, 10},
        {75, 300, 12, 11},
        {75, 359, 12, 12},
        {75, 360, 12, 255},
        {150, 10, 12, 255},
        {-1, 10, 12, 255},
        {10, -1, 12, 255},
        {10, 95, 3, 255},
        {10, 89, 3, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PickerRowAt(c.x, c.y, s, c.lastRow), c.row) << c.x << "," << c.y;
    EXPECT_EQ(PickerRowAt(0, 0, PickerSize{150, 0, 1}, 12), 255) << "a mask shorter than ten pixels has no rows";
}

TEST_F(PickerTest, SecondLevelRowsAndPlaces)
{
    // Groups 7, 8 and 10 keep their row counts whatever the macro count. Group 9 grows upward from
    // a fixed bottom: its top is 1000 + (9 - rows) x 30, so 12 macros start at 910, above the
    // first level.
    struct Case {
        int group, macros, rows, top;
    } cases[] = {
        {7, 5, 8, 1000 - 30},   // one row above the first level
        {8, 5, 6, 1000 + 60},   // two rows below
        {9, 3, 3, 1000 + 180},  // ends at the bottom of row 9
        {9, 12, 12, 1000 - 90},
        {9, 0, 0, 1000 + 270},
        {10, 5, 10, 1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SubMenuRowCount(c.group, c.macros), c.rows) << c.group;
        EXPECT_EQ(SubMenuTop(1000, 30, c.group, c.macros), c.top) << c.group;
    }
    EXPECT_EQ(SubMenuRowCount(6, 3), -1);
    EXPECT_EQ(SubMenuRowCount(9, 40), 12) << "a macro count is never more than the table";
    // With 3 macros the list ends where row 9 ends.
    EXPECT_EQ(SubMenuTop(1000, 30, 9, 3) + 3 * 30, 1000 + 9 * 30);
}

TEST_F(PickerTest, CodesOfTheRows)
{
    for (int r = 1; r <= 6; ++r)
        EXPECT_EQ(MenuRowCode(r), r);
    // Rows 7 to 10 share their numbers with the second-level groups and carry no code of their
    // own, so they must give 0 rather than their row number.
    for (int r : {0, 7, 8, 9, 10, 11, 255})
        EXPECT_EQ(MenuRowCode(r), 0) << r;

    // Each group adds its row to a base: 10 for group 7, 20 for group 8, 30 for group 10 and 40
    // for group 9. Groups 9 and 10 are therefore not in numeric order. A row of 0, one past the
    // row count, or an unknown group gives 0.
    struct Case {
        int group, row, rows, code;
    } cases[] = {
        {7, 1, 8, 11},
        {7, 8, 8, 18},
        {7, 9, 8, 0},
        {8, 6, 6, 26},
        {8, 7, 6, 0},
        {10, 3, 10, 33},
        {10, 10, 10, 40},
        {9, 2, 3, 42},
        {9, 4, 3, 0},
        {9, 12, 12, 52},
        {7, 255, 8, 0},
        {9, 255, 3, 0},
        {6, 1, 8, 0},
        {10, 0, 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubMenuCode(c.group, c.row, c.rows), c.code) << c.group << "/" << c.row;
}

TEST_F(PickerTest, LabelsAreFunctionNamesOrMacroNames)
{
    MacroTable macros;
    macros.Add(u"alpha");
    macros.Add(u"宏二");
    EXPECT_EQ(MenuRowLabel(skin, 1), "f1");
    // First-level labels go by row number, so row 9 has a name although its code is 0.
    EXPECT_EQ(MenuRowLabel(skin, 9), "f9");
    // The name "f11" exists but belongs to row 1 of group 7, so row 11 must stay blank.
    EXPECT_EQ(MenuRowLabel(skin, 11), "");
    EXPECT_EQ(SubMenuRowLabel(skin, macros, 7, 1), "f11");
    EXPECT_EQ(SubMenuRowLabel(skin, macros, 8, 6), "f26");
    EXPECT_EQ(SubMenuRowLabel(skin, macros, 10, 3), "f33");
    EXPECT_EQ(SubMenuRowLabel(skin, macros, 9, 1), "alpha");
    EXPECT_EQ(SubMenuRowLabel(skin, macros, 9, 2), "宏二");
    EXPECT_EQ(SubMenuRowLabel(skin, macros, 7, 9), "");
}

TEST_F(PickerTest, ChoicesGoThroughThePrimaryClickRule)
{
    // Entries 17 to 22 stand for buttons 1 to 6, and code 1 is the primary click. When button 1
    // gives up the only one for 36, button 2 receives code 1. When button 6 holds the only one,
    // the choice leaves the buttons as they were, yet still returns true.
    struct Case {
        const char* what;
        int editEntry;
        std::vector<int> before;
        int group, row;  // group 0: a first-level row
        std::vector<int> after;
        int lastSubPick;
    } cases[] = {
        {"row 2 for button 4", 20, {1, 2, 3, 4, 5, 6}, 0, 2, {1, 2, 3, 2, 5, 6}, 0},
        {"third row of group 10", 18, {1, 2, 3, 4, 5, 6}, 10, 3, {1, 33, 3, 4, 5, 6}, 33},
        {"second macro", 18, {1, 2, 3, 4, 5, 6}, 9, 2, {1, 42, 3, 4, 5, 6}, 42},
        {"the only primary click leaves button 1", 17, {1, 2, 3, 4, 5, 6}, 10, 6, {36, 1, 3, 4, 5, 6}, 36},
        {"button 6 keeps the primary click", 22, {2, 2, 3, 4, 5, 1}, 0, 2, {2, 2, 3, 4, 5, 1}, 0},
    };
    MacroTable macros;
    macros.Add(u"m1");
    macros.Add(u"m2");
    for (const Case& c : cases) {
        SetButtons(c.before);
        // The picker outlives each case, so without this reset a first-level case would see the
        // code left by an earlier second-level pick.
        picker.lastSubMenuCode = 0;
        if (c.group == 0) {
            EXPECT_TRUE(ChooseMenuRow(profile, c.editEntry, c.row)) << c.what;
        } else {
            const int rows = SubMenuRowCount(c.group, macros.Count());
            EXPECT_TRUE(ChooseSubMenuRow(picker, profile, c.editEntry, c.group, c.row, rows)) << c.what;
        }
        EXPECT_EQ(Buttons(), c.after) << c.what;
        EXPECT_EQ(picker.lastSubMenuCode, c.lastSubPick) << c.what;
    }
}

TEST_F(PickerTest, ReleasesThatChooseNothing)
{
    SetButtons({1, 2, 3, 4, 5, 6});
    for (int row : {7, 8, 9, 10, 11, 255})
        EXPECT_FALSE(ChooseMenuRow(profile, 20, row)) << row;
    // Released over the second level before the pointer reached a row.
    EXPECT_FALSE(ChooseSubMenuRow(picker, profile, 20, 7, 255, 8));
    // An empty macro list has zero rows, so even row 1 is out of range.
    EXPECT_FALSE(ChooseSubMenuRow(picker, profile, 20, 9, 1, 0));
    EXPECT_EQ(picker.lastSubMenuCode, 0);
    // No button is being edited (the picker was not opened from a label).
    EXPECT_TRUE(ChooseMenuRow(profile, 0, 3));
    // The true result above tells that row 3 has a code, not that a button changed.
    EXPECT_EQ(Buttons(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(PickerTest, PaintPlanHighlightsTheHoveredRow)
{
    const PickerSize s{150, 30, 301};
    const std::vector<std::string> labels{"a", "bb", "ccc"};
    // A fixed 7 pixels per byte and a height of 13 make the expected positions computable without
    // a real font.
    const TextMeasure measure = [](const std::string& t) { return TextSize{static_cast<int32_t>(t.size()) * 7, 13}; };

    PickerPaintPlan plan = BuildPickerPaintPlan(s, labels, 2, false, measure);
    ASSERT_EQ(plan.copies.size(), 1u);
    // Row 2 starts at (2 - 1) x 30 = 30. Source and target positions are equal, because the
    // highlight is cut from the same place in the image as it is drawn.
    EXPECT_EQ(plan.copies[0], (CopyOp{PaintImage::Over, 0, 30, 0, 30, 150, 30}));
    ASSERT_EQ(plan.texts.size(), 3u);
    EXPECT_EQ(plan.texts[0].x, (150 - 7) / 2);
    EXPECT_EQ(plan.texts[0].y, (30 - 13) / 2);
    EXPECT_EQ(plan.texts[0].rgb, kTextWhite);
    EXPECT_EQ(plan.texts[1].x, (150 - 14) / 2);
    EXPECT_EQ(plan.texts[1].y, 30 + (30 - 13) / 2);
    EXPECT_EQ(plan.texts[1].rgb, kTextWhite);  // the row's teal look marks it
    EXPECT_EQ(plan.texts[2].rgb, kTextWhite);

    // The true flag picks the Down image instead of Over; the row still decides the position.
    plan = BuildPickerPaintPlan(s, labels, 3, true, measure);
    EXPECT_EQ(plan.copies[0], (CopyOp{PaintImage::Down, 0, 60, 0, 60, 150, 30}));

    plan = BuildPickerPaintPlan(s, labels, 255, false, measure);
    EXPECT_TRUE(plan.copies.empty());
    for (const TextOp& t : plan.texts)
        EXPECT_EQ(t.rgb, kTextWhite);

    // A long macro name is cut with "…" to fit the row with 4 px either side.
    const std::string name(19, 'm');  // 133 px
    // Of the 120 pixels 112 are usable. Fourteen letters would need 98 + 21 = 119, so 13 is the
    // most that fits.
    const PickerSize narrow{120, 30, 301};
    plan = BuildPickerPaintPlan(narrow, {name, "ok"}, 255, false, measure);
    // This measure counts bytes, so "…" is 21 px: 13 x 7 + 21 = 112 = 120 - 8.
    EXPECT_EQ(plan.texts[0].text, std::string(13, 'm') + "…");
    EXPECT_EQ(plan.texts[0].x, (120 - 112) / 2);
    EXPECT_EQ(plan.texts[1].text, "ok");

    // A label wider than the row starts left of it, truncating toward zero.
    const TextMeasure wide = [](const std::string&) { return TextSize{155, 13}; };
    // This measure answers 155 for whatever text it gets, so shortening cannot help. (150 - 155) /
    // 2 is -2 in integer division, where rounding down would give -3.
    EXPECT_EQ(BuildPickerPaintPlan(s, {"x"}, 255, false, wide).texts[0].x, -2);
}

TEST_F(PickerTest, WarningHotSpotsAndLabels)
{
    // The order matters: the first rectangle is Continue, the second Cancel and the third the
    // message. Labels are matched to rectangles by index.
    skin.warningRects = {SkinRect{10, 40, 40, 20}, SkinRect{70, 40, 40, 20}, SkinRect{10, 10, 100, 20}};
    skin.warningLabels = {"go", "stop", "sure?"};
    // Right and bottom edges are excluded: the first rectangle spans x 10 to 49 and y 40 to 59, so
    // x = 50 misses. Hover numbers start at 1, with 255 for none.
    struct Case {
        int x, y, hover;
        WarningAnswer result;
    } cases[] = {
        {10, 40, 1, WarningAnswer::Continue},
        {49, 59, 1, WarningAnswer::Continue},
        {50, 40, 255, WarningAnswer::None},
        {70, 45, 2, WarningAnswer::Cancel},
        {20, 15, 255, WarningAnswer::None},  // the message is no hot spot
        {0, 0, 255, WarningAnswer::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WarnHoverAt(skin, c.x, c.y), c.hover) << c.x << "," << c.y;
        EXPECT_EQ(WarnReleaseResult(WarnHoverAt(skin, c.x, c.y)), c.result);
    }

    const TextMeasure measure = [](const std::string& t) { return TextSize{static_cast<int32_t>(t.size()) * 6, 12}; };
    PickerPaintPlan plan = BuildWarningPaintPlan(skin, 2, measure);
    ASSERT_EQ(plan.copies.size(), 1u);
    // Hover 2 highlights the rectangle at index 1, again copying from the place it is drawn to.
    EXPECT_EQ(plan.copies[0], (CopyOp{PaintImage::Over, 70, 40, 70, 40, 40, 20}));
    ASSERT_EQ(plan.texts.size(), 3u);
    EXPECT_EQ(plan.texts[0].rgb, kTextWarningAnswer);
    EXPECT_EQ(plan.texts[1].rgb, kTextWarningAnswer);
    EXPECT_EQ(plan.texts[2].rgb, kTextWarningMessage);
    // "stop" measures 4 x 6 = 24 pixels, so it starts at 70 + 8 = 78.
    EXPECT_EQ(plan.texts[1].x, 70 + (40 - 24) / 2);
    EXPECT_EQ(plan.texts[1].y, 40 + (20 - 12) / 2);
    EXPECT_TRUE(BuildWarningPaintPlan(skin, 255, measure).copies.empty());
}

}  // namespace
