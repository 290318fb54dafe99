/*
 * Works out what a page shows as plain data: image copies, focus rings and placed texts, with
 * nothing drawn here. BuildPaintPlan runs a Planner once over the skin, the state and a text
 * measure. The planner first adds the copies for the page's own entries, then those for the strip
 * shared by the pages, then the texts and last the ring. Lookups that find no rectangle add
 * nothing, so most state values need no check before use. The free functions supply image names,
 * status wording, shortened text and centred positions.
 */
#include "core/window/paint_plan.h"

#include "core/profile/function_codes.h"
#include "core/texts.h"
#include "core/window/animation.h"

#include <algorithm>
#include <limits>

namespace {

// Saturates, so a position computed from extreme skin coordinates stops at the limit instead of
// wrapping round.
int32_t ClampToInt32(int64_t v)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Null for an index outside the table, which the users of the result take as nothing to draw. This
// is how a level or entry number out of range in the state passes without reading beyond the
// array.
template <size_t N> const SkinRect* EntryOf(const std::array<SkinRect, N>& table, int index)
{
    if (index < 0 || index >= static_cast<int>(N))
        return nullptr;
    return &table[static_cast<size_t>(index)];
}

// Good for one Build, which moves the plan out. It keeps references to its arguments, so they must
// outlive it; BuildPaintPlan creates and uses it within one expression.
class Planner {
public:
    Planner(const SkinLayout& skin, const PaintState& s, const TextMeasure& measure)
        : m_skin(skin), m_s(s), m_measure(measure)
    {
        m_plan.page = s.page;
    }

    PaintPlan Build()
    {
        // The strip's copies come after the page's in the list. On the main page a hovered strip
        // entry is added by PageLayer too, and the copy Strip chooses for it is the later of the
        // two.
        PageLayer();
        Strip();
        Texts();
        // The focus ring in the colour that marks the current choice, so it
        // reads as the skin's own.
        if (!m_s.focusRing.Empty())
            m_plan.rings.push_back({m_s.focusRing, kTextAccent});
        // A member is not moved out by a plain return; without the move the whole plan would be
        // copied.
        return std::move(m_plan);
    }

private:
    // Copy of a table entry from the same place of another image.
    void Copy(PaintImage source, const SkinRect* r)
    {
        // Takes the result of a lookup unchecked, null included, so callers need no test of their
        // own.
        if (!r || r->Empty())
            return;
        m_plan.copies.push_back({source, r->x, r->y, r->x, r->y, r->width, r->height});
    }
    void CopyMain(PaintImage source, int entry) { Copy(source, EntryOf(m_skin.mainRects, entry)); }

    void PageLayer()
    {
        // Each page has its own hover index; the one for the main table matters on the other pages
        // only to Strip.
        const int hover = m_s.page == kPageMain ? m_s.hoverMain
            : m_s.page == kPageAdvanced         ? m_s.hoverAdvanced
                                                : m_s.hoverColor;
        if (hover != kNoHit) {
            const PaintImage look = m_s.pressed ? PaintImage::Down : PaintImage::Over;
            if (m_s.page == kPageMain)
                CopyMain(look, hover);
            else if (m_s.page == kPageAdvanced)
                Copy(look, EntryOf(m_skin.advancedRects, hover));
            else
                Copy(look, EntryOf(m_skin.colorRects, hover));
        }
        if (m_s.page == kPageMain)
            MainPage();
        else if (m_s.page == kPageAdvanced)
            AdvancedPage();
        else if (m_s.page == kPageColour)
            ColorPage();
    }

    void MainPage()
    {
        CopyMain(PaintImage::Down, kMainDpiIndicatorFirst + m_s.dpiLevel);
        // The current level's radio is filled, as its indicator is lit.
        CopyMain(PaintImage::Down, kMainDpiLevelFirst + m_s.dpiLevel);
        // For each DPI level, the slider knob on the chosen step and the lit look of its switch.
        // dpiSlider holds the table entry of the step, so it is looked up directly.
        for (int i = 0; i < 4; ++i) {
            // The knob is the slider image's top-left block, as big as the entry.
            if (const SkinRect* e = EntryOf(m_skin.mainRects, m_s.dpiSlider[i]); e && !e->Empty())
                m_plan.copies.push_back({PaintImage::Slider, 0, 0, e->x, e->y, e->width, e->height});
            if (m_s.dpiEnabled[i] == 1)
                CopyMain(PaintImage::Down, kMainDpiEnableFirst + i);
        }
        CopyMain(PaintImage::Down, m_s.wheelStatus == 0 ? kMainWheelOff : kMainWheelOn);
        // The button the user must press flashes between two looks while the driver is not
        // running. runButton counts from 1, hence the - 1: button 1 is the entry
        // kMainRunPromptFirst.
        if (!m_s.driverRunning)
            CopyMain(m_s.blinkOn ? PaintImage::Over : PaintImage::Down, kMainRunPromptFirst - 1 + m_s.runButton);
    }

