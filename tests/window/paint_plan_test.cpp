/*
 * Checks the drawing steps computed from a skin layout and a paint state, without drawing
 * anything. A test sets a few fields of the state, builds a plan and searches its image copies,
 * texts and focus rings; the copies are compared as a whole list where the order of layers
 * matters. A fixed-width measuring function stands in for the font, so text positions can be
 * worked out by hand. Texts are found by a field number: the main entries keep their index, and
 * those of the colour and advanced tables start at 17.
 */
#include "core/window/paint_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

// A small synthetic skin: every entry has its own place and label, so a plan
// step can be told apart by its rectangle.
class PaintPlanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < kMainEntryCount; ++i) {
            // Steps of 60 by 30 with blocks of 50 by 20 leave gaps, so no two entries share a
            // corner. The other two tables lie below, at y 300 and 400.
            skin.mainRects[i] = SkinRect{(i % 10) * 60, (i / 10) * 30, 50, 20};
            skin.mainLabels[i] = "M" + std::to_string(i);
        }
        for (int i = 0; i < kColorEntryCount; ++i) {
            skin.colorRects[i] = SkinRect{i * 60, 300, 50, 20};
            skin.colorLabels[i] = "C" + std::to_string(i);
        }
        for (int i = 0; i < kAdvancedEntryCount; ++i) {
            skin.advancedRects[i] = SkinRect{i * 40, 400, 30, 20};
            skin.advancedLabels[i] = "A" + std::to_string(i);
        }
        // Function codes count from 1, so code 1 reads index 0 and shows "F1".
        for (int k = 0; k < kFunNameCount; ++k)
            skin.functionNames[k] = "F" + std::to_string(k + 1);
        for (int m = 0; m < 12; ++m)
            state.macroNames[m] = "macro" + std::to_string(m);
    }
    // 7 pixels per code point, 13 high: enough to check the centring rules.
    static TextSize Measure(const std::string& s)
    {
        int32_t points = 0;
        // Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. The
        // three bytes of "宏" thus count once and measure 7 pixels.
        for (unsigned char c : s)
            points += (c & 0xC0) != 0x80;
        return {points * 7, 13};
    }

    PaintPlan Plan() const { return BuildPaintPlan(skin, state, &Measure); }

    // The state images are laid out like the window, so such a block is copied from the same place
    // it goes to. Only the slider knob comes from the origin of its own image.
    static CopyOp Same(PaintImage image, const SkinRect& r)
    {
        return CopyOp{image, r.x, r.y, r.x, r.y, r.width, r.height};
    }
    // Matches the image, both places and the size, in contrast to CopiesInto.
    static bool Has(const PaintPlan& plan, const CopyOp& op)
    {
        return std::find(plan.copies.begin(), plan.copies.end(), op) != plan.copies.end();
    }
    // Looks only at the top left corner of the target, whatever the image or size, so a false
    // result means that nothing is drawn at that entry's place.
    static bool CopiesInto(const PaintPlan& plan, const SkinRect& r)
    {
        return std::any_of(
            plan.copies.begin(), plan.copies.end(), [&](const CopyOp& op) { return op.dx == r.x && op.dy == r.y; });
    }
    // Gives the first text of that field, or null if there is none. The pointer refers into the
    // plan, so it may be kept only while a named plan lives; on a temporary plan it must be used
    // within the same expression.
    static const TextOp* Field(const PaintPlan& plan, int field)
    {
        for (const TextOp& t : plan.texts)
            if (t.field == field)
                return &t;
        return nullptr;
    }

    SkinLayout skin;
    PaintState state;
};

TEST_F(PaintPlanTest, BeforeAnyPointerMovementNothingShowsItsHoverLook)
{
    // The hover fields keep their defaults on purpose: a default of 0 would give entry 0 its hover
    // look before the pointer has moved.
    state.curConfig = 1;
    for (int page = 0; page < 3; ++page) {
        state.page = page;
        const PaintPlan plan = Plan();
        for (const CopyOp& op : plan.copies) {
            // Only the over-image swatch of the colour page may come from the over image.
            EXPECT_FALSE(op.source == PaintImage::Over && !(page == 2 && op.dx == skin.colorRects[11].x))
                << "page " << page << " copies an over block at " << op.dx << "," << op.dy;
        }
    }
}

