#include "adapters/x11/vk_keymap.h"

#include <linux/input-event-codes.h>

#define XK_MISCELLANY
#define XK_LATIN1
#define XK_KOREAN
#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <array>

namespace {

constexpr uint8_t S = VK_USE_SEND;
constexpr uint8_t R = VK_USE_RECORD;
constexpr uint8_t B = VK_USE_BOTH;
constexpr uint8_t BP = VK_USE_BOTH | VK_USE_POSITION;
constexpr uint8_t SP = VK_USE_SEND | VK_USE_POSITION;

// Scan codes are given where they differ from the evdev code; for evdev
// codes 1..88 the two numbering schemes agree (both are PC set 1).
// clang-format off
constexpr VkKeyEntry kTable[] = {
    // editing and control keys
    {0x08, XK_BackSpace, KEY_BACKSPACE, 0, B},
    {0x09, XK_Tab, KEY_TAB, 0, B},
    {0x09, XK_ISO_Left_Tab, 0, 0, R},
    // Clear is the keypad's 5 with Num Lock off; by position that key is NUMPAD5
    {0x0C, XK_KP_Begin, KEY_KP5, 0, S},
    {0x0C, XK_KP_Begin, 0, 0, R},
    {0x0C, XK_Clear, 0, 0, R},
    {0x0D, XK_Return, KEY_ENTER, 0, B},
    {0x0D, XK_KP_Enter, KEY_KPENTER, 0x1C, R},
    // the generic modifiers are sent as their left keys; a hook never reports them
    {0x10, XK_Shift_L, KEY_LEFTSHIFT, 0, S},
    {0x11, XK_Control_L, KEY_LEFTCTRL, 0, S},
    {0x12, XK_Alt_L, KEY_LEFTALT, 0, S},
    {0x13, XK_Pause, KEY_PAUSE, 0x45, B},
    {0x14, XK_Caps_Lock, KEY_CAPSLOCK, 0, B},
    {0x15, XK_Hangul, KEY_HANGEUL, 0x72, B},
    {0x15, XK_Hiragana_Katakana, KEY_KATAKANAHIRAGANA, 0x70, R},
    {0x17, XK_Hangul_Jeonja, 0, 0, B},
    {0x18, XK_Hangul_End, 0, 0, B},
    {0x19, XK_Hangul_Hanja, KEY_HANJA, 0x71, B},
    {0x1B, XK_Escape, KEY_ESC, 0, B},
    {0x1C, XK_Henkan_Mode, KEY_HENKAN, 0x79, B},
    {0x1D, XK_Muhenkan, KEY_MUHENKAN, 0x7B, B},
    // 0x1E ACCEPT has no X key symbol
    {0x1F, XK_Mode_switch, 0, 0, B},
    {0x20, XK_space, KEY_SPACE, 0, B},
    // navigation; the numeric keypad gives the same keys with Num Lock off
    {0x21, XK_Prior, KEY_PAGEUP, 0x49, B},
    {0x22, XK_Next, KEY_PAGEDOWN, 0x51, B},
    {0x23, XK_End, KEY_END, 0x4F, B},
    {0x24, XK_Home, KEY_HOME, 0x47, B},
    {0x25, XK_Left, KEY_LEFT, 0x4B, B},
    {0x26, XK_Up, KEY_UP, 0x48, B},
    {0x27, XK_Right, KEY_RIGHT, 0x4D, B},
    {0x28, XK_Down, KEY_DOWN, 0x50, B},
    {0x21, XK_KP_Prior, 0, 0, R},
    {0x22, XK_KP_Next, 0, 0, R},
    {0x23, XK_KP_End, 0, 0, R},
    {0x24, XK_KP_Home, 0, 0, R},
    {0x25, XK_KP_Left, 0, 0, R},
    {0x26, XK_KP_Up, 0, 0, R},
    {0x27, XK_KP_Right, 0, 0, R},
    {0x28, XK_KP_Down, 0, 0, R},
    {0x29, XK_Select, 0, 0, B},
    {0x2A, XK_Print, KEY_PRINT, 0, SP},
    {0x2B, XK_Execute, 0, 0, B},
    {0x2C, XK_Print, KEY_SYSRQ, 0x54, B},
    {0x2C, XK_Sys_Req, 0, 0, R},
    {0x2D, XK_Insert, KEY_INSERT, 0x52, B},
    {0x2E, XK_Delete, KEY_DELETE, 0x53, B},
    {0x2D, XK_KP_Insert, 0, 0, R},
    {0x2E, XK_KP_Delete, 0, 0, R},
    {0x2F, XK_Help, KEY_HELP, 0x63, B},
    // digits of the top row
    {0x30, XK_0, KEY_0, 0, BP},
    {0x31, XK_1, KEY_1, 0, BP},
    {0x32, XK_2, KEY_2, 0, BP},
    {0x33, XK_3, KEY_3, 0, BP},
    {0x34, XK_4, KEY_4, 0, BP},
    {0x35, XK_5, KEY_5, 0, BP},
    {0x36, XK_6, KEY_6, 0, BP},
    {0x37, XK_7, KEY_7, 0, BP},
    {0x38, XK_8, KEY_8, 0, BP},
    {0x39, XK_9, KEY_9, 0, BP},
    // letters follow the layout, as Windows' letter keys do
    {0x41, XK_a, KEY_A, 0, B},
    {0x42, XK_b, KEY_B, 0, B},
    {0x43, XK_c, KEY_C, 0, B},
    {0x44, XK_d, KEY_D, 0, B},
    {0x45, XK_e, KEY_E, 0, B},
    {0x46, XK_f, KEY_F, 0, B},
    {0x47, XK_g, KEY_G, 0, B},
    {0x48, XK_h, KEY_H, 0, B},
    {0x49, XK_i, KEY_I, 0, B},
    {0x4A, XK_j, KEY_J, 0, B},
    {0x4B, XK_k, KEY_K, 0, B},
    {0x4C, XK_l, KEY_L, 0, B},
    {0x4D, XK_m, KEY_M, 0, B},
    {0x4E, XK_n, KEY_N, 0, B},
    {0x4F, XK_o, KEY_O, 0, B},
    {0x50, XK_p, KEY_P, 0, B},
    {0x51, XK_q, KEY_Q, 0, B},
    {0x52, XK_r, KEY_R, 0, B},
    {0x53, XK_s, KEY_S, 0, B},
    {0x54, XK_t, KEY_T, 0, B},
    {0x55, XK_u, KEY_U, 0, B},
    {0x56, XK_v, KEY_V, 0, B},
    {0x57, XK_w, KEY_W, 0, B},
    {0x58, XK_x, KEY_X, 0, B},
    {0x59, XK_y, KEY_Y, 0, B},
    {0x5A, XK_z, KEY_Z, 0, B},
    {0x41, XK_A, 0, 0, R},
    {0x42, XK_B, 0, 0, R},
    {0x43, XK_C, 0, 0, R},
    {0x44, XK_D, 0, 0, R},
    {0x45, XK_E, 0, 0, R},
    {0x46, XK_F, 0, 0, R},
    {0x47, XK_G, 0, 0, R},
    {0x48, XK_H, 0, 0, R},
    {0x49, XK_I, 0, 0, R},
    {0x4A, XK_J, 0, 0, R},
    {0x4B, XK_K, 0, 0, R},
    {0x4C, XK_L, 0, 0, R},
    {0x4D, XK_M, 0, 0, R},
    {0x4E, XK_N, 0, 0, R},
    {0x4F, XK_O, 0, 0, R},
    {0x50, XK_P, 0, 0, R},
    {0x51, XK_Q, 0, 0, R},
    {0x52, XK_R, 0, 0, R},
    {0x53, XK_S, 0, 0, R},
    {0x54, XK_T, 0, 0, R},
    {0x55, XK_U, 0, 0, R},
    {0x56, XK_V, 0, 0, R},
    {0x57, XK_W, 0, 0, R},
    {0x58, XK_X, 0, 0, R},
    {0x59, XK_Y, 0, 0, R},
    {0x5A, XK_Z, 0, 0, R},
    // Windows keys, menu key, sleep
    {0x5B, XK_Super_L, KEY_LEFTMETA, 0x5B, B},
    {0x5C, XK_Super_R, KEY_RIGHTMETA, 0x5C, B},
    {0x5D, XK_Menu, KEY_COMPOSE, 0x5D, B},
    {0x5F, XF86XK_Sleep, KEY_SLEEP, 0x5F, B},
    // numeric keypad with Num Lock on
    {0x60, XK_KP_0, KEY_KP0, 0, B},
    {0x61, XK_KP_1, KEY_KP1, 0, B},
    {0x62, XK_KP_2, KEY_KP2, 0, B},
    {0x63, XK_KP_3, KEY_KP3, 0, B},
    {0x64, XK_KP_4, KEY_KP4, 0, B},
    {0x65, XK_KP_5, KEY_KP5, 0, B},
    {0x66, XK_KP_6, KEY_KP6, 0, B},
    {0x67, XK_KP_7, KEY_KP7, 0, B},
    {0x68, XK_KP_8, KEY_KP8, 0, B},
    {0x69, XK_KP_9, KEY_KP9, 0, B},
    {0x6A, XK_KP_Multiply, KEY_KPASTERISK, 0, B},
    {0x6B, XK_KP_Add, KEY_KPPLUS, 0, B},
    {0x6C, XK_KP_Separator, KEY_KPCOMMA, 0x7E, B},
    {0x6D, XK_KP_Subtract, KEY_KPMINUS, 0, B},
    {0x6E, XK_KP_Decimal, KEY_KPDOT, 0, B},
    {0x6F, XK_KP_Divide, KEY_KPSLASH, 0x35, B},
    // function keys; X keymaps often give F13 and up other symbols, so
    // those are found by position when the symbol is missing
    {0x70, XK_F1, KEY_F1, 0, B},
    {0x71, XK_F2, KEY_F2, 0, B},
    {0x72, XK_F3, KEY_F3, 0, B},
    {0x73, XK_F4, KEY_F4, 0, B},
    {0x74, XK_F5, KEY_F5, 0, B},
    {0x75, XK_F6, KEY_F6, 0, B},
    {0x76, XK_F7, KEY_F7, 0, B},
    {0x77, XK_F8, KEY_F8, 0, B},
    {0x78, XK_F9, KEY_F9, 0, B},
    {0x79, XK_F10, KEY_F10, 0, B},
    {0x7A, XK_F11, KEY_F11, 0, B},
    {0x7B, XK_F12, KEY_F12, 0, B},
    {0x7C, XK_F13, KEY_F13, 0x64, B},
    {0x7D, XK_F14, KEY_F14, 0x65, B},
    {0x7E, XK_F15, KEY_F15, 0x66, B},
    {0x7F, XK_F16, KEY_F16, 0x67, B},
    {0x80, XK_F17, KEY_F17, 0x68, B},
    {0x81, XK_F18, KEY_F18, 0x69, B},
    {0x82, XK_F19, KEY_F19, 0x6A, B},
    {0x83, XK_F20, KEY_F20, 0x6B, B},
    {0x84, XK_F21, KEY_F21, 0x6C, B},
    {0x85, XK_F22, KEY_F22, 0x6D, B},
    {0x86, XK_F23, KEY_F23, 0x6E, B},
    {0x87, XK_F24, KEY_F24, 0x76, B},
    {0x90, XK_Num_Lock, KEY_NUMLOCK, 0x45, B},
    {0x91, XK_Scroll_Lock, KEY_SCROLLLOCK, 0, B},
    // modifiers by side
    {0xA0, XK_Shift_L, KEY_LEFTSHIFT, 0, B},
    {0xA1, XK_Shift_R, KEY_RIGHTSHIFT, 0, B},
    {0xA2, XK_Control_L, KEY_LEFTCTRL, 0, B},
    {0xA3, XK_Control_R, KEY_RIGHTCTRL, 0x1D, B},
    {0xA4, XK_Alt_L, KEY_LEFTALT, 0, B},
    {0xA5, XK_Alt_R, KEY_RIGHTALT, 0x38, B},
    {0xA4, XK_Meta_L, 0, 0, R},
    {0xA5, XK_ISO_Level3_Shift, 0, 0, R},
    {0xA5, XK_Meta_R, 0, 0, R},
    // browser and media keys
    {0xA6, XF86XK_Back, KEY_BACK, 0x6A, B},
    {0xA7, XF86XK_Forward, KEY_FORWARD, 0x69, B},
    {0xA8, XF86XK_Reload, KEY_REFRESH, 0x67, B},
    {0xA8, XF86XK_Refresh, 0, 0, R},
    {0xA9, XF86XK_Stop, KEY_STOP, 0x68, B},
    {0xAA, XF86XK_Search, KEY_SEARCH, 0x65, B},
    {0xAB, XF86XK_Favorites, KEY_BOOKMARKS, 0x66, B},
    {0xAC, XF86XK_HomePage, KEY_HOMEPAGE, 0x32, B},
    {0xAD, XF86XK_AudioMute, KEY_MUTE, 0x20, B},
    {0xAE, XF86XK_AudioLowerVolume, KEY_VOLUMEDOWN, 0x2E, B},
    {0xAF, XF86XK_AudioRaiseVolume, KEY_VOLUMEUP, 0x30, B},
    {0xB0, XF86XK_AudioNext, KEY_NEXTSONG, 0x19, B},
    {0xB1, XF86XK_AudioPrev, KEY_PREVIOUSSONG, 0x10, B},
    {0xB2, XF86XK_AudioStop, KEY_STOPCD, 0x24, B},
    {0xB3, XF86XK_AudioPlay, KEY_PLAYPAUSE, 0x22, B},
    {0xB3, XF86XK_AudioPause, 0, 0, R},
    {0xB4, XF86XK_Mail, KEY_MAIL, 0x6C, B},
    {0xB5, XF86XK_AudioMedia, KEY_MEDIA, 0x6D, B},
    {0xB6, XF86XK_MyComputer, KEY_COMPUTER, 0x6B, B},
    {0xB7, XF86XK_Calculator, KEY_CALC, 0x21, B},
    // punctuation by its US position
    {0xBA, XK_semicolon, KEY_SEMICOLON, 0, BP},
    {0xBB, XK_equal, KEY_EQUAL, 0, BP},
    {0xBC, XK_comma, KEY_COMMA, 0, BP},
    {0xBD, XK_minus, KEY_MINUS, 0, BP},
    {0xBE, XK_period, KEY_DOT, 0, BP},
    {0xBF, XK_slash, KEY_SLASH, 0, BP},
    {0xC0, XK_grave, KEY_GRAVE, 0, BP},
    {0xDB, XK_bracketleft, KEY_LEFTBRACE, 0, BP},
    {0xDC, XK_backslash, KEY_BACKSLASH, 0, BP},
    {0xDD, XK_bracketright, KEY_RIGHTBRACE, 0, BP},
    {0xDE, XK_apostrophe, KEY_APOSTROPHE, 0, BP},
    {0xE2, XK_less, KEY_102ND, 0, BP},
    // the shifted symbols of the same keys, for recording
    {0xBA, XK_colon, 0, 0, R},
    {0xBB, XK_plus, 0, 0, R},
    {0xBD, XK_underscore, 0, 0, R},
    {0xBE, XK_greater, 0, 0, R},
    {0xBF, XK_question, 0, 0, R},
    {0xC0, XK_asciitilde, 0, 0, R},
    {0xDB, XK_braceleft, 0, 0, R},
    {0xDC, XK_bar, 0, 0, R},
    {0xDD, XK_braceright, 0, 0, R},
    {0xDE, XK_quotedbl, 0, 0, R},
};
// clang-format on

struct Index {
    std::array<const VkKeyEntry*, 256> send{};
    std::array<uint8_t, 256> vkOfPosition{};
};

const Index& GetIndex()
{
    static const Index index = [] {
        Index ix;
        for (const auto& e : kTable) {
            if ((e.use & VK_USE_SEND) && !ix.send[e.vk])
                ix.send[e.vk] = &e;
            const unsigned keycode = e.evdev + 8u;
            if ((e.use & VK_USE_RECORD) && e.evdev && keycode < 256 && !ix.vkOfPosition[keycode])
                ix.vkOfPosition[keycode] = e.vk;
        }
        return ix;
    }();
    return index;
}

uint8_t PositionKeycodeOf(const VkKeyEntry& e)
{
    const unsigned keycode = e.evdev + 8u;
    return (e.evdev && keycode < 256) ? static_cast<uint8_t>(keycode) : 0;
}

// True when the server's keymap has any symbol on keycode.
bool ServerHasKeycode(Display* display, uint8_t keycode)
{
    int minKeycode = 0, maxKeycode = 0;
    XDisplayKeycodes(display, &minKeycode, &maxKeycode);
    if (keycode < minKeycode || keycode > maxKeycode)
        return false;
    return XkbKeycodeToKeysym(display, keycode, 0, 0) != NoSymbol;
}

}  // namespace