    void AdvancedPage()
    {
        if (m_s.recording)
            Copy(PaintImage::Down, EntryOf(m_skin.advancedRects, kAdvancedRecord));
        // dpiSpeed is itself an entry of the advanced table, so no offset is added, unlike the DPI
        // level on the main page.
        Copy(PaintImage::Down, EntryOf(m_skin.advancedRects, m_s.dpiSpeed));
        if (m_s.macroMode2 != 0)
            Copy(PaintImage::Down, EntryOf(m_skin.advancedRects, kAdvancedMacroMode2));
        if (m_s.curMacroRepeatMode == 1)
            Copy(PaintImage::Down, EntryOf(m_skin.advancedRects, kAdvancedRepeatMode));
    }

    void ColorPage()
    {
        Copy(PaintImage::Down, EntryOf(m_skin.colorRects, m_s.ledStatus));
        const SkinRect* swatch = EntryOf(m_skin.colorRects, kColourSwatch);
        // A dark preview overrides the level, so the return keeps a second copy from landing on
        // the swatch.
        if (m_s.ledPreviewDark) {
            Copy(PaintImage::Gray, swatch);
            return;
        }
        switch (m_s.ledPreviewLevel) {
        case 0:
            Copy(PaintImage::Blue, swatch);
            break;
        case 2:
            Copy(PaintImage::Over, swatch);
            break;
        case 3:
            Copy(PaintImage::Down, swatch);
            break;
        default:
            break;  // 1 is the resting image's own pink
        }
    }

    void Strip()
    {
        const int tab = m_s.page == kPageMain ? kMainTabMain
            : m_s.page == kPageAdvanced       ? kMainTabAdvanced
                                              : kMainTabColour;
        // The order of the tests is the priority. The current profile keeps its pressed look even
        // under the pointer, while the tab of the page shown gives way to the hover look. With
        // curConfig 2 the entry is kMainProfileFirst + 1.
        for (int i = 0; i <= kMainStripLast; ++i) {
            if (i == m_s.curConfig + kMainProfileFirst - 1)
                CopyMain(PaintImage::Down, i);
            else if (i == m_s.hoverMain)
                CopyMain(m_s.pressed ? PaintImage::Down : PaintImage::Over, i);
            else if (i == tab)
                CopyMain(PaintImage::Down, i);
        }
    }

    // measuredAs: the text whose size places this one (the same text when null).
    void Text(int field, const std::string& text, const SkinRect* r, bool leftAligned, uint32_t rgb,
        const std::string* measuredAs = nullptr)
    {
        if (!r)
            return;
        // Without a measure the default size is used, and the text is still added to the plan.
        const TextSize size = m_measure ? m_measure(measuredAs ? *measuredAs : text) : TextSize{};
        const int32_t x = leftAligned ? ClampToInt32(int64_t{r->x} + 5) : CentredTextStart(r->x, r->width, size.width);
        const int32_t y = CentredTextStart(r->y, r->height, size.height);
        m_plan.texts.push_back({field, text, x, y, rgb});
    }

    // Codes count from 1, so code 1 reads element 0 of the function names. Codes from
    // FUNC_MACRO_FIRST on are looked up among the macro names instead. Anything outside the known
    // range gives an empty text.
    std::string FunctionText(int code) const
    {
        if (code < 1 || code > kFunNameCount)
            return {};
        if (code >= FUNC_MACRO_FIRST) {
            // Codes 53 and 54 have no macro record; they show nothing rather
            // than reading past the table.
            const int m = code - FUNC_MACRO_FIRST;
            return m < static_cast<int>(m_s.macroNames.size()) ? m_s.macroNames[static_cast<size_t>(m)] : std::string();
        }
        return m_skin.functionNames[static_cast<size_t>(code - 1)];
    }

