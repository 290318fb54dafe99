/*
 * Turns mask sizes, pointer positions and function codes into row geometry, assigned codes and
 * paint plans for the two picker levels and the warning. Rows count from 1, and a second-level
 * code is its group's base plus the row; choosing a row and finding the row of a code both go
 * through SubMenuCode. A PickerSize from MenuSize or SubMenuSize serves both PickerRowAt and
 * BuildPickerPaintPlan, so hit testing and drawing agree. Nothing is stored here: choices go into
 * the Profile and PickerState passed in.
 */
#include "core/window/picker.h"

#include "core/macros/macro.h"
#include "core/profile/profile.h"
#include "core/window/pointer.h"

#include <algorithm>
#include <limits>

namespace {

// Skin images are small, but a hand-made one may not be: keep products in range.
int32_t Clamp32(int64_t v)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int ClampMacroCount(int macroCount)
{
    return std::clamp(macroCount, 0, MAX_MACROS);
}

std::string FunctionName(const SkinLayout& skin, int code)
{
    // Codes start at 1 and the name table at 0; a code outside the table gives an empty label
    // instead of an out-of-range read.
    if (code < 1 || code > kFunNameCount)
        return {};
    return skin.functionNames[static_cast<size_t>(code - 1)];
}

// Group 7 covers codes 11 to 18, group 8 21 to 26, group 10 31 to 40 and group 9 41 upward. 0
// means the row opens no second level.
int CodeBase(int group)
{
    switch (group) {
    case 7:
        return 10;
    case 8:
        return 20;
    case 9:
        return 40;
    case 10:
        return 30;
    default:
        return 0;
    }
}

// Main entries 17 to 22 become buttons 1 to 6.
int EditedButton(int editEntry)
{
    return editEntry - 16;
}

// Centred in the rectangle, both halves truncating toward zero.
TextOp CentredText(int field, const std::string& text, const SkinRect& r, uint32_t rgb, const TextMeasure& measure)
{
    // Without a measure the text counts as 0 x 0, so its top-left corner lands on the centre.
    const TextSize size = measure ? measure(text) : TextSize{};
    return TextOp{
        field, text, CentredTextStart(r.x, r.width, size.width), CentredTextStart(r.y, r.height, size.height), rgb};
}

}  // namespace

PickerSize MenuSize(int32_t maskWidth, int32_t maskHeight)
{
    PickerSize s;
    s.width = std::max(maskWidth, 0);
    // The division drops the remainder: a mask 255 high gives rows of 25 and a height of 10 x 25 +
    // 1 = 251.
    s.rowHeight = std::max(maskHeight, 0) / kMenuRowCount;
    s.height = Clamp32(int64_t{kMenuRowCount} * s.rowHeight + 1);
    return s;
}

PickerSize SubMenuSize(int32_t maskWidth, int32_t maskHeight, int rows)
{
    PickerSize s;
    s.width = std::max(maskWidth, 0);
    s.rowHeight = std::max(maskHeight, 0) / kSubMenuMaskRows;
    s.height = rows > 0 ? Clamp32(int64_t{rows} * s.rowHeight + 1) : 0;
    return s;
}

int PickerRowAt(int32_t x, int32_t y, const PickerSize& size, int lastRow)
{
    // A negative y must be refused before the division, which truncates toward zero: with rows of
    // 25, y = -5 would land in row 1. An empty mask gives row height 0, which would divide by
    // zero.
    if (size.rowHeight <= 0 || x < 0 || x >= size.width || y < 0)
        return kPickerNoRow;
    const int64_t row = int64_t{y} / size.rowHeight + 1;
    // With rows of 25, y = 249 is row 10, while y = 250, the closing line, counts as row 11 and is
    // refused when lastRow is 10.
    return row <= lastRow ? static_cast<int>(row) : kPickerNoRow;
}

int SubMenuRowCount(int group, int macroCount)
{
    switch (group) {
    case 7:
        return 8;
    case 8:
        return 6;
    case 9:
        return ClampMacroCount(macroCount);
    case 10:
        return 10;
    default:
        return -1;
    }
}

int32_t SubMenuTop(int32_t menuTop, int32_t menuRowHeight, int group, int macroCount)
{
    // The offset is the opening row's number minus the group's row count: 7 - 8 = -1, 8 - 6 = 2,
    // 10 - 10 = 0, and with three macros 9 - 3 = 6. It must change together with SubMenuRowCount.
    int64_t rowsDown = 0;
    switch (group) {
    case 7:
        rowsDown = -1;
        break;
    case 8:
        rowsDown = 2;
        break;
    case 9:
        rowsDown = 9 - ClampMacroCount(macroCount);
        break;
    default:
        rowsDown = 0;
        break;
    }
    return Clamp32(int64_t{menuTop} + rowsDown * menuRowHeight);
}

int MenuRowCode(int row)
{
    return row >= 1 && row <= 6 ? row : 0;
}

int SubMenuCode(int group, int row, int rows)
{
    const int base = CodeBase(group);
    // The group's own limit applies besides rows, so an oversized rows cannot reach a neighbour's
    // codes: row 11 of group 10 would give 41, the first macro.
    if (base == 0 || row < 1 || row > rows || row > SubMenuRowCount(group, MAX_MACROS))
        return 0;
    return base + row;
}

