/*
 * Gives each one-byte key code a display name. Irregular names come from a list that is spread at
 * compile time into a table indexed by code; letters, digits, number pad and function keys are
 * computed from their offset in a range. GetKeyName tries these sources in turn and falls back to
 * a fixed text.
 */
#include "core/engine/key_names.h"

#include <array>

namespace {

struct NamedKey {
    uint8_t code;
    const char* name;
};

// Codes named one by one; letters, digits, the number pad and F1..F24 follow
// rules in GetKeyName.
constexpr NamedKey kNamedKeys[] = {
    {0x08, "BACK"},
    {0x09, "TAB"},
    {0x0C, "CLEAR"},
    {0x0D, "RETURN"},
    {0x10, "SHIFT"},
    {0x11, "CONTROL"},
    {0x12, "MENU"},
    {0x13, "PAUSE"},
    {0x14, "CAPITAL"},
    {0x15, "KANA"},
    {0x17, "JUNJA"},
    {0x18, "FINAL"},
    {0x19, "HANJA"},
    {0x1B, "ESCAPE"},
    {0x1C, "CONVERT"},
    {0x1D, "NONCONVERT"},
    {0x1E, "ACCEPT"},
    {0x1F, "MODECHANGE"},
    {0x20, "SPACE"},
    {0x21, "PRIOR"},
    {0x22, "NEXT"},
    {0x23, "END"},
    {0x24, "HOME"},
    {0x25, "LEFT"},
    {0x26, "UP"},
    {0x27, "RIGHT"},
    {0x28, "DOWN"},
    {0x29, "SELECT"},
    {0x2A, "PRINT"},
    {0x2B, "EXECUTE"},
    {0x2C, "SNAPSHOT"},
    {0x2D, "INSERT"},
    {0x2E, "DELETE"},
    {0x2F, "HELP"},
    {0x5B, "LWIN"},
    {0x5C, "RWIN"},
    {0x5D, "APPS"},
    {0x5F, "SLEEP"},
    {0x6A, "MULTIPLY"},
    {0x6B, "ADD"},
    {0x6C, "SEPARATOR"},
    {0x6D, "SUBTRACT"},
    {0x6E, "DECIMAL"},
    {0x6F, "DIVIDE"},
    {0x90, "NUMLOCK"},
    {0x91, "SCROLL"},
    {0xA0, "LSHIFT"},
    {0xA1, "RSHIFT"},
    {0xA2, "LCONTROL"},
    {0xA3, "RCONTROL"},
    {0xA4, "LMENU"},
    {0xA5, "RMENU"},
    {0xBA, ";:"},
    {0xBB, "+"},
    {0xBC, ","},
    {0xBD, "-"},
    {0xBE, "."},
    {0xBF, "/?"},
    {0xC0, "`~"},
    {0xDB, "[{"},
    {0xDC, "\\|"},
    {0xDD, "]}"},
    {0xDE, " ' "},
    {0xF0, "Left_Key"},
    {0xF1, "Right_Key"},
    {0xF2, "Middle_Key"},
};

constexpr const char* kNotRecordable = "不可录制";  // not translated: a name of the key-name table

constexpr std::array<const char*, 256> BuildTable()
{
    std::array<const char*, 256> table{};
    for (auto& entry : table)
        entry = nullptr;
    // A code listed twice would keep its later name; slots left null mean "no name here".
    for (const NamedKey& k : kNamedKeys)
        table[k.code] = k.name;
    return table;
}

constexpr std::array<const char*, 256> kTable = BuildTable();

}  // namespace

std::string GetKeyName(uint8_t code)
{
    // Letter codes equal their ASCII capitals, so 0x41 becomes "A" by a plain cast. This and the
    // digit rule run before the table, so an entry added there for such a code would have no
    // effect.
    if (code >= 0x41 && code <= 0x5A)
        return std::string(1, static_cast<char>(code));
    if (code >= 0x30 && code <= 0x39)
        return std::to_string(code - 0x30);
    // A uint8_t index cannot leave the 256 slots. A table entry takes precedence over the two
    // range rules below.
    if (kTable[code])
        return kTable[code];
    if (code >= 0x60 && code <= 0x69)
        return "NUMPAD" + std::to_string(code - 0x60);
    // The + 1 makes names start at F1: 0x70 gives "F1" and 0x87 gives "F24".
    if (code >= 0x70 && code <= 0x87)
        return "F" + std::to_string(code - 0x70 + 1);
    return kNotRecordable;
}