    void Texts()
    {
        // Text fields: the main page's own entries, or the strip followed by
        // the other page's labelled entries.
        const int count = m_s.page == kPageColour ? kMainStripLast + 1 + kColourLabelledCount
            : m_s.page == kPageAdvanced           ? kMainStripLast + 1 + kAdvancedEntryCount
                                                  : kMainLabelledCount;
        // A notice takes the place of the usual status text completely, blinking digit included.
        const bool notice = !m_s.statusNotice.empty();
        const std::string status
            = notice ? m_s.statusNotice : StatusText(m_s.texts, m_s.driverRunning, m_s.runButton, m_s.blinkOn);
        // Both blink phases are placed as the one with the digit: a blank is
        // narrower, and centring each phase on its own made the line jump.
        const std::string statusPlace
            = notice ? m_s.statusNotice : StatusText(m_s.texts, m_s.driverRunning, m_s.runButton, true);
        // The field number runs on from the strip into the page's own entries, so on the other
        // pages the first entry after the strip is field kMainStripLast + 1 and reads index 0 of
        // the page's table.
        for (int f = 0; f < count; ++f) {
            const uint32_t base = f == kMainStatus ? kTextYellow : kTextWhite;
            if (m_s.page == kPageMain && f >= kMainButtonFunctionFirst && f <= kMainButtonFunctionLast) {
                const int code = m_s.buttonFunc[static_cast<size_t>(f - kMainButtonFunctionFirst)];
                // A long macro name stays inside its box, clear of the arrow.
                const SkinRect* box = EntryOf(m_skin.mainRects, f);
                // The 5 is the left margin that Text adds to left-aligned text; leaving it out
                // would let a name of full width run into the arrow's room.
                const std::string text = box
                    ? ElideText(FunctionText(code), box->width - 5 - kFunctionArrowRoom, m_measure)
                    : std::string();
                Text(f, text, box, true, base);
            } else if (m_s.page == kPageMain && f >= kMainDpiEnableFirst && f <= kMainDpiEnableLast) {
                // The switch says which way it stands, not what a click does.
                const bool on = m_s.dpiEnabled[static_cast<size_t>(f - kMainDpiEnableFirst)] == 1;
                Text(f,
                    on ? Translated(m_s.texts, KVO_TR("PaintPlan", "开启"))
                       : Translated(m_s.texts, KVO_TR("PaintPlan", "关闭")),
                    EntryOf(m_skin.mainRects, f), false, base);
            } else if (m_s.page == kPageMain || f <= kMainStripLast) {
                // Only the status line has its label replaced, and only it passes a separate text
                // for measuring.
                const std::string& label = f == kMainStatus ? status : m_skin.mainLabels[static_cast<size_t>(f)];
                Text(f, label, EntryOf(m_skin.mainRects, f), false, base, f == kMainStatus ? &statusPlace : nullptr);
            } else if (m_s.page == kPageColour) {
                const int k = f - kMainStripLast - 1;
                // The DPI value is worked out from the current level's step, so whatever the skin
                // has as a label for this entry is not shown.
                const std::string text = k == kColourDpiValue ? std::to_string(DpiOfStep(DpiStepOfCurrentLevel()))
                                                              : m_skin.colorLabels[static_cast<size_t>(k)];
                Text(f, text, EntryOf(m_skin.colorRects, k), false, base);
            } else {
                const int k = f - kMainStripLast - 1;
                std::string text = m_skin.advancedLabels[static_cast<size_t>(k)];
                // Unlike the DPI switches, this button names what a click will do: stop while
                // recording, record otherwise.
                if (k == kAdvancedRecord)
                    text = m_s.recording ? Translated(m_s.texts, KVO_TR("PaintPlan", "停止"))
                                         : Translated(m_s.texts, KVO_TR("PaintPlan", "录制"));
                else if (k == kAdvancedKeyDownCount)
                    text = "↓" + std::to_string(m_s.keyDownCount);
                else if (k == kAdvancedKeyUpCount)
                    text = "↑" + std::to_string(m_s.keyUpCount);
                Text(f, text, EntryOf(m_skin.advancedRects, k), false, base);
            }
        }
    }

    int DpiStepOfCurrentLevel() const
    {
        // A level outside 0 to 3 (hand-edited file) reads no applied step.
        if (m_s.dpiLevel < 0 || m_s.dpiLevel > 3)
            return -1;
        return m_s.dpiValue[static_cast<size_t>(m_s.dpiLevel)];
    }

    const SkinLayout& m_skin;
    const PaintState& m_s;
    const TextMeasure& m_measure;
    PaintPlan m_plan;
};

}  // namespace