std::span<const VkKeyEntry> VkKeyTable()
{
    return kTable;
}

uint32_t KeysymOfVirtualKey(uint8_t vk)
{
    const VkKeyEntry* e = GetIndex().send[vk];
    return e ? e->keysym : 0;
}

uint8_t PositionKeycodeOfVirtualKey(uint8_t vk)
{
    const VkKeyEntry* e = GetIndex().send[vk];
    return e ? PositionKeycodeOf(*e) : 0;
}

uint16_t EvdevCodeOfVirtualKey(uint8_t vk)
{
    const VkKeyEntry* e = GetIndex().send[vk];
    return e ? e->evdev : 0;
}

uint8_t WindowsScanCodeOf(uint8_t vk)
{
    const VkKeyEntry* e = GetIndex().send[vk];
    if (!e)
        return 0;
    if (e->scan)
        return e->scan;
    return (e->evdev >= 1 && e->evdev <= 88) ? static_cast<uint8_t>(e->evdev) : 0;
}

uint8_t VirtualKeyOfKeysym(uint32_t keysym)
{
    if (keysym == 0)
        return 0;
    for (const auto& e : kTable)
        if ((e.use & VK_USE_RECORD) && e.keysym == keysym)
            return e.vk;
    return 0;
}

uint8_t VirtualKeyOfPositionKeycode(uint8_t keycode)
{
    return GetIndex().vkOfPosition[keycode];
}

uint8_t XKeycodeOfVirtualKey(_XDisplay* display, uint8_t vk)
{
    const VkKeyEntry* e = GetIndex().send[vk];
    if (!e || !display)
        return 0;
    const uint8_t byPosition = PositionKeycodeOf(*e);
    if ((e->use & VK_USE_POSITION) && byPosition && ServerHasKeycode(display, byPosition))
        return byPosition;
    if (e->keysym) {
        const KeyCode bySymbol = XKeysymToKeycode(display, e->keysym);
        if (bySymbol)
            return bySymbol;
    }
    if (byPosition && ServerHasKeycode(display, byPosition))
        return byPosition;
    return 0;
}

uint8_t VirtualKeyOfXKeycode(_XDisplay* display, uint8_t keycode)
{
    if (display) {
        const uint8_t vk = VirtualKeyOfKeysym(static_cast<uint32_t>(XkbKeycodeToKeysym(display, keycode, 0, 0)));
        if (vk)
            return vk;
    }
    return VirtualKeyOfPositionKeycode(keycode);
}
