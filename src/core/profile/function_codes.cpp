/*
 * Builds the table of function codes at compile time and answers lookups both ways, from code to
 * entry and from picker place to code. Nothing changes the table afterwards, so the references
 * handed out stay valid. Codes the builder leaves unset keep the default entry, equal to the one
 * given for codes outside the table.
 */
#include "core/profile/function_codes.h"

#include <array>
#include <cstddef>

namespace {

using G = FunctionGroup;

constexpr FunctionInfo Device(int deviceFunction, uint8_t row, uint8_t subRow)
{
    return {deviceFunction, DPI_ACTION_NONE, G::Device, row, subRow};
}
constexpr FunctionInfo Host(G group, int dpiAction, uint8_t row, uint8_t subRow)
{
    return {DEVICE_FUNC_HOST, dpiAction, group, row, subRow};
}
constexpr FunctionInfo kNone{};

constexpr std::array<FunctionInfo, FUNC_CODE_COUNT> BuildCatalogue()
{
    std::array<FunctionInfo, FUNC_CODE_COUNT> t{};
    t[0] = Device(0, 0, 0);
    for (int c = 1; c <= 5; ++c)
        t[c] = Device(c, static_cast<uint8_t>(c), 0);
    t[FUNC_DPI_CYCLE] = Host(G::Dpi, DPI_ACTION_CYCLE, 6, 0);
    // 7 to 10 stay "none": those first-level rows open the second level.
    for (int c = 11; c <= 16; ++c)
        t[c] = Device(c - 4, PICKER_ROW_MORE_BUTTONS, static_cast<uint8_t>(c - 10));
    t[FUNC_DPI_UP] = Host(G::Dpi, DPI_ACTION_UP, PICKER_ROW_MORE_BUTTONS, 7);
    t[FUNC_DPI_DOWN] = Host(G::Dpi, DPI_ACTION_DOWN, PICKER_ROW_MORE_BUTTONS, 8);
    // The colour-pick key is never offered; apply turns it into code 12.
    t[FUNC_COLOUR_PICK] = {FUNC_COLOUR_PICK_REPLACEMENT - 4, DPI_ACTION_NONE, G::ColourPick, 0, 0};
    // Code 21 becomes device function 13 in sub-row 1 and code 25 becomes 17 in sub-row 5; mute
    // then takes sub-row 6.
    for (int c = 21; c <= 25; ++c)
        t[c] = Device(c - 8, PICKER_ROW_MEDIA, static_cast<uint8_t>(c - 20));
    t[FUNC_MUTE] = Host(G::Mute, DPI_ACTION_NONE, PICKER_ROW_MEDIA, 6);
    for (int c = 27; c <= 30; ++c)
        t[c] = Host(G::Inert, DPI_ACTION_NONE, 0, 0);
    // Sub-rows count from 1, since 0 means the first level: code 31 gets sub-row 1 and code 40
    // sub-row 10.
    for (int c = FUNC_COPY; c <= FUNC_NEXT_PROFILE; ++c)
        t[c] = Host(G::Program, DPI_ACTION_NONE, PICKER_ROW_PROGRAMS, static_cast<uint8_t>(c - FUNC_COPY + 1));
    for (int c = FUNC_MACRO_FIRST; c <= FUNC_MACRO_LAST; ++c)
        t[c] = Host(G::Macro, DPI_ACTION_NONE, PICKER_ROW_MACROS, static_cast<uint8_t>(c - FUNC_MACRO_FIRST + 1));
    return t;
}

constexpr std::array<FunctionInfo, FUNC_CODE_COUNT> kCatalogue = BuildCatalogue();

static_assert(kCatalogue[13].deviceFunction == 9 && kCatalogue[25].deviceFunction == 17);
static_assert(kCatalogue[FUNC_COLOUR_PICK].deviceFunction == kCatalogue[FUNC_COLOUR_PICK_REPLACEMENT].deviceFunction);

}  // namespace

const FunctionInfo& FunctionInfoOf(int code)
{
    if (code < 0 || code >= FUNC_CODE_COUNT)
        return kNone;
    return kCatalogue[static_cast<std::size_t>(code)];
}

int MacroIndexOfCode(int code)
{
    return (code >= FUNC_MACRO_FIRST && code <= FUNC_MACRO_LAST) ? code - FUNC_MACRO_FIRST : -1;
}

// Searches the table by place. Each offered place belongs to one code, so the first match is the
// only one: row 8, sub-row 6 gives 26, while row 7, sub-row 0 matches no entry and gives 0.
int FunctionCodeAt(int pickerRow, int pickerSubRow)
{
    if (pickerRow <= 0)
        return 0;
    for (int c = 0; c < FUNC_CODE_COUNT; ++c)
        if (kCatalogue[static_cast<std::size_t>(c)].pickerRow == pickerRow
            && kCatalogue[static_cast<std::size_t>(c)].pickerSubRow == pickerSubRow)
            return c;
    return 0;
}