// Any page number other than advanced or colour gets the main page's images.
PageImageFiles PageImages(int page)
{
    switch (page) {
    case kPageAdvanced:
        return {"/advanced_normal.jpg", "/advanced_over.jpg", "/advanced_down.jpg"};
    case kPageColour:
        return {"/color_normal_pink.jpg", "/color_over_red.jpg", "/color_down_purple.jpg"};
    default:
        return {"/main_normal.jpg", "/main_over.jpg", "/main_down.jpg"};
    }
}

// Over and Down depend on the page; the slider, grey and blue images are the same file whatever
// the page.
const char* PaintImageFile(int page, PaintImage image)
{
    switch (image) {
    case PaintImage::Over:
        return PageImages(page).over;
    case PaintImage::Down:
        return PageImages(page).down;
    case PaintImage::Slider:
        return "/dpi_slider.jpg";
    case PaintImage::Gray:
        return "/color_normal_gray.jpg";
    case PaintImage::Blue:
        return "/color_over_blue.jpg";
    }
    return "";
}

std::string StatusText(const Texts* texts, bool driverRunning, int runButton, bool blinkOn)
{
    if (driverRunning)
        return Translated(texts, KVO_TR("PaintPlan", "驱动运行中..."));
    // While blinking the number gives way to a space, so the line keeps its length.
    return FillText(Translated(texts, KVO_TR("PaintPlan", "配置完成，请点击鼠标第[%1]键运行驱动")),
        {blinkOn ? std::to_string(runButton) : std::string(" ")});
}

// The first condition that holds wins, and a missing mouse outranks a repaired profile. The repair
// is told only while the driver runs, because a notice replaces the whole status line and would
// otherwise hide the prompt for the button to press. Empty means that StatusText applies.
std::string StatusNotice(const Texts* texts, MouseAbsence mouse, bool profileRepaired, bool driverRunning)
{
    if (mouse == MouseAbsence::Unplugged)
        return Translated(texts, KVO_TR("PaintPlan", "鼠标已断开，请重新插入【岚枢】USB鼠标"));
    if (mouse == MouseAbsence::Awaited)
        return Translated(texts, KVO_TR("PaintPlan", "请插入【岚枢】USB鼠标"));
    if (profileRepaired && driverRunning)
        return Translated(texts, KVO_TR("PaintPlan", "配置文件已损坏，已恢复默认设置"));
    return {};
}

std::string RecordingNotice(const Texts* texts, bool recording, bool windowKeysOnly)
{
    return recording && windowKeysOnly ? Translated(texts, KVO_TR("PaintPlan", "录制中：只记录在本窗口中按下的键"))
                                       : std::string();
}

// Shortens from the end until the text with its ellipsis fits in width. Text that already fits
// comes back unchanged, as does any text when there is no measure.
std::string ElideText(const std::string& utf8, int32_t width, const TextMeasure& measure)
{
    if (!measure || measure(utf8).width <= width)
        return utf8;
    static const std::string kEllipsis = "…";
    std::string cut = utf8;
    while (!cut.empty()) {
        // Drop one whole UTF-8 character from the end.
        size_t end = cut.size() - 1;
        // Continuation bytes have the form 10xxxxxx, so this walks back to the byte that starts
        // the character. For the bytes E2 80 A6 it passes A6 and 80 and stops at E2, and the erase
        // then removes all three.
        while (end > 0 && (static_cast<unsigned char>(cut[end]) & 0xC0) == 0x80)
            --end;
        cut.erase(end);
        if (measure(cut + kEllipsis).width <= width)
            return cut + kEllipsis;
    }
    // Reached when not even the ellipsis alone fits, or when the text was empty and still measured
    // too wide.
    return kEllipsis;
}

// Text larger than its box sticks out on both sides instead of being held at the start. Start 100
// and extent 50 give 115 for size 20, and 90 for size 70.
int32_t CentredTextStart(int32_t start, int32_t extent, int32_t size)
{
    return ClampToInt32(int64_t{start} + (int64_t{extent} - size) / 2);
}

// The steps are not in order of their DPI: step 0 is the highest. The default covers step 1 and
// also the -1 that stands for a level out of range, so both read 1200.
int DpiOfStep(int step)
{
    switch (step) {
    case 0:
        return 3200;
    case 2:
        return 1600;
    case 3:
        return 2000;
    case 4:
        return 2400;
    default:
        return 1200;
    }
}

PaintPlan BuildPaintPlan(const SkinLayout& skin, const PaintState& state, const TextMeasure& measure)
{
    return Planner(skin, state, measure).Build();
}