TEST_F(PaintPlanTest, FocusRingIsDrawnInTheAccentColourOnlyWhenItShows)
{
    for (int page = 0; page < 3; ++page) {
        state.page = page;
        state.focusRing = {};
        EXPECT_TRUE(Plan().rings.empty()) << "page " << page;
        state.focusRing = skin.mainRects[3];
        EXPECT_EQ(Plan().rings, (std::vector<RingOp>{{skin.mainRects[3], kTextAccent}})) << "page " << page;
    }
    // The width is 0 while the place and height are set, so emptiness must be judged by the size
    // and not by comparing with a blank rectangle.
    state.focusRing = {10, 10, 0, 20};
    EXPECT_TRUE(Plan().rings.empty()) << "an empty place draws nothing";
}

TEST_F(PaintPlanTest, MainPageLayerInOrder)
{
    state.page = 0;
    state.curConfig = 2;
    state.hoverMain = 30;
    state.pressed = true;
    state.dpiLevel = 1;
    state.dpiSlider = {46, 52, 55, 64};
    state.dpiEnabled = {1, 0, 1, 1};
    state.wheelStatus = 1;
    const PaintPlan plan = Plan();

    // The order is part of the check, since a later copy covers an earlier one. Level 1 gives
    // indicator 65 + 1 and radio 41 + 1, profile 2 gives 3 + 2, and page 0 gives tab 9. Switch 28
    // is missing because the second level is off. Entry 30 comes twice, first as the pressed entry
    // under the pointer and later as the fourth level's switch.
    std::vector<CopyOp> expected = {
        Same(PaintImage::Down, skin.mainRects[30]),  // the hovered entry, pressed
        Same(PaintImage::Down, skin.mainRects[66]),  // current level indicator
        Same(PaintImage::Down, skin.mainRects[42]),  // and its radio, filled
        {PaintImage::Slider, 0, 0, skin.mainRects[46].x, skin.mainRects[46].y, 50, 20},
        Same(PaintImage::Down, skin.mainRects[27]),
        {PaintImage::Slider, 0, 0, skin.mainRects[52].x, skin.mainRects[52].y, 50, 20},
        {PaintImage::Slider, 0, 0, skin.mainRects[55].x, skin.mainRects[55].y, 50, 20},
        Same(PaintImage::Down, skin.mainRects[29]),
        {PaintImage::Slider, 0, 0, skin.mainRects[64].x, skin.mainRects[64].y, 50, 20},
        Same(PaintImage::Down, skin.mainRects[30]), Same(PaintImage::Down, skin.mainRects[33]),  // wheel on
        Same(PaintImage::Down, skin.mainRects[5]),                                               // profile 2
        Same(PaintImage::Down, skin.mainRects[9]),                                               // main tab
    };
    EXPECT_EQ(plan.copies, expected);
}

TEST_F(PaintPlanTest, StatusLineIsYellowOnEveryPage)
{
    // The rest of the state is untouched, so this also fixes the default: the driver counts as
    // running.
    for (int page = 0; page < 3; ++page) {
        state.page = page;
        const PaintPlan plan = Plan();
        const TextOp* status = Field(plan, 1);
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->text, "驱动运行中...");
        EXPECT_EQ(status->rgb, kTextYellow);
    }
}

TEST_F(PaintPlanTest, RunPromptAlternatesWithItsIndicator)
{
    state.page = 0;
    state.driverRunning = false;
    // Also selects the indicator, entry 68 + 3 = 71.
    state.runButton = 3;

    state.blinkOn = true;
    PaintPlan on = Plan();
    EXPECT_EQ(Field(on, 1)->text, "配置完成，请点击鼠标第[3]键运行驱动");
    EXPECT_TRUE(Has(on, Same(PaintImage::Over, skin.mainRects[71])));

    state.blinkOn = false;
    PaintPlan off = Plan();
    EXPECT_EQ(Field(off, 1)->text, "配置完成，请点击鼠标第[ ]键运行驱动");
    EXPECT_TRUE(Has(off, Same(PaintImage::Down, skin.mainRects[71])));
    EXPECT_FALSE(Has(off, Same(PaintImage::Over, skin.mainRects[71])));

    // The prompt's text shows on the other pages too, its indicator only on the main page.
    state.page = 2;
    EXPECT_EQ(Field(Plan(), 1)->text, "配置完成，请点击鼠标第[ ]键运行驱动");
    // Checked for any image, because the resting look would be as wrong here as the lit one.
    EXPECT_FALSE(CopiesInto(Plan(), skin.mainRects[71]));
}

