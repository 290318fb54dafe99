// The rules of the two-level function picker and of the warning shown before
// the last primary-click button changes: row geometry, where a second level
// opens, which code a row assigns, what a repaint draws. The dialogs in
// src/shell/dialogs only decode images, take pointer events and execute the plans.
#pragma once

#include "core/profile/function_codes.h"
#include "core/window/paint_plan.h"
#include "core/window/skin_files.h"

#include <cstdint>
#include <string>
#include <vector>

class MacroTable;
struct Profile;

constexpr int kMenuRowCount = 10;    // rows of the first level
constexpr int kMenuHitRows = 12;     // rows the first level's pointer test looks at
constexpr int kSubMenuMaskRows = 6;  // the second-level mask is six rows high
constexpr int kPickerNoRow = 255;

// Image files of the two levels, appended to the skins folder.
struct PickerImageFiles {
    const char* mask;
    const char* normal;
    const char* over;
    const char* down;
};
inline constexpr PickerImageFiles kMenuImages{"/menu_mask.jpg", "/menu_normal.jpg", "/menu_over.jpg", "/menu_down.jpg"};
inline constexpr PickerImageFiles kSubMenuImages{
    "/advanced menu_mask.jpg", "/advanced menu_normal.jpg", "/advanced menu_over.jpg", "/advanced menu_down.jpg"};

// ---------------------------------------------------------------- state

// The picker's state, used by the window thread only.
struct PickerState {
    int menuHover = kPickerNoRow;         // first-level row under the pointer, 1..12 or 255
    int menuLastHover = 0;                // menuHover as of the last repaint request
    bool menuPressed = false;             // left button went down in the first level
    bool subMenuOpen = false;             // a second level is shown
    int subMenuRows = 0;                  // row count of the second level
    int subMenuLastHover = kPickerNoRow;  // the second level's hover row as of the last repaint request
    int lastSubMenuCode = 0;              // code of the last second-level choice
};

// ---------------------------------------------------------------- geometry

struct PickerSize {
    int32_t width = 0;
    int32_t rowHeight = 0;
    int32_t height = 0;  // the visible height: rows x row height + 1, or 0 without rows
    bool operator==(const PickerSize&) const = default;
};

// First level: mask height / 10 per row, ten rows plus one line.
PickerSize MenuSize(int32_t maskWidth, int32_t maskHeight);
// Second level: mask height / 6 per row whatever the row count.
PickerSize SubMenuSize(int32_t maskWidth, int32_t maskHeight, int rows);

// The first row r of 1..lastRow whose band (0 <= x < width,
// (r - 1) x rowHeight <= y < r x rowHeight) holds the point, else 255.
int PickerRowAt(int32_t x, int32_t y, const PickerSize& size, int lastRow);

// First-level rows 7 to 10 open a second level.
constexpr bool IsSubMenuGroup(int menuRow)
{
    return menuRow >= PICKER_ROW_MORE_BUTTONS && menuRow <= PICKER_ROW_PROGRAMS;
}
// Rows of the group's second level: 8, 6, the macro count (clamped to 0..12)
// or 10; -1 for a row that opens none.
int SubMenuRowCount(int group, int macroCount);
// Screen top of the group's second level: level with the bottom of the row
// that opened it when both levels have equal row heights.
int32_t SubMenuTop(int32_t menuTop, int32_t menuRowHeight, int group, int macroCount);

// Code a first-level row assigns on release (1..6), 0 for none.
int MenuRowCode(int row);
// Code row r of the group's second level assigns, 0 when the row is not one
// of its rows 1..rows (a release before the pointer reached a row included).
int SubMenuCode(int group, int row, int rows);

// The first-level row that holds function code: its own row (1 to 6) or the
// row whose second level holds it; 0 for none.
int MenuRowOfCode(int code, int macroCount);
// The row of the group's second level that assigns code, 0 for none.
int SubMenuRowOfCode(int group, int code, int rows);
// The current function of the button the picker edits (main entry editEntry,
// 17 to 22), 0 when there is none.
int EditedButtonFunction(const Profile& profile, int editEntry);

// Label of first-level row r: the skin's function name of code r.
std::string MenuRowLabel(const SkinLayout& skin, int row);
// Label of row r of the group's second level: a function name, or the name
// of macro r - 1 for the macro group.
std::string SubMenuRowLabel(const SkinLayout& skin, const MacroTable& macros, int group, int row);

// ---------------------------------------------------------------- choices

// A release on first-level row: rows 1..6 give button editEntry - 16 that
// code (primary-click rule included) and return true; the picker then closes.
bool ChooseMenuRow(Profile& profile, int editEntry, int row);
// A release on row of the group's second level: assigns its code and records
// it in picker.lastSubMenuCode; the picker then closes. False (nothing
// changed) for a row the level does not have.
bool ChooseSubMenuRow(PickerState& picker, Profile& profile, int editEntry, int group, int row, int rows);

// ---------------------------------------------------------------- painting

// One repaint of a level onto its normal image: the hovered row's band from
// the over (or, while pressed, down) image, then every row's label centred,
// red on the hovered row, in the accent colour on the row of the button's
// current function (currentRow, 0 for none) and white elsewhere.
struct PickerPaintPlan {
    std::vector<CopyOp> copies;
    std::vector<TextOp> texts;
};
PickerPaintPlan BuildPickerPaintPlan(const PickerSize& size, const std::vector<std::string>& labels, int hoverRow,
    bool pressed, const TextMeasure& measure, int currentRow = 0);

// ---------------------------------------------------------------- warning

// The warning dialog's state, used by the window thread only.
struct WarningState {
    int width = 0;
    int height = 0;
    int hover = kPickerNoRow;  // 1 continue, 2 cancel, 255 elsewhere
    int lastHover = 0;         // hover as of the last repaint request
};

inline constexpr const char* kWarnMaskImage = "/warning_mask.bmp";
inline constexpr const char* kWarnNormalImage = "/warning_normal.jpg";
inline constexpr const char* kWarnOverImage = "/warning_over.jpg";

// 1 inside warning entry 0, else 2 inside entry 1, else 255.
int WarnHoverAt(const SkinLayout& skin, int32_t x, int32_t y);
// How the warning dialog ended: on continue, on cancel, or (None) neither.
enum class WarningAnswer {
    None,
    Continue,
    Cancel,
};
// What a release over hover does: Continue on 1, Cancel on 2, else None.
WarningAnswer WarnReleaseResult(int hover);
// The hovered entry's rectangle from the over image, then the three labels in
// red centred in their entries.
PickerPaintPlan BuildWarningPaintPlan(const SkinLayout& skin, int hover, const TextMeasure& measure);
