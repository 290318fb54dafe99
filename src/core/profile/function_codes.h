// The catalogue of button function codes: for each code what the mouse is
// told (device function number), what the program does itself, and where the
// pickers offer it. Every consumer goes through FunctionInfoOf, so a code read
// from a hand-edited file can never index outside the table.
#pragma once

#include <cstdint>

enum class FunctionGroup : uint8_t {
    None,        // no function: 7 to 10, 20, 53 and above, and codes below 0
    Device,      // done by the mouse itself: 0 to 5, 11 to 16, 21 to 25
    ColourPick,  // 19: refused when applied and replaced by FUNC_COLOUR_PICK_REPLACEMENT
    Dpi,         // 6, 17, 18: the program changes the DPI level
    Mute,        // 26: the program sends the mute key
    Inert,       // 27 to 30: the button reports to the host, nothing is done
    Program,     // 31 to 40: copy, paste, ..., next profile
    Macro,       // 41 to 52: play macro code - 41
};

// Device function number of a code that sends no button report.
constexpr int DEVICE_FUNC_NONE = -1;
// Device function number of a button that reports its presses to the host.
constexpr int DEVICE_FUNC_HOST = 31;

// DPI actions (the values of AppliedProfile::dpiActions).
constexpr int DPI_ACTION_NONE = 0;
constexpr int DPI_ACTION_UP = 1;
constexpr int DPI_ACTION_DOWN = -1;
constexpr int DPI_ACTION_CYCLE = 2;

// Codes with a role of their own.
constexpr int FUNC_PRIMARY_CLICK = 1;
constexpr int FUNC_DPI_CYCLE = 6;
constexpr int FUNC_DPI_UP = 17;
constexpr int FUNC_DPI_DOWN = 18;
constexpr int FUNC_COLOUR_PICK = 19;
constexpr int FUNC_COLOUR_PICK_REPLACEMENT = 12;
constexpr int FUNC_MUTE = 26;
// The first of the inert codes, shown as "无功能" (no function).
constexpr int FUNC_NO_FUNCTION = 27;
constexpr int FUNC_COPY = 31;
constexpr int FUNC_PASTE = 32;
constexpr int FUNC_SELECT_ALL = 33;
constexpr int FUNC_UNDO = 34;
constexpr int FUNC_CLOSE_WINDOW = 35;
constexpr int FUNC_OPEN_COMPUTER = 36;
constexpr int FUNC_LOCK_WORKSTATION = 37;
constexpr int FUNC_CALCULATOR = 38;
constexpr int FUNC_COMMAND_PROMPT = 39;
constexpr int FUNC_NEXT_PROFILE = 40;
constexpr int FUNC_MACRO_FIRST = 41;
constexpr int FUNC_MACRO_LAST = 52;

// The picker's first level offers codes 1 to 6 on rows of the same number;
// its rows 7 to 10 each open a second level.
constexpr int PICKER_ROW_MORE_BUTTONS = 7;  // device functions 7 to 12, DPI up, DPI down
constexpr int PICKER_ROW_MEDIA = 8;         // device functions 13 to 17, mute
constexpr int PICKER_ROW_MACROS = 9;        // one row per existing macro
constexpr int PICKER_ROW_PROGRAMS = 10;     // copy ... next profile

// Codes 0 to FUNC_CODE_COUNT - 1 have an entry of their own.
constexpr int FUNC_CODE_COUNT = 53;

struct FunctionInfo {
    int deviceFunction = DEVICE_FUNC_NONE;  // byte 3 of the button report, or DEVICE_FUNC_NONE
    int dpiAction = DPI_ACTION_NONE;
    FunctionGroup group = FunctionGroup::None;
    uint8_t pickerRow = 0;     // first-level picker row 1 to 10; 0 = not offered
    uint8_t pickerSubRow = 0;  // row in the second level opened by pickerRow; 0 = on the first level
};

// The entry of any code; codes outside 0 to 52 get the entry of "no function".
const FunctionInfo& FunctionInfoOf(int code);

// Macro index 0 to 11 of a macro code, else -1.
int MacroIndexOfCode(int code);

// The code the picker offers at a first-level row (1 to 6) or in the second
// level of rows 7 to 10 (subRow from 1); 0 when that place offers no code.
// Macro rows are offered only while the macro exists; the picker decides that.
int FunctionCodeAt(int pickerRow, int pickerSubRow);