TEST_F(PaintPlanTest, NoticeTakesTheStatusLinesPlace)
{
    const char* const unplugged = "鼠标已断开，请重新插入【岚枢】USB鼠标";
    const char* const awaited = "请插入【岚枢】USB鼠标";
    const char* const repaired = "配置文件已损坏，已恢复默认设置";
    constexpr MouseAbsence none = MouseAbsence::None;
    // The rows fix the precedence: a missing mouse comes first, then the run prompt while the
    // driver is stopped, then the note about repaired settings, and the running text last.
    struct Case {
        MouseAbsence mouse;
        bool repaired, running;
        const char* text;
    } cases[] = {
        {none, false, false, "配置完成，请点击鼠标第[3]键运行驱动"},
        {none, false, true, "驱动运行中..."},
        {none, true, true, repaired},
        {none, true, false, "配置完成，请点击鼠标第[3]键运行驱动"},  // the run click comes first
        // The mouse matters before anything else.
        {MouseAbsence::Unplugged, false, true, unplugged},
        {MouseAbsence::Unplugged, true, false, unplugged},
        {MouseAbsence::Awaited, false, false, awaited},
        {MouseAbsence::Awaited, true, false, awaited},
    };
    state.runButton = 3;
    // The lit phase is needed for the expected "[3]"; in the dark phase the prompt shows a blank
    // instead of the digit.
    state.blinkOn = true;
    for (const Case& c : cases) {
        state.driverRunning = c.running;
        // Where there is nothing to announce, the plan falls back to its own status text, which
        // the first two rows check.
        state.statusNotice = StatusNotice(nullptr, c.mouse, c.repaired, c.running);
        for (int page = 0; page < 3; ++page) {
            state.page = page;
            const PaintPlan plan = Plan();
            ASSERT_NE(Field(plan, 1), nullptr);
            EXPECT_EQ(Field(plan, 1)->text, c.text)
                << static_cast<int>(c.mouse) << c.repaired << c.running << " page " << page;
            EXPECT_EQ(Field(plan, 1)->rgb, kTextYellow);
        }
    }
}

TEST_F(PaintPlanTest, RunPromptStaysInPlaceWhileItBlinks)
{
    // As in the real font, a blank is narrower than a digit.
    const TextMeasure proportional = [](const std::string& s) {
        // A blank is 4 px narrower than a digit. Centred on its own width, the dark text would
        // start about 2 px further right, so both phases must be placed by the same width.
        int32_t width = 0;
        for (unsigned char c : s)
            if ((c & 0xC0) != 0x80)
                width += c == ' ' ? 3 : 7;
        return TextSize{width, 13};
    };
    state.page = 0;
    state.driverRunning = false;
    state.runButton = 3;
    state.blinkOn = true;
    const PaintPlan on = BuildPaintPlan(skin, state, proportional);
    state.blinkOn = false;
    const PaintPlan off = BuildPaintPlan(skin, state, proportional);
    ASSERT_TRUE(Field(on, 1) && Field(off, 1));
    EXPECT_EQ(Field(off, 1)->x, Field(on, 1)->x);
    EXPECT_EQ(Field(off, 1)->y, Field(on, 1)->y);
}