int SubMenuRowOfCode(int group, int code, int rows)
{
    for (int r = 1; r <= rows; ++r) {
        if (SubMenuCode(group, r, rows) == code)
            return r;
    }
    return 0;
}

int MenuRowOfCode(int code, int macroCount)
{
    if (code >= 1 && MenuRowCode(code) == code)
        return code;
    for (int group = 7; group <= 10; ++group) {
        // Only macros within the current count are found: with three macros, code 43 gives row 9
        // and code 44 gives 0.
        if (SubMenuRowOfCode(group, code, SubMenuRowCount(group, macroCount)) != 0)
            return group;
    }
    return 0;
}

int EditedButtonFunction(const Profile& profile, int editEntry)
{
    return ButtonFunction(profile, EditedButton(editEntry));
}

std::string MenuRowLabel(const SkinLayout& skin, int row)
{
    return row >= 1 && row <= kMenuRowCount ? FunctionName(skin, row) : std::string();
}

std::string SubMenuRowLabel(const SkinLayout& skin, const MacroTable& macros, int group, int row)
{
    if (group == 9)
        return row >= 1 && row <= MAX_MACROS ? macros.NameUtf8(row - 1) : std::string();
    // The macro count can be 0 here because group 9 has already returned.
    const int code = SubMenuCode(group, row, SubMenuRowCount(group, 0));
    return code ? FunctionName(skin, code) : std::string();
}

bool ChooseMenuRow(Profile& profile, int editEntry, int row)
{
    const int code = MenuRowCode(row);
    // Rows 7 to 10 also end here, with the profile untouched.
    if (code == 0)
        return false;
    AssignButtonFunction(profile, EditedButton(editEntry), code);
    return true;
}

bool ChooseSubMenuRow(PickerState& picker, Profile& profile, int editEntry, int group, int row, int rows)
{
    const int code = SubMenuCode(group, row, rows);
    if (code == 0)
        return false;
    // Reached only for a valid row, so a release elsewhere keeps the previous choice.
    picker.lastSubMenuCode = code;
    AssignButtonFunction(profile, EditedButton(editEntry), code);
    return true;
}

PickerPaintPlan BuildPickerPaintPlan(const PickerSize& size, const std::vector<std::string>& labels, int hoverRow,
    bool pressed, const TextMeasure& measure, int currentRow)
{
    PickerPaintPlan plan;
    const int rows = static_cast<int>(labels.size());
    // A hover row past the image (rows 11 and 12 of the first level) copies a
    // band that lies outside it; the executor clips, so only real rows matter.
    if (hoverRow >= 1 && hoverRow <= std::max(rows, kMenuHitRows) && size.rowHeight > 0) {
        const int32_t y = Clamp32(int64_t{hoverRow - 1} * size.rowHeight);
        // Source and destination share coordinates, so the over and down images must be laid out
        // like the normal one.
        plan.copies.push_back(
            CopyOp{pressed ? PaintImage::Down : PaintImage::Over, 0, y, 0, y, size.width, size.rowHeight});
    }
    for (int r = 1; r <= rows; ++r) {
        const SkinRect band{0, Clamp32(int64_t{r - 1} * size.rowHeight), size.width, size.rowHeight};
        // A long macro name stays inside its row, with a few pixels either side.
        const std::string label = ElideText(labels[static_cast<size_t>(r - 1)], size.width - 8, measure);
        // The hovered row's own look marks it; its text stays white to read
        // on the teal.
        plan.texts.push_back(
            CentredText(r, label, band, r != hoverRow && r == currentRow ? kTextAccent : kTextWhite, measure));
    }
    return plan;
}

int WarnHoverAt(const SkinLayout& skin, int32_t x, int32_t y)
{
    // Entry 0 is tested first and wins where the rectangles overlap.
    if (skin.warningRects[0].Contains(x, y))
        return 1;
    if (skin.warningRects[1].Contains(x, y))
        return 2;
    return kPickerNoRow;
}

WarningAnswer WarnReleaseResult(int hover)
{
    if (hover == 1)
        return WarningAnswer::Continue;
    if (hover == 2)
        return WarningAnswer::Cancel;
    return WarningAnswer::None;
}

PickerPaintPlan BuildWarningPaintPlan(const SkinLayout& skin, int hover, const TextMeasure& measure)
{
    PickerPaintPlan plan;
    // Hover is the entry index plus one; 255 must not reach the index below.
    if (hover == 1 || hover == 2) {
        const SkinRect& r = skin.warningRects[static_cast<size_t>(hover - 1)];
        plan.copies.push_back(CopyOp{PaintImage::Over, r.x, r.y, r.x, r.y, r.width, r.height});
    }
    for (int k = 0; k < kWarnEntryCount; ++k) {
        const size_t entry = static_cast<size_t>(k);
        plan.texts.push_back(CentredText(k, skin.warningLabels[entry], skin.warningRects[entry],
            k == kWarnOk || k == kWarnCancel ? kTextWarningAnswer : kTextWarningMessage, measure));
    }
    return plan;
}
