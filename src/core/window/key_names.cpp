#include "core/window/key_names.h"

#include "core/texts.h"

#include <array>

namespace {

struct NamedKey {
    uint8_t code;
    const char* name;
};

// The names printed on the keys, as a user knows them; the ones a
// language says in words of its own are marked for translation. Letters,
// digits, the number pad and F1..F24 follow rules in GetKeyName.
constexpr NamedKey kNamedKeys[] = {
    {0x08, "Backspace"},
    {0x09, "Tab"},
    {0x0C, "Clear"},
    {0x0D, "Enter"},
    {0x10, "Shift"},
    {0x11, "Ctrl"},
    {0x12, "Alt"},
    {0x13, "Pause"},
    {0x14, "Caps Lock"},
    {0x15, "Kana"},
    {0x17, "Junja"},
    {0x18, "Final"},
    {0x19, "Hanja"},
    {0x1B, "Esc"},
    {0x1C, "Convert"},
    {0x1D, "Nonconvert"},
    {0x1E, "Accept"},
    {0x1F, "Mode Change"},
    {0x20, KVO_TR_NOOP("KeyNames", "空格")},
    {0x21, "Page Up"},
    {0x22, "Page Down"},
    {0x23, "End"},
    {0x24, "Home"},
    {0x25, KVO_TR_NOOP("KeyNames", "左方向键")},
    {0x26, KVO_TR_NOOP("KeyNames", "上方向键")},
    {0x27, KVO_TR_NOOP("KeyNames", "右方向键")},
    {0x28, KVO_TR_NOOP("KeyNames", "下方向键")},
    {0x29, "Select"},
    {0x2A, "Print"},
    {0x2B, "Execute"},
    {0x2C, "Print Screen"},
    {0x2D, "Insert"},
    {0x2E, "Delete"},
    {0x2F, "Help"},
    {0x5B, KVO_TR_NOOP("KeyNames", "左Win")},
    {0x5C, KVO_TR_NOOP("KeyNames", "右Win")},
    {0x5D, KVO_TR_NOOP("KeyNames", "菜单键")},
    {0x5F, KVO_TR_NOOP("KeyNames", "睡眠")},
    {0x6A, KVO_TR_NOOP("KeyNames", "小键盘 *")},
    {0x6B, KVO_TR_NOOP("KeyNames", "小键盘 +")},
    {0x6C, KVO_TR_NOOP("KeyNames", "小键盘分隔键")},
    {0x6D, KVO_TR_NOOP("KeyNames", "小键盘 -")},
    {0x6E, KVO_TR_NOOP("KeyNames", "小键盘 .")},
    {0x6F, KVO_TR_NOOP("KeyNames", "小键盘 /")},
    {0x90, "Num Lock"},
    {0x91, "Scroll Lock"},
    {0xA0, KVO_TR_NOOP("KeyNames", "左Shift")},
    {0xA1, KVO_TR_NOOP("KeyNames", "右Shift")},
    {0xA2, KVO_TR_NOOP("KeyNames", "左Ctrl")},
    {0xA3, KVO_TR_NOOP("KeyNames", "右Ctrl")},
    {0xA4, KVO_TR_NOOP("KeyNames", "左Alt")},
    {0xA5, KVO_TR_NOOP("KeyNames", "右Alt")},
    {0xBA, ";"},
    {0xBB, "="},
    {0xBC, ","},
    {0xBD, "-"},
    {0xBE, "."},
    {0xBF, "/"},
    {0xC0, "`"},
    {0xDB, "["},
    {0xDC, "\\"},
    {0xDD, "]"},
    {0xDE, "'"},
    {0xF0, KVO_TR_NOOP("KeyNames", "鼠标左键")},
    {0xF1, KVO_TR_NOOP("KeyNames", "鼠标右键")},
    {0xF2, KVO_TR_NOOP("KeyNames", "鼠标中键")},
};

constexpr std::array<const char*, 256> BuildTable()
{
    std::array<const char*, 256> table{};
    for (auto& entry : table)
        entry = nullptr;
    for (const NamedKey& k : kNamedKeys)
        table[k.code] = k.name;
    return table;
}

constexpr std::array<const char*, 256> kTable = BuildTable();

}  // namespace

std::string GetKeyName(const Texts* texts, uint8_t code)
{
    if (code >= 0x41 && code <= 0x5A)
        return std::string(1, static_cast<char>(code));
    if (code >= 0x30 && code <= 0x39)
        return std::to_string(code - 0x30);
    // The lookup gives a name that is not marked for translation back as it is.
    if (kTable[code])
        return Translated(texts, {"KeyNames", kTable[code]});
    if (code >= 0x60 && code <= 0x69)
        return FillText(Translated(texts, KVO_TR("KeyNames", "小键盘 %1")), {std::to_string(code - 0x60)});
    if (code >= 0x70 && code <= 0x87)
        return "F" + std::to_string(code - 0x70 + 1);
    return Translated(texts, KVO_TR("KeyNames", "不可录制"));
}