TEST_F(PaintPlanTest, ButtonFunctionTexts)
{
    state.page = 0;
    // Macro codes start at 41: 45 - 41 = 4 picks record 4, counted from 0. Code 53 would be record
    // 12, one past the last of the twelve.
    state.buttonFunc = {1, 45, 26, 0, 55, 53};
    // At the default 50 px only 25 would be left for text, too little for "macro4" at 42 px, which
    // would then be elided.
    for (int f = 17; f <= 22; ++f)
        skin.mainRects[f].width = 120;  // room for every name
    const PaintPlan plan = Plan();
    struct Case {
        int field;
        std::string text;
    } cases[] = {
        {17, "F1"}, {18, "macro4"},  // code 45 names macro record 4, not function name 45
        {19, "F26"}, {20, ""},       // no function
        {21, ""},                    // outside the catalogue
        {22, ""},                    // a macro code without a macro record
    };
    for (const Case& c : cases) {
        const TextOp* t = Field(plan, c.field);
        ASSERT_NE(t, nullptr) << c.field;
        EXPECT_EQ(t->text, c.text) << c.field;
        EXPECT_EQ(t->x, skin.mainRects[c.field].x + 5) << "function names are left-aligned";
        // The vertical place is still centred: (20 - 13) / 2 = 3 px down.
        EXPECT_EQ(t->y, skin.mainRects[c.field].y + (20 - 13) / 2);
    }
}

TEST_F(PaintPlanTest, LongMacroNamesAreElidedInsideTheirFunctionBox)
{
    state.page = 0;
    // Codes 41 and 42 name macro records 0 and 1, the two long names set below.
    state.buttonFunc = {41, 42, 1, 2, 3, 4};
    state.macroNames = {"abcdefghijklmnopqrs", "宏名称很长的一个宏名称很长的一个宏名称"};  // 19 characters each
    skin.mainRects[17].width = 100;
    skin.mainRects[18].width = 120;
    const PaintPlan plan = Plan();
    // 100 - 5 - 20 = 75 px: ten characters of 7 px, the last one "…".
    EXPECT_EQ(Field(plan, 17)->text, "abcdefghi…");
    // 120 - 5 - 20 = 95 px hold thirteen characters of 7 px, one of which is the ellipsis. Lengths
    // go by character, so a multi-byte one is not cut in half.
    EXPECT_EQ(Field(plan, 18)->text, "宏名称很长的一个宏名称很…");  // 95 px: twelve characters and "…"
    EXPECT_EQ(Field(plan, 18)->x, skin.mainRects[18].x + 5);
    // A name that fits is left whole; a box too narrow for anything shows "…".
    EXPECT_EQ(ElideText("abc", 21, &Measure), "abc");
    EXPECT_EQ(ElideText("abc", 3, &Measure), "…");
}

// The hover and pressed looks are teal (the record button red): the texts
// on them stay white, which reads on both.
TEST_F(PaintPlanTest, HoveredAndPressedLabelsStayWhite)
{
    state.page = 0;
    state.hoverMain = 18;
    EXPECT_EQ(Field(Plan(), 18)->rgb, kTextWhite);
    state.pressed = true;
    EXPECT_EQ(Field(Plan(), 18)->rgb, kTextWhite);
    state.pressed = false;

    state.hoverMain = 4;
    EXPECT_EQ(Field(Plan(), 4)->rgb, kTextWhite);
    // The status line keeps its yellow even under the pointer.
    state.hoverMain = 1;
    EXPECT_EQ(Field(Plan(), 1)->rgb, kTextYellow);
}

TEST_F(PaintPlanTest, ColourPageShowsTheAppliedDpiNotTheSlider)
{
    state.page = 2;
    state.dpiLevel = 1;
    struct Case {
        int step;
        const char* text;
    } cases[] = {{0, "3200"}, {1, "1200"}, {2, "1600"}, {3, "2000"}, {4, "2400"}, {9, "1200"}, {-1, "1200"}};
    for (const Case& c : cases) {
        // Only the current level, index 1, gets the step under test. The others stay at 4, which
        // reads "2400", so picking the wrong level would show.
        state.dpiValue = {4, c.step, 4, 4};
        const PaintPlan plan = Plan();
        // Entry 9 of the colour table, whose fields start at 17.
        const TextOp* t = Field(plan, 17 + 9);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->text, c.text) << "step " << c.step;
    }
    state.dpiValue = {4, 0, 4, 4};
    // The second knob now stands at the right end of its range, yet the text must still follow
    // dpiValue.
    state.dpiSlider = {49, 54, 59, 64};  // the knobs moved on the main page
    const PaintPlan moved = Plan();
    ASSERT_NE(Field(moved, 26), nullptr);
    EXPECT_EQ(Field(moved, 26)->text, "3200");

    // A hand-edited level outside 0 to 3 reads no table.
    state.dpiLevel = 7;
    // Falls back to the same text as an unknown step.
    EXPECT_EQ(Field(Plan(), 26)->text, "1200");
}

