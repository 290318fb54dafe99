/*
 * Turns keys into requests to the window and names the painted entries for the accessibility
 * layer. Candidates lists what a page has, PageItems drops what cannot be shown or clicked and
 * sorts the rest with ReadingOrder, and FocusOrder keeps the items that take the focus. KeyPressed
 * moves a stop through that order and answers arrows and Enter with a click on an entry, at a
 * point ClickPointOf has checked against EntryAt. The stop in KeyboardState is only a position in
 * FocusOrder, so it means something for one page and one skin. The profile is read and never
 * written here: a choice changes only when the window carries out the click.
 */
#include "core/window/keyboard.h"

#include "core/profile/profile.h"
#include "core/window/animation.h"
#include "core/window/pointer.h"

#include <algorithm>
#include <limits>

namespace {

// Main entries that only carry a label the keyboard names others by.
constexpr int kMainLevelRowFirst = 37;  // "档位 1" to "档位 4", the rows of the DPI table
constexpr int kMainCurrentLevelLabel = 25;
constexpr int kMainDpiValueLabel = 26;
constexpr int kMainWheelLabel = 31;
constexpr int kAdvancedSpeedLabel = 19;
constexpr int kColourModeLabel = 5;

// Saturates instead of wrapping, so a sum or difference that leaves the 32-bit range ends at the
// nearest limit and not at a coordinate of the opposite sign.
int32_t Clamp32(int64_t v)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Null both for an index outside its table and for the whole Control table, whose places are
// separate fields of the skin; ControlPlace looks those up. The pointer leads into skin and lives
// no longer than it.
const SkinRect* RectOf(const SkinLayout& skin, EntryTable table, int index)
{
    // Generic, so the one range check serves arrays of different lengths.
    auto pick = [index](const auto& rects) -> const SkinRect* {
        if (index < 0 || index >= static_cast<int>(rects.size()))
            return nullptr;
        return &rects[static_cast<size_t>(index)];
    };
    switch (table) {
    case EntryTable::Main:
        return pick(skin.mainRects);
    case EntryTable::Colour:
        return pick(skin.colorRects);
    case EntryTable::Advanced:
        return pick(skin.advancedRects);
    case EntryTable::Control:
        break;
    }
    return nullptr;
}

// The case numbers are the control numbers used throughout: PageItem::first of a Control item,
// focusedControl and KeyOutcome::focusControl. Changing them here means changing kLabelOf in
// ItemName as well.
const SkinRect* ControlPlace(const SkinLayout& skin, int control)
{
    switch (control) {
    case 0:
        return &skin.repeatEditPlace;
    case 1:
        return &skin.macroNameEditPlace;
    case 2:
        return &skin.macroListPlace;
    case 3:
        return &skin.eventListPlace;
    default:
        return nullptr;
    }
}

// An empty rectangle counts as nothing, not as a point at its corner, so a union can be built up
// from an empty start. Example: x 10 width 20 with x 50 width 10 gives x 10 width 50, the space
// between them included.
SkinRect Union(const SkinRect& a, const SkinRect& b)
{
    if (a.Empty())
        return b;
    if (b.Empty())
        return a;
    // Widened before adding, because x + width of two valid 32-bit values can overflow.
    const int64_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int64_t right = std::max(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
    const int64_t bottom = std::max(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
    return {Clamp32(left), Clamp32(top), Clamp32(right - left), Clamp32(bottom - top)};
}

// Splits ids into bands along one axis wherever no rectangle crosses; gap
// is the widest space between two bands, before band widest.
struct Split {
    std::vector<std::vector<int>> bands;
    // Below zero so that two bands that merely touch, with a space of 0, still count as a gap and
    // set widest.
    int64_t gap = -1;
    // At least 1 as soon as there are two bands, so the bands before it and those from it on are
    // both non-empty. Cut relies on this to end its recursion.
    size_t widest = 0;
};
// Sweeps the rectangles in order of their start and opens a new band whenever one begins at or
// after everything seen so far has ended. With horizontal the bands are rows, otherwise columns.
// Example for rows: spans 0..10, 5..20 and 30..40 give the bands {0, 1} and {2}, a gap of 10 and
// widest 1.
Split Bands(const std::vector<SkinRect>& rects, std::vector<int> ids, bool horizontal)
{
    auto rect = [&](int i) -> const SkinRect& { return rects[static_cast<size_t>(i)]; };
    auto start = [&](int i) { return int64_t{horizontal ? rect(i).y : rect(i).x}; };
    auto across = [&](int i) { return int64_t{horizontal ? rect(i).x : rect(i).y}; };
    auto end
        = [&](int i) { return horizontal ? int64_t{rect(i).y} + rect(i).height : int64_t{rect(i).x} + rect(i).width; };
    // The position across and then the index break ties, so the result depends on the rectangles
    // alone and equal ones keep their order in the table. Cut uses this order as it stands when
    // nothing can be cut.
    std::stable_sort(ids.begin(), ids.end(), [&](int a, int b) {
        if (start(a) != start(b))
            return start(a) < start(b);
        if (across(a) != across(b))
            return across(a) < across(b);
        return a < b;
    });
    Split split;
    int64_t reach = std::numeric_limits<int64_t>::min();
    for (int i : ids) {
        if (split.bands.empty() || start(i) >= reach) {
            // There is no gap before the first band, and reach still holds the lowest 64-bit value
            // then, from which the subtraction could overflow. The strict comparison keeps the
            // first of several equally wide gaps.
            if (!split.bands.empty() && start(i) - reach > split.gap) {
                split.gap = start(i) - reach;
                split.widest = split.bands.size();
            }
            split.bands.emplace_back();
        }
        split.bands.back().push_back(i);
        // The maximum, not the end of the last rectangle: a tall one that started earlier may
        // reach past several short ones after it and must hold them in its band.
        reach = std::max(reach, end(i));
    }
    return split;
}

// Recursive cuts, each at the widest clean gap of either direction (rows on
// a tie), so a side column is read down before the content beside it even
// where their rows happen to leave a thin gap.
void Cut(const std::vector<SkinRect>& rects, std::vector<int> ids, std::vector<int>& out)
{
    // One rectangle or none needs no order; this is where the recursion ends.
    if (ids.size() <= 1) {
        out.insert(out.end(), ids.begin(), ids.end());
        return;
    }
    Split rows = Bands(rects, ids, true);
    Split columns = Bands(rects, ids, false);
    Split* chosen = nullptr;
    // Rows win when only they can be cut or when their gap is at least as wide. Example: a row gap
    // of 4 beside a column gap of 20 cuts the columns, so the left column is finished before the
    // right one begins.
    if (rows.bands.size() > 1 && (columns.bands.size() <= 1 || rows.gap >= columns.gap))
        chosen = &rows;
    else if (columns.bands.size() > 1)
        chosen = &columns;
    // Only the widest gap is cut, even when there are more bands, because each half may be better
    // cut in the other direction next. Without a choice, neither direction has a second band and
    // the rows hold everything in one.
    if (chosen) {
        std::vector<int> before, after;
        for (size_t b = 0; b < chosen->bands.size(); ++b)
            (b < chosen->widest ? before : after)
                .insert((b < chosen->widest ? before : after).end(), chosen->bands[b].begin(), chosen->bands[b].end());
        Cut(rects, std::move(before), out);
        Cut(rects, std::move(after), out);
        return;
    }
    // Rectangles that overlap both ways: top first, then left.
    for (const std::vector<int>& row : rows.bands)
        out.insert(out.end(), row.begin(), row.end());
}

// The highest index a press can hit in a table on this page. Away from the main page only the
// strip of the main table answers, since its other entries are not on show there. EntryAt and
// ClickPointOf both take the limit from here, so they agree on what is clickable.
int HotLast(int page, EntryTable table)
{
    switch (table) {
    case EntryTable::Main:
        return page == kPageMain ? kMainDpiSliderLast : kMainStripLast;
    case EntryTable::Colour:
        return kColourHoverLast;
    case EntryTable::Advanced:
        return kAdvancedHoverLast;
    case EntryTable::Control:
        break;
    }
    return -1;
}

// The items a page has, not yet ordered and not yet checked for a click point.
std::vector<PageItem> Candidates(const SkinLayout& skin, int page)
{
    std::vector<PageItem> items;
    // Adds one item for the entries first to last, its area being the union of their rectangles.
    // An index without a rectangle contributes nothing, and an item left with an empty area is
    // dropped later by Reachable.
    auto add = [&](EntryTable table, int first, int last, EntryRole role, bool focusable = true) {
        PageItem item{table, first, last, role, focusable, {}};
        for (int i = first; i <= last; ++i) {
            if (table == EntryTable::Control) {
                if (const SkinRect* r = ControlPlace(skin, i))
                    item.area = Union(item.area, *r);
            } else if (const SkinRect* r = RectOf(skin, table, i)) {
                item.area = Union(item.area, *r);
            }
        }
        items.push_back(item);
    };
    using R = EntryRole;
    // Save, import and export stay in the list on the other pages, but without the focus, so Tab
    // passes over them there.
    const bool main = page == kPageMain;
    add(EntryTable::Main, kMainSave, kMainSave, R::Button, main);
    add(EntryTable::Main, kMainStatus, kMainStatus, R::StatusLine, false);
    add(EntryTable::Main, kMainCancel, kMainCancel, R::Button);
    add(EntryTable::Main, kMainApply, kMainApply, R::Button);
    for (int e = kMainProfileFirst; e <= kMainProfileLast; ++e)
        add(EntryTable::Main, e, e, R::Radio);
    for (int e = kMainTabMain; e <= kMainTabColour; ++e)
        add(EntryTable::Main, e, e, R::PageTab);
    add(EntryTable::Main, kMainMinimise, kMainMinimise, R::Button);
    add(EntryTable::Main, kMainHide, kMainHide, R::Button);
    add(EntryTable::Main, kMainImport, kMainImport, R::Button, main);
    add(EntryTable::Main, kMainExport, kMainExport, R::Button, main);
    add(EntryTable::Main, kMainReset, kMainReset, R::Button);
    if (page == kPageMain) {
        for (int e = kMainButtonFunctionFirst; e <= kMainButtonFunctionLast; ++e)
            add(EntryTable::Main, e, e, R::MenuButton);
        for (int e = kMainDpiEnableFirst; e <= kMainDpiEnableLast; ++e)
            add(EntryTable::Main, e, e, R::CheckBox);
        add(EntryTable::Main, kMainWheelOff, kMainWheelOn, R::RadioGroup);
        add(EntryTable::Main, kMainDpiLevelFirst, kMainDpiLevelLast, R::RadioGroup);
        // Each slider owns kDpiSliderSteps entries in a row, one per step, and becomes a single
        // item; the next slider starts right after its last step.
        for (int first = kMainDpiSliderFirst; first <= kMainDpiSliderLast; first += kDpiSliderSteps)
            add(EntryTable::Main, first, first + kDpiSliderSteps - 1, R::Slider);
        // Plain labels. Entries 25, 26, 31 and 37 to 40 also lend their text to the names ItemName
        // builds for other items.
        for (int e : {23, 24, 25, 26, 31, 34, 35, 36, 37, 38, 39, 40})
            add(EntryTable::Main, e, e, R::Label, false);
    } else if (page == kPageAdvanced) {
        for (int e = kAdvancedImport; e <= kAdvancedRepeatCount; ++e)
            add(EntryTable::Advanced, e, e, R::Button);
        add(EntryTable::Advanced, kAdvancedRepeatMode, kAdvancedRepeatMode, R::CheckBox);
        add(EntryTable::Advanced, kAdvancedMacroMode2, kAdvancedMacroMode2, R::CheckBox);
        add(EntryTable::Advanced, kAdvancedDpiSpeedFirst, kAdvancedDpiSpeedLast, R::RadioGroup);
        // Control items are numbered as in ControlPlace and take their area from there, not from a
        // table of entries.
        add(EntryTable::Control, 0, 0, R::Edit);
        add(EntryTable::Control, 1, 1, R::Edit);
        add(EntryTable::Control, 2, 2, R::List);
        add(EntryTable::Control, 3, 3, R::List);
        for (int e = kAdvancedHoverLast; e < kAdvancedEntryCount; ++e)
            add(EntryTable::Advanced, e, e, R::Label, false);
    } else if (page == kPageColour) {
        add(EntryTable::Colour, kColourLedFirst, kColourLedLast, R::RadioGroup);
        for (int e = kColourHoverLast; e < kColourLabelledCount; ++e)
            add(EntryTable::Colour, e, e, R::Label, false);
    }
    return items;
}

// Labels and child controls need only a rectangle, as no click is ever sent to them. A painted
// item that takes the focus also needs a point where a click reaches it; for a group or slider its
// first entry decides for all.
bool Reachable(const SkinLayout& skin, int page, const PageItem& item)
{
    if (item.area.Empty())
        return false;
    if (item.table == EntryTable::Control || !item.focusable)
        return true;
    return ClickPointOf(skin, page, item.table, item.first).has_value();
}

// Lets the arrows step over members that a click would not choose.
bool Selectable(EntryTable table, int index, const Profile& profile)
{
    // A DPI level that is switched off cannot be made current.
    if (table == EntryTable::Main && index >= kMainDpiLevelFirst && index <= kMainDpiLevelLast)
        return profile.dpiEnabled[static_cast<size_t>(index - kMainDpiLevelFirst)];
    return true;
}

// With no point to click, the outcome stays None and the key goes on as if it were not the
// window's.
KeyOutcome ClickOutcome(const SkinLayout& skin, int page, EntryTable table, int index)
{
    KeyOutcome out;
    const std::optional<ClickPoint> at = ClickPointOf(skin, page, table, index);
    if (!at)
        return out;
    out.kind = KeyOutcome::Kind::Click;
    out.table = table;
    out.index = index;
    out.point = *at;
    return out;
}

// Translates a control number into a position in the focus order, or -1 when the page does not
// have that control; Tab then starts from an end of the page.
int StopOfControl(const std::vector<PageItem>& order, int control)
{
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i].table == EntryTable::Control && order[i].first == control)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

// Empty rectangles are left out before cutting, but the numbers returned are still positions in
// rects as passed in, so a caller can index its own list with them.
std::vector<int> ReadingOrder(const std::vector<SkinRect>& rects)
{
    std::vector<int> ids;
    for (size_t i = 0; i < rects.size(); ++i) {
        if (!rects[i].Empty())
            ids.push_back(static_cast<int>(i));
    }
    std::vector<int> out;
    Cut(rects, std::move(ids), out);
    return out;
}

// Focusable items and labels are ordered apart and then joined, so a label never comes between two
// focus stops. Reachable has already removed empty areas, so ordering loses no item.
std::vector<PageItem> PageItems(const SkinLayout& skin, int page)
{
    std::vector<PageItem> focusable, labels;
    for (const PageItem& item : Candidates(skin, page)) {
        if (!Reachable(skin, page, item))
            continue;
        (item.focusable ? focusable : labels).push_back(item);
    }
    auto ordered = [](const std::vector<PageItem>& items) {
        std::vector<SkinRect> areas;
        for (const PageItem& item : items)
            areas.push_back(item.area);
        std::vector<PageItem> out;
        for (int i : ReadingOrder(areas))
            out.push_back(items[static_cast<size_t>(i)]);
        return out;
    };
    std::vector<PageItem> all = ordered(focusable);
    // The status line leads the rest: it is what changes by itself.
    std::vector<PageItem> rest = ordered(labels);
    // Stable, so the remaining labels keep the reading order they were just given.
    std::stable_partition(rest.begin(), rest.end(), [](const PageItem& i) { return i.role == EntryRole::StatusLine; });
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
}

// Built afresh at each call from skin and page alone, so KeyPressed and FocusRing see the same
// sequence and a stop stays meaningful between them while the skin is unchanged.
std::vector<PageItem> FocusOrder(const SkinLayout& skin, int page)
{
    std::vector<PageItem> order = PageItems(skin, page);
    order.erase(
        std::remove_if(order.begin(), order.end(), [](const PageItem& i) { return !i.focusable; }), order.end());
    return order;
}

// The main table is asked first, so where a strip entry overlaps an entry of the page's own table,
// the strip entry gets the press.
EntryHit EntryAt(const SkinLayout& skin, int page, int32_t x, int32_t y)
{
    const int main = HitTest(x, y, skin.mainRects, HotLast(page, EntryTable::Main));
    if (main != kNoHit)
        return {EntryTable::Main, main};
    if (page == kPageAdvanced) {
        const int e = HitTest(x, y, skin.advancedRects, kAdvancedHoverLast);
        if (e != kNoHit)
            return {EntryTable::Advanced, e};
    } else if (page == kPageColour) {
        const int e = HitTest(x, y, skin.colorRects, kColourHoverLast);
        if (e != kNoHit)
            return {EntryTable::Colour, e};
    }
    return {};
}

// Every candidate point is put through EntryAt and accepted only if it comes back as the wanted
// entry, so overlapping rectangles cannot send a click to a neighbour.
std::optional<ClickPoint> ClickPointOf(const SkinLayout& skin, int page, EntryTable table, int index)
{
    const SkinRect* r = RectOf(skin, table, index);
    if (!r || r->Empty() || index > HotLast(page, table))
        return std::nullopt;
    const EntryHit want{table, index};
    auto at = [&](int64_t x, int64_t y) -> std::optional<ClickPoint> {
        const ClickPoint p{Clamp32(x), Clamp32(y)};
        if (EntryAt(skin, page, p.x, p.y) == want)
            return p;
        return std::nullopt;
    };
    if (auto p = at(int64_t{r->x} + r->width / 2, int64_t{r->y} + r->height / 2))
        return p;
    // Part of it is covered by an entry that comes first: look for a spot
    // that is its own on a grid over the rectangle.
    constexpr int kGrid = 8;
    // Nine by nine points, row by row, edges included. The - 1 keeps the last one inside the
    // rectangle: x 100 and width 41 tries 100, 105 and so on up to 140.
    for (int gy = 0; gy <= kGrid; ++gy) {
        for (int gx = 0; gx <= kGrid; ++gx) {
            const int64_t x = int64_t{r->x} + (int64_t{r->width} - 1) * gx / kGrid;
            const int64_t y = int64_t{r->y} + (int64_t{r->height} - 1) * gy / kGrid;
            if (auto p = at(x, y))
                return p;
        }
    }
    return std::nullopt;
}

// The answer is an index into the item's table, not a position within the group. A stored value
// that falls outside the item gives -1, which callers treat as nothing chosen.
int ChosenMember(const PageItem& item, const Profile& profile)
{
    auto inside = [&](int e) { return e >= item.first && e <= item.last ? e : -1; };
    if (item.table == EntryTable::Main && item.role == EntryRole::Slider) {
        // The slider's place among the sliders is its level. With five steps each, a slider that
        // starts 10 entries after the first is level 2.
        const int level = (item.first - kMainDpiSliderFirst) / kDpiSliderSteps;
        if (level < 0 || level >= DPI_LEVEL_COUNT)
            return -1;
        // The profile stores the entry of the chosen step, not a step number from 0, so it needs
        // only the range check.
        return inside(profile.dpiSliders[static_cast<size_t>(level)]);
    }
    if (item.role != EntryRole::RadioGroup)
        return -1;
    switch (item.table) {
    case EntryTable::Main:
        // Any wheel value other than 0 counts as on, as in EntryChecked.
        if (item.first == kMainWheelOff)
            return profile.wheel == 0 ? kMainWheelOff : kMainWheelOn;
        return profile.dpiLevel >= 0 && profile.dpiLevel < DPI_LEVEL_COUNT
            ? inside(kMainDpiLevelFirst + profile.dpiLevel)
            : -1;
    case EntryTable::Advanced:
        return inside(profile.pointerSpeed);
    case EntryTable::Colour:
        return inside(kColourLedFirst + profile.lighting);
    case EntryTable::Control:
        break;
    }
    return -1;
}

bool EntryChecked(EntryTable table, int index, const Profile& profile, int macroRepeatMode)
{
    switch (table) {
    case EntryTable::Main:
        // Profiles count from 1: number 3 checks the entry kMainProfileFirst + 2.
        if (index >= kMainProfileFirst && index <= kMainProfileLast)
            return profile.number == index - kMainProfileFirst + 1;
        if (index >= kMainDpiEnableFirst && index <= kMainDpiEnableLast)
            return profile.dpiEnabled[static_cast<size_t>(index - kMainDpiEnableFirst)];
        // True when both sides agree: wheel 0 with the off entry, or any other value with the on
        // entry. So exactly one of the two is checked.
        if (index == kMainWheelOff || index == kMainWheelOn)
            return (profile.wheel == 0) == (index == kMainWheelOff);
        if (index >= kMainDpiLevelFirst && index <= kMainDpiLevelLast)
            return profile.dpiLevel == index - kMainDpiLevelFirst;
        return false;
    case EntryTable::Advanced:
        // The repeat mode comes from the caller, not from the profile, and only the value 1 counts
        // as checked.
        if (index == kAdvancedRepeatMode)
            return macroRepeatMode == 1;
        if (index == kAdvancedMacroMode2)
            return profile.macroMode != 0;
        return index >= kAdvancedDpiSpeedFirst && index <= kAdvancedDpiSpeedLast && profile.pointerSpeed == index;
    case EntryTable::Colour:
        return index >= kColourLedFirst && index <= kColourLedLast && profile.lighting == index;
    case EntryTable::Control:
        break;
    }
    return false;
}

KeyOutcome KeyPressed(
    const SkinLayout& skin, const Profile& profile, KeyboardState& state, int page, Key key, int focusedControl)
{
    // A stop belongs to the order of one page; kept across a change of page it would point at an
    // unrelated item. The ring goes out with it until the next key that moves the focus.
    if (state.page != page) {
        state = KeyboardState{};
        state.page = page;
    }
    KeyOutcome out;
    // Shortcuts are answered before the focus is looked at, so they work with no stop yet and also
    // while a child control has the keyboard. The profile keys rely on Profile1 to Profile5 being
    // consecutive in Key, in the order of the radio entries.
    switch (key) {
    case Key::Profile1:
    case Key::Profile2:
    case Key::Profile3:
    case Key::Profile4:
    case Key::Profile5:
        return ClickOutcome(
            skin, page, EntryTable::Main, kMainProfileFirst + static_cast<int>(key) - static_cast<int>(Key::Profile1));
    case Key::Apply:
        return ClickOutcome(skin, page, EntryTable::Main, kMainApply);
    case Key::Save:
        out.kind = KeyOutcome::Kind::Save;
        return out;
    case Key::NextPage:
    case Key::PreviousPage:
        out.kind = KeyOutcome::Kind::GoToPage;
        // Adding 2 modulo 3 is one step back without going negative: from page 0 it gives page 2.
        out.page = (page + (key == Key::NextPage ? 1 : 2)) % 3;
        return out;
    default:
        break;
    }

    const std::vector<PageItem> order = FocusOrder(skin, page);
    const int n = static_cast<int>(order.size());
    if (key == Key::Tab || key == Key::BackTab) {
        if (n == 0)
            return out;
        // A child control that has the keyboard is where the user is, whatever stop was
        // remembered, so Tab goes on from that control.
        int current = focusedControl >= 0 ? StopOfControl(order, focusedControl) : state.stop;
        // A stop past the end of the order counts as none.
        if (current >= n)
            current = -1;
        // From no stop, Tab goes to the first item and Shift+Tab to the last. Adding n - 1 modulo
        // n steps back by one: with 5 items, going back from 0 gives 4.
        const int next = current < 0 ? (key == Key::Tab ? 0 : n - 1) : (current + (key == Key::Tab ? 1 : n - 1)) % n;
        state.stop = next;
        state.ring = true;
        out.kind = KeyOutcome::Kind::FocusMoved;
        // For a painted item focusControl stays -1, which tells the window that no child control
        // is to take the keyboard.
        if (order[static_cast<size_t>(next)].table == EntryTable::Control)
            out.focusControl = order[static_cast<size_t>(next)].first;
        return out;
    }
    // The child controls keep their own keys.
    if (focusedControl >= 0 || state.stop < 0 || state.stop >= n)
        return out;
    const PageItem& item = order[static_cast<size_t>(state.stop)];
    // The stop may have been reached before a pointer press hid the ring; using it from the
    // keyboard shows it again.
    state.ring = true;
    const int chosen = ChosenMember(item, profile);
    if (key == Key::Enter || key == Key::Space) {
        if (item.role == EntryRole::Slider || item.table == EntryTable::Control)
            return out;
        // In a group, Enter and Space click the member that is already chosen, so they do not
        // change the choice. Only a group with nothing chosen gets its first entry.
        return ClickOutcome(
            skin, page, item.table, item.role == EntryRole::RadioGroup && chosen >= 0 ? chosen : item.first);
    }
    const int delta = key == Key::Right || key == Key::Down ? 1 : -1;
    const int count = item.last - item.first + 1;
    if (item.role == EntryRole::Slider) {
        // With no step chosen, either arrow goes to the first step.
        const int next = chosen < 0 ? item.first : chosen + delta;
        if (next < item.first || next > item.last) {
            out.kind = KeyOutcome::Kind::FocusMoved;  // at its end: the key is used up
            return out;
        }
        return ClickOutcome(skin, page, item.table, next);
    }
    if (item.role == EntryRole::RadioGroup) {
        // With nothing chosen, the walk starts just outside the group: from -1 a step forward
        // lands on member 0, and from count a step back lands on the last.
        const int from = chosen < 0 ? (delta > 0 ? -1 : count) : chosen - item.first;
        // Goes round once, so it ends even if no member can be chosen. Example: four levels with
        // only 0 and 2 switched on and 0 chosen; Right skips 1 and clicks 2.
        for (int k = 1; k <= count; ++k) {
            // The remainder of a negative number is negative in C++, so count is added and the
            // remainder taken again: from 0 back by 1 among 4 is -1, then 3.
            const int at = ((from + delta * k) % count + count) % count;
            const int entry = item.first + at;
            if (entry != chosen && Selectable(item.table, entry, profile))
                return ClickOutcome(skin, page, item.table, entry);
        }
        // There is no other member to go to. The key is still used up, as at the end of a slider.
        out.kind = KeyOutcome::Kind::FocusMoved;
        return out;
    }
    return out;
}

// Works out the rectangle from the profile at each call, so the ring follows the choice after an
// arrow's click without any change to the stop.
SkinRect FocusRing(const SkinLayout& skin, const Profile& profile, const KeyboardState& state, int page)
{
    // KeyPressed resets the state only at the next key, so after a page change by mouse the state
    // may still belong to the previous page.
    if (!state.ring || state.page != page || state.stop < 0)
        return {};
    const std::vector<PageItem> order = FocusOrder(skin, page);
    if (state.stop >= static_cast<int>(order.size()))
        return {};
    const PageItem& item = order[static_cast<size_t>(state.stop)];
    if (item.table == EntryTable::Control)
        return {};
    if (item.role == EntryRole::RadioGroup) {
        // A group with nothing chosen falls through to the area of the whole group.
        const int chosen = ChosenMember(item, profile);
        if (const SkinRect* r = chosen >= 0 ? RectOf(skin, item.table, chosen) : nullptr)
            return *r;
    }
    return item.area;
}

int NextRow(int row, int rows, int delta)
{
    if (rows <= 0)
        return 0;
    if (row < 1 || row > rows)
        return delta > 0 ? 1 : rows;
    // Counts from 0 for the remainder and back to 1 at the end. With 5 rows, down from 5 gives 1
    // and up from 1 gives 5.
    return ((row - 1 + delta) % rows + rows) % rows + 1;
}

std::string MemberName(const SkinLayout& skin, EntryTable table, int index)
{
    // The level entries take their names from the row labels: the third one, kMainDpiLevelFirst +
    // 2, uses label 39.
    if (table == EntryTable::Main && index >= kMainDpiLevelFirst && index <= kMainDpiLevelLast)
        return skin.mainLabels[static_cast<size_t>(kMainLevelRowFirst + index - kMainDpiLevelFirst)];
    switch (table) {
    case EntryTable::Main:
        return index >= 0 && index < kMainEntryCount ? skin.mainLabels[static_cast<size_t>(index)] : std::string();
    case EntryTable::Colour:
        return index >= 0 && index < kColorEntryCount ? skin.colorLabels[static_cast<size_t>(index)] : std::string();
    case EntryTable::Advanced:
        return index >= 0 && index < kAdvancedEntryCount ? skin.advancedLabels[static_cast<size_t>(index)]
                                                         : std::string();
    case EntryTable::Control:
        break;
    }
    return {};
}

std::string ItemName(const SkinLayout& skin, const PageItem& item)
{
    // Puts a space only between two non-empty parts, so a skin that lacks one of the labels leaves
    // no stray blank.
    auto joined = [](const std::string& a, const std::string& b) {
        return a.empty() ? b : b.empty() ? a : a + " " + b;
    };
    const auto& main = skin.mainLabels;
    switch (item.table) {
    case EntryTable::Main:
        if (item.role == EntryRole::StatusLine)
            return {};
        if (item.first >= kMainDpiEnableFirst && item.first <= kMainDpiEnableLast)
            return joined(main[static_cast<size_t>(kMainLevelRowFirst + item.first - kMainDpiEnableFirst)],
                main[static_cast<size_t>(item.first)]);
        // Dividing by the steps per slider gives the row: a slider 10 entries after the first, at
        // five steps each, takes its row text from label 39.
        if (item.role == EntryRole::Slider)
            return joined(
                main[static_cast<size_t>(kMainLevelRowFirst + (item.first - kMainDpiSliderFirst) / kDpiSliderSteps)],
                main[kMainDpiValueLabel]);
        // Both groups are recognised by their first entry and named by the label beside them, not
        // by the text of a member.
        if (item.first == kMainWheelOff)
            return main[kMainWheelLabel];
        if (item.first == kMainDpiLevelFirst)
            return main[kMainCurrentLevelLabel];
        return MemberName(skin, item.table, item.first);
    case EntryTable::Advanced:
        if (item.role == EntryRole::RadioGroup)
            return skin.advancedLabels[kAdvancedSpeedLabel];
        return MemberName(skin, item.table, item.first);
    case EntryTable::Colour:
        if (item.role == EntryRole::RadioGroup)
            return skin.colorLabels[kColourModeLabel];
        return MemberName(skin, item.table, item.first);
    case EntryTable::Control: {
        // The label in the advanced table for each child control, by control number: control 0
        // uses label 16, control 3 label 13.
        static constexpr int kLabelOf[] = {16, 18, 12, 13};
        return item.first >= 0 && item.first < 4 ? skin.advancedLabels[static_cast<size_t>(kLabelOf[item.first])]
                                                 : std::string();
    }
    }
    return {};
}