TEST_F(PaintPlanTest, ColourPageTextsAndCount)
{
    state.page = 2;
    const PaintPlan plan = Plan();
    // 17 texts from the main table, fields 0 to 16, and 11 from the colour table, fields 17 to 27.
    // The swatch, colour entry 11, has no text.
    EXPECT_EQ(plan.texts.size(), 28u);
    EXPECT_EQ(Field(plan, 17)->text, "C0");
    EXPECT_EQ(Field(plan, 27)->text, "C10");
    EXPECT_EQ(Field(plan, 16)->text, "M16");
}

// Each level's switch names the way it stands, and only the current level's
// radio is filled.
TEST_F(PaintPlanTest, LevelSwitchesSayTheirStateAndTheCurrentRadioFills)
{
    state.page = 0;
    state.dpiEnabled = {1, 0, 1, 0};
    for (int level = 0; level < 4; ++level) {
        // Levels 1 and 3 are switched off here and still fill their radio when current: the fill
        // depends on the level alone.
        state.dpiLevel = level;
        const PaintPlan plan = Plan();
        for (int l = 0; l < 4; ++l) {
            EXPECT_EQ(Field(plan, 27 + l)->text, state.dpiEnabled[static_cast<size_t>(l)] ? "开启" : "关闭");
            // Compared with l == level, so a second filled radio fails as well as a missing one.
            EXPECT_EQ(Has(plan, Same(PaintImage::Down, skin.mainRects[41 + l])), l == level)
                << "radio " << l << " with level " << level << " current";
        }
    }
}

TEST_F(PaintPlanTest, RecordingLook)
{
    state.page = 1;
    state.recording = true;
    state.keyDownCount = 3;
    state.keyUpCount = 2;
    PaintPlan plan = Plan();
    // The record button keeps its pressed look for as long as recording lasts, with no pointer on
    // it.
    EXPECT_TRUE(Has(plan, Same(PaintImage::Down, skin.advancedRects[4])));
    EXPECT_EQ(Field(plan, 17 + 4)->text, "停止");
    EXPECT_EQ(Field(plan, 17 + 14)->text, "↓3");
    EXPECT_EQ(Field(plan, 17 + 15)->text, "↑2");

    state.recording = false;
    plan = Plan();
    EXPECT_FALSE(Has(plan, Same(PaintImage::Down, skin.advancedRects[4])));
    EXPECT_EQ(Field(plan, 17 + 4)->text, "录制");
}

TEST_F(PaintPlanTest, AdvancedPageLayer)
{
    state.page = 1;
    state.hoverAdvanced = 2;
    state.dpiSpeed = 9;
    state.macroMode2 = 1;
    state.curMacroRepeatMode = 1;
    const PaintPlan plan = Plan();
    // dpiSpeed holds an entry number itself, hence 9. Main entries 4 and 10 are the default first
    // profile, 3 + 1, and the tab of page 1, 9 + 1.
    std::vector<CopyOp> expected = {
        Same(PaintImage::Over, skin.advancedRects[2]),
        Same(PaintImage::Down, skin.advancedRects[9]),
        Same(PaintImage::Down, skin.advancedRects[7]),
        Same(PaintImage::Down, skin.advancedRects[6]),
        Same(PaintImage::Down, skin.mainRects[4]),
        Same(PaintImage::Down, skin.mainRects[10]),
    };
    EXPECT_EQ(plan.copies, expected);
    EXPECT_EQ(Field(plan, 17 + 2)->rgb, kTextWhite);
    // The same 17 main texts as on the colour page, plus 20 from the advanced table.
    EXPECT_EQ(plan.texts.size(), 37u);
}

TEST_F(PaintPlanTest, OverflowingTextIsCentredOnItsEntry)
{
    state.page = 0;
    skin.mainLabels[23] = "abcde";        // 35 px in a 50 px entry
    skin.mainLabels[24] = "abcdefghijk";  // 77 px: overflows on both sides
    skin.mainRects[25] = SkinRect{100, 100, 20, 20};
    skin.mainLabels[25] = "abcdefghijklm";  // 91 px in 20: (20 - 91) / 2 = -35, toward zero
    const PaintPlan plan = Plan();
    // (50 - 35) / 2 = 7.5, cut to 7.
    EXPECT_EQ(Field(plan, 23)->x, skin.mainRects[23].x + 7);
    // (50 - 77) / 2 = -13.5 becomes -13; rounding down would give -14 and shift the text by a
    // pixel.
    EXPECT_EQ(Field(plan, 24)->x, skin.mainRects[24].x - 13);
    EXPECT_EQ(Field(plan, 25)->x, 100 - 35);
    EXPECT_EQ(Field(plan, 25)->y, 100 + 3);
}

TEST_F(PaintPlanTest, HandEditedExtremePlacesKeepTextsInTheIntRange)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    state.page = 0;
    state.buttonFunc[0] = 1;
    // Adding the 5 px indent would pass the largest int by 3, so the result must stop at the
    // limit.
    skin.mainRects[17] = SkinRect{kMax - 2, 0, 50, 20};  // function label: x + 5
    skin.mainRects[26] = SkinRect{kMax, 0, kMax, 20};
    // Here even the height minus the text height leaves the 32-bit range, before y is added; the
    // expected place is the lower limit.
    skin.mainRects[27] = SkinRect{0, kMin, 10, kMin};
    const PaintPlan plan = Plan();
    EXPECT_EQ(Field(plan, 17)->x, kMax);
    EXPECT_EQ(Field(plan, 26)->x, kMax);
    EXPECT_EQ(Field(plan, 27)->y, kMin);
}

TEST_F(PaintPlanTest, LedPreviewSwatch)
{
    state.page = 2;
    const SkinRect& swatch = skin.colorRects[11];
    struct Case {
        bool dark;
        int level;
        // No value means that no copy at all goes to the swatch, so the resting image stays
        // visible.
        std::optional<PaintImage> source;
    } cases[] = {
        {false, 0, PaintImage::Blue},
        {false, 1, std::nullopt},
        {false, 2, PaintImage::Over},
        {false, 3, PaintImage::Down},
        {false, 9, std::nullopt},
        {true, 1, PaintImage::Gray},
        {true, 3, PaintImage::Gray},
    };
    // A dark preview takes the gray image at either level tried; a lit one picks its image by
    // level, and an unknown level such as 9 draws nothing.
    for (const Case& c : cases) {
        state.ledPreviewDark = c.dark;
        state.ledPreviewLevel = c.level;
        const PaintPlan plan = Plan();
        if (c.source)
            EXPECT_TRUE(Has(plan, Same(*c.source, swatch))) << c.dark << " " << c.level;
        else
            EXPECT_FALSE(CopiesInto(plan, swatch)) << "index 1 keeps the resting image's pink";
    }
}

TEST_F(PaintPlanTest, EntriesOutsideTheirTableDrawNothing)
{
    state.page = 0;
    state.dpiLevel = 40;                  // indicator 105
    state.dpiSlider = {200, -3, 80, 45};  // only 45 is an entry
    state.driverRunning = false;
    state.runButton = 30;  // indicator 98
    PaintPlan plan = Plan();
    int sliders = 0;
    for (const CopyOp& op : plan.copies)
        sliders += op.source == PaintImage::Slider;
    // Only the knob at 45 remains; 200, -3 and 80 are skipped one by one without dropping the
    // valid one.
    EXPECT_EQ(sliders, 1);

    state.page = 1;
    state.dpiSpeed = 77;
    plan = Plan();
    EXPECT_EQ(plan.copies.size(), 2u);  // only the current profile and the advanced tab

    state.page = 2;
    state.ledStatus = -1;
    state.hoverColor = 12;
    plan = Plan();
    // The status of -1 must not be taken for the first mode, which would fill entry 0.
    EXPECT_FALSE(CopiesInto(plan, skin.colorRects[0]));
}

TEST_F(PaintPlanTest, EmptyEntriesAreNotCopied)
{
    state.page = 0;
    // Entry 9 is the main page's own tab, which is normally copied here. Its new corner (5, 5) is
    // off the grid, so a copy found there could come from no other entry.
    skin.mainRects[9] = SkinRect{5, 5, 0, 10};  // a key missing from the skin
    EXPECT_FALSE(CopiesInto(Plan(), skin.mainRects[9]));
}

}  // namespace
