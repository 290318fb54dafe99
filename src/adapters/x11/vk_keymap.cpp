#include "adapters/x11/vk_keymap.h"

#include <linux/input-event-codes.h>

#define XK_MISCELLANY
#define XK_LATIN1
#define XK_KOREAN
#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <array>
#include <cstddef>

namespace {

constexpr uint8_t S = KEYMAP_SEND;
constexpr uint8_t R = KEYMAP_RECORD;
constexpr uint8_t B = KEYMAP_BOTH;
constexpr uint8_t BP = KEYMAP_BOTH | KEYMAP_POSITION;
constexpr uint8_t SP = KEYMAP_SEND | KEYMAP_POSITION;

// clang-format off
constexpr KeyMapEntry kTable[] = {
    // editing and control keys
    {InputKey::Backspace, XK_BackSpace, KEY_BACKSPACE, B},
    {InputKey::Tab, XK_Tab, KEY_TAB, B},
    {InputKey::Tab, XK_ISO_Left_Tab, 0, R},
    // Clear is the keypad's 5 with Num Lock off; by position that key is Keypad5
    {InputKey::Clear, XK_KP_Begin, KEY_KP5, S},
    {InputKey::Clear, XK_KP_Begin, 0, R},
    {InputKey::Clear, XK_Clear, 0, R},
    {InputKey::Enter, XK_Return, KEY_ENTER, B},
    {InputKey::KeypadEnter, XK_KP_Enter, KEY_KPENTER, B},
    {InputKey::Pause, XK_Pause, KEY_PAUSE, B},
    {InputKey::CapsLock, XK_Caps_Lock, KEY_CAPSLOCK, B},
    {InputKey::Kana, XK_Hangul, KEY_HANGEUL, B},
    {InputKey::Kana, XK_Hiragana_Katakana, KEY_KATAKANAHIRAGANA, R},
    {InputKey::Junja, XK_Hangul_Jeonja, 0, B},
    {InputKey::Final, XK_Hangul_End, 0, B},
    {InputKey::Hanja, XK_Hangul_Hanja, KEY_HANJA, B},
    {InputKey::Escape, XK_Escape, KEY_ESC, B},
    {InputKey::Convert, XK_Henkan_Mode, KEY_HENKAN, B},
    {InputKey::NonConvert, XK_Muhenkan, KEY_MUHENKAN, B},
    // Accept has no X key symbol
    {InputKey::ModeChange, XK_Mode_switch, 0, B},
    {InputKey::Space, XK_space, KEY_SPACE, B},
    // navigation, and the same keys of the number pad with Num Lock off, sent
    // by the pad's position; by position those keys are the pad's digits
    {InputKey::PageUp, XK_Prior, KEY_PAGEUP, B},
    {InputKey::PageDown, XK_Next, KEY_PAGEDOWN, B},
    {InputKey::End, XK_End, KEY_END, B},
    {InputKey::Home, XK_Home, KEY_HOME, B},
    {InputKey::Left, XK_Left, KEY_LEFT, B},
    {InputKey::Up, XK_Up, KEY_UP, B},
    {InputKey::Right, XK_Right, KEY_RIGHT, B},
    {InputKey::Down, XK_Down, KEY_DOWN, B},
    {InputKey::KeypadPageUp, XK_KP_Prior, KEY_KP9, S},
    {InputKey::KeypadPageUp, XK_KP_Prior, 0, R},
    {InputKey::KeypadPageDown, XK_KP_Next, KEY_KP3, S},
    {InputKey::KeypadPageDown, XK_KP_Next, 0, R},
    {InputKey::KeypadEnd, XK_KP_End, KEY_KP1, S},
    {InputKey::KeypadEnd, XK_KP_End, 0, R},
    {InputKey::KeypadHome, XK_KP_Home, KEY_KP7, S},
    {InputKey::KeypadHome, XK_KP_Home, 0, R},
    {InputKey::KeypadLeft, XK_KP_Left, KEY_KP4, S},
    {InputKey::KeypadLeft, XK_KP_Left, 0, R},
    {InputKey::KeypadUp, XK_KP_Up, KEY_KP8, S},
    {InputKey::KeypadUp, XK_KP_Up, 0, R},
    {InputKey::KeypadRight, XK_KP_Right, KEY_KP6, S},
    {InputKey::KeypadRight, XK_KP_Right, 0, R},
    {InputKey::KeypadDown, XK_KP_Down, KEY_KP2, S},
    {InputKey::KeypadDown, XK_KP_Down, 0, R},
    {InputKey::Select, XK_Select, 0, B},
    {InputKey::Print, XK_Print, KEY_PRINT, SP},
    {InputKey::Execute, XK_Execute, 0, B},
    {InputKey::PrintScreen, XK_Print, KEY_SYSRQ, B},
    {InputKey::PrintScreen, XK_Sys_Req, 0, R},
    {InputKey::Insert, XK_Insert, KEY_INSERT, B},
    {InputKey::Delete, XK_Delete, KEY_DELETE, B},
    {InputKey::KeypadInsert, XK_KP_Insert, KEY_KP0, S},
    {InputKey::KeypadInsert, XK_KP_Insert, 0, R},
    {InputKey::KeypadDelete, XK_KP_Delete, KEY_KPDOT, S},
    {InputKey::KeypadDelete, XK_KP_Delete, 0, R},
    {InputKey::Help, XK_Help, KEY_HELP, B},
    // digits of the top row
    {InputKey::Digit0, XK_0, KEY_0, BP},
    {InputKey::Digit1, XK_1, KEY_1, BP},
    {InputKey::Digit2, XK_2, KEY_2, BP},
    {InputKey::Digit3, XK_3, KEY_3, BP},
    {InputKey::Digit4, XK_4, KEY_4, BP},
    {InputKey::Digit5, XK_5, KEY_5, BP},
    {InputKey::Digit6, XK_6, KEY_6, BP},
    {InputKey::Digit7, XK_7, KEY_7, BP},
    {InputKey::Digit8, XK_8, KEY_8, BP},
    {InputKey::Digit9, XK_9, KEY_9, BP},
    // letters follow the layout, as Windows' letter keys do
    {InputKey::A, XK_a, KEY_A, B},
    {InputKey::B, XK_b, KEY_B, B},
    {InputKey::C, XK_c, KEY_C, B},
    {InputKey::D, XK_d, KEY_D, B},
    {InputKey::E, XK_e, KEY_E, B},
    {InputKey::F, XK_f, KEY_F, B},
    {InputKey::G, XK_g, KEY_G, B},
    {InputKey::H, XK_h, KEY_H, B},
    {InputKey::I, XK_i, KEY_I, B},
    {InputKey::J, XK_j, KEY_J, B},
    {InputKey::K, XK_k, KEY_K, B},
    {InputKey::L, XK_l, KEY_L, B},
    {InputKey::M, XK_m, KEY_M, B},
    {InputKey::N, XK_n, KEY_N, B},
    {InputKey::O, XK_o, KEY_O, B},
    {InputKey::P, XK_p, KEY_P, B},
    {InputKey::Q, XK_q, KEY_Q, B},
    {InputKey::R, XK_r, KEY_R, B},
    {InputKey::S, XK_s, KEY_S, B},
    {InputKey::T, XK_t, KEY_T, B},
    {InputKey::U, XK_u, KEY_U, B},
    {InputKey::V, XK_v, KEY_V, B},
    {InputKey::W, XK_w, KEY_W, B},
    {InputKey::X, XK_x, KEY_X, B},
    {InputKey::Y, XK_y, KEY_Y, B},
    {InputKey::Z, XK_z, KEY_Z, B},
    {InputKey::A, XK_A, 0, R},
    {InputKey::B, XK_B, 0, R},
    {InputKey::C, XK_C, 0, R},
    {InputKey::D, XK_D, 0, R},
    {InputKey::E, XK_E, 0, R},
    {InputKey::F, XK_F, 0, R},
    {InputKey::G, XK_G, 0, R},
    {InputKey::H, XK_H, 0, R},
    {InputKey::I, XK_I, 0, R},
    {InputKey::J, XK_J, 0, R},
    {InputKey::K, XK_K, 0, R},
    {InputKey::L, XK_L, 0, R},
    {InputKey::M, XK_M, 0, R},
    {InputKey::N, XK_N, 0, R},
    {InputKey::O, XK_O, 0, R},
    {InputKey::P, XK_P, 0, R},
    {InputKey::Q, XK_Q, 0, R},
    {InputKey::R, XK_R, 0, R},
    {InputKey::S, XK_S, 0, R},
    {InputKey::T, XK_T, 0, R},
    {InputKey::U, XK_U, 0, R},
    {InputKey::V, XK_V, 0, R},
    {InputKey::W, XK_W, 0, R},
    {InputKey::X, XK_X, 0, R},
    {InputKey::Y, XK_Y, 0, R},
    {InputKey::Z, XK_Z, 0, R},
    // Windows keys, menu key, sleep
    {InputKey::LeftWindows, XK_Super_L, KEY_LEFTMETA, B},
    {InputKey::RightWindows, XK_Super_R, KEY_RIGHTMETA, B},
    {InputKey::ContextMenu, XK_Menu, KEY_COMPOSE, B},
    {InputKey::Sleep, XF86XK_Sleep, KEY_SLEEP, B},
    // numeric keypad with Num Lock on
    {InputKey::Keypad0, XK_KP_0, KEY_KP0, B},
    {InputKey::Keypad1, XK_KP_1, KEY_KP1, B},
    {InputKey::Keypad2, XK_KP_2, KEY_KP2, B},
    {InputKey::Keypad3, XK_KP_3, KEY_KP3, B},
    {InputKey::Keypad4, XK_KP_4, KEY_KP4, B},
    {InputKey::Keypad5, XK_KP_5, KEY_KP5, B},
    {InputKey::Keypad6, XK_KP_6, KEY_KP6, B},
    {InputKey::Keypad7, XK_KP_7, KEY_KP7, B},
    {InputKey::Keypad8, XK_KP_8, KEY_KP8, B},
    {InputKey::Keypad9, XK_KP_9, KEY_KP9, B},
    {InputKey::KeypadMultiply, XK_KP_Multiply, KEY_KPASTERISK, B},
    {InputKey::KeypadAdd, XK_KP_Add, KEY_KPPLUS, B},
    {InputKey::KeypadSeparator, XK_KP_Separator, KEY_KPCOMMA, B},
    {InputKey::KeypadSubtract, XK_KP_Subtract, KEY_KPMINUS, B},
    {InputKey::KeypadDecimal, XK_KP_Decimal, KEY_KPDOT, B},
    {InputKey::KeypadDivide, XK_KP_Divide, KEY_KPSLASH, B},
    // function keys; X keymaps often give F13 and up other symbols, so
    // those are found by position when the symbol is missing
    {InputKey::F1, XK_F1, KEY_F1, B},
    {InputKey::F2, XK_F2, KEY_F2, B},
    {InputKey::F3, XK_F3, KEY_F3, B},
    {InputKey::F4, XK_F4, KEY_F4, B},
    {InputKey::F5, XK_F5, KEY_F5, B},
    {InputKey::F6, XK_F6, KEY_F6, B},
    {InputKey::F7, XK_F7, KEY_F7, B},
    {InputKey::F8, XK_F8, KEY_F8, B},
    {InputKey::F9, XK_F9, KEY_F9, B},
    {InputKey::F10, XK_F10, KEY_F10, B},
    {InputKey::F11, XK_F11, KEY_F11, B},
    {InputKey::F12, XK_F12, KEY_F12, B},
    {InputKey::F13, XK_F13, KEY_F13, B},
    {InputKey::F14, XK_F14, KEY_F14, B},
    {InputKey::F15, XK_F15, KEY_F15, B},
    {InputKey::F16, XK_F16, KEY_F16, B},
    {InputKey::F17, XK_F17, KEY_F17, B},
    {InputKey::F18, XK_F18, KEY_F18, B},
    {InputKey::F19, XK_F19, KEY_F19, B},
    {InputKey::F20, XK_F20, KEY_F20, B},
    {InputKey::F21, XK_F21, KEY_F21, B},
    {InputKey::F22, XK_F22, KEY_F22, B},
    {InputKey::F23, XK_F23, KEY_F23, B},
    {InputKey::F24, XK_F24, KEY_F24, B},
    {InputKey::NumLock, XK_Num_Lock, KEY_NUMLOCK, B},
    {InputKey::ScrollLock, XK_Scroll_Lock, KEY_SCROLLLOCK, B},
    // modifiers by side
    {InputKey::LeftShift, XK_Shift_L, KEY_LEFTSHIFT, B},
    {InputKey::RightShift, XK_Shift_R, KEY_RIGHTSHIFT, B},
    {InputKey::LeftControl, XK_Control_L, KEY_LEFTCTRL, B},
    {InputKey::RightControl, XK_Control_R, KEY_RIGHTCTRL, B},
    {InputKey::LeftAlt, XK_Alt_L, KEY_LEFTALT, B},
    {InputKey::RightAlt, XK_Alt_R, KEY_RIGHTALT, B},
    {InputKey::LeftAlt, XK_Meta_L, 0, R},
    {InputKey::RightAlt, XK_ISO_Level3_Shift, 0, R},
    {InputKey::RightAlt, XK_Meta_R, 0, R},
    // browser and media keys
    {InputKey::BrowserBack, XF86XK_Back, KEY_BACK, B},
    {InputKey::BrowserForward, XF86XK_Forward, KEY_FORWARD, B},
    {InputKey::BrowserRefresh, XF86XK_Reload, KEY_REFRESH, B},
    {InputKey::BrowserRefresh, XF86XK_Refresh, 0, R},
    {InputKey::BrowserStop, XF86XK_Stop, KEY_STOP, B},
    {InputKey::BrowserSearch, XF86XK_Search, KEY_SEARCH, B},
    {InputKey::BrowserFavorites, XF86XK_Favorites, KEY_BOOKMARKS, B},
    {InputKey::BrowserHome, XF86XK_HomePage, KEY_HOMEPAGE, B},
    {InputKey::VolumeMute, XF86XK_AudioMute, KEY_MUTE, B},
    {InputKey::VolumeDown, XF86XK_AudioLowerVolume, KEY_VOLUMEDOWN, B},
    {InputKey::VolumeUp, XF86XK_AudioRaiseVolume, KEY_VOLUMEUP, B},
    {InputKey::MediaNext, XF86XK_AudioNext, KEY_NEXTSONG, B},
    {InputKey::MediaPrevious, XF86XK_AudioPrev, KEY_PREVIOUSSONG, B},
    {InputKey::MediaStop, XF86XK_AudioStop, KEY_STOPCD, B},
    {InputKey::MediaPlayPause, XF86XK_AudioPlay, KEY_PLAYPAUSE, B},
    {InputKey::MediaPlayPause, XF86XK_AudioPause, 0, R},
    {InputKey::LaunchMail, XF86XK_Mail, KEY_MAIL, B},
    {InputKey::LaunchMedia, XF86XK_AudioMedia, KEY_MEDIA, B},
    {InputKey::LaunchApp1, XF86XK_MyComputer, KEY_COMPUTER, B},
    {InputKey::LaunchApp2, XF86XK_Calculator, KEY_CALC, B},
    // punctuation by its US position
    {InputKey::Semicolon, XK_semicolon, KEY_SEMICOLON, BP},
    {InputKey::Equal, XK_equal, KEY_EQUAL, BP},
    {InputKey::Comma, XK_comma, KEY_COMMA, BP},
    {InputKey::Minus, XK_minus, KEY_MINUS, BP},
    {InputKey::Period, XK_period, KEY_DOT, BP},
    {InputKey::Slash, XK_slash, KEY_SLASH, BP},
    {InputKey::Grave, XK_grave, KEY_GRAVE, BP},
    {InputKey::LeftBracket, XK_bracketleft, KEY_LEFTBRACE, BP},
    {InputKey::Backslash, XK_backslash, KEY_BACKSLASH, BP},
    {InputKey::RightBracket, XK_bracketright, KEY_RIGHTBRACE, BP},
    {InputKey::Apostrophe, XK_apostrophe, KEY_APOSTROPHE, BP},
    {InputKey::Oem102, XK_less, KEY_102ND, BP},
    // the shifted symbols of the same keys, for recording
    {InputKey::Semicolon, XK_colon, 0, R},
    {InputKey::Equal, XK_plus, 0, R},
    {InputKey::Minus, XK_underscore, 0, R},
    {InputKey::Period, XK_greater, 0, R},
    {InputKey::Slash, XK_question, 0, R},
    {InputKey::Grave, XK_asciitilde, 0, R},
    {InputKey::LeftBracket, XK_braceleft, 0, R},
    {InputKey::Backslash, XK_bar, 0, R},
    {InputKey::RightBracket, XK_braceright, 0, R},
    {InputKey::Apostrophe, XK_quotedbl, 0, R},
};
// clang-format on

constexpr size_t kKeyCount = static_cast<size_t>(InputKey::Count);

struct Index {
    std::array<const KeyMapEntry*, kKeyCount> send{};
    std::array<InputKey, 256> keyOfPosition{};
};

const Index& GetIndex()
{
    static const Index index = [] {
        Index ix;
        ix.keyOfPosition.fill(InputKey::NoKey);
        for (const auto& e : kTable) {
            const auto key = static_cast<size_t>(e.key);
            if ((e.use & KEYMAP_SEND) && !ix.send[key])
                ix.send[key] = &e;
            const unsigned keycode = e.evdev + 8u;
            if ((e.use & KEYMAP_RECORD) && e.evdev && keycode < 256 && ix.keyOfPosition[keycode] == InputKey::NoKey)
                ix.keyOfPosition[keycode] = e.key;
        }
        return ix;
    }();
    return index;
}

// The entry a key is sent by; null for InputKey::NoKey, keys without one and
// values outside the enum.
const KeyMapEntry* SendEntryOf(InputKey key)
{
    const auto i = static_cast<size_t>(key);
    return i < kKeyCount ? GetIndex().send[i] : nullptr;
}

uint8_t PositionKeycodeOf(const KeyMapEntry& e)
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

std::span<const KeyMapEntry> KeyMapTable()
{
    return kTable;
}

uint32_t KeysymOfKey(InputKey key)
{
    const KeyMapEntry* e = SendEntryOf(key);
    return e ? e->keysym : 0;
}

uint8_t PositionKeycodeOfKey(InputKey key)
{
    const KeyMapEntry* e = SendEntryOf(key);
    return e ? PositionKeycodeOf(*e) : 0;
}

uint16_t EvdevCodeOfKey(InputKey key)
{
    const KeyMapEntry* e = SendEntryOf(key);
    return e ? e->evdev : 0;
}

InputKey KeyOfKeysym(uint32_t keysym)
{
    if (keysym == 0)
        return InputKey::NoKey;
    for (const auto& e : kTable)
        if ((e.use & KEYMAP_RECORD) && e.keysym == keysym)
            return e.key;
    return InputKey::NoKey;
}

InputKey KeyOfPositionKeycode(uint8_t keycode)
{
    return GetIndex().keyOfPosition[keycode];
}

uint8_t XKeycodeOfKey(_XDisplay* display, InputKey key)
{
    const KeyMapEntry* e = SendEntryOf(key);
    if (!e || !display)
        return 0;
    const uint8_t byPosition = PositionKeycodeOf(*e);
    if ((e->use & KEYMAP_POSITION) && byPosition && ServerHasKeycode(display, byPosition))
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

InputKey KeyOfXKeycode(_XDisplay* display, uint8_t keycode, unsigned int state)
{
    if (display) {
        KeySym symbol = XkbKeycodeToKeysym(display, keycode, 0, 0);
        // A number pad key gives its digit while Num Lock is on and Shift is
        // not held, as X itself reads it and as Windows reports it.
        const unsigned int numLock = XkbKeysymToModifiers(display, XK_Num_Lock);
        if (numLock && (state & numLock) && !(state & ShiftMask)) {
            const KeySym second = XkbKeycodeToKeysym(display, keycode, 0, 1);
            if (IsKeypadKey(second))
                symbol = second;
        }
        const InputKey key = KeyOfKeysym(static_cast<uint32_t>(symbol));
        if (key != InputKey::NoKey)
            return key;
    }
    return KeyOfPositionKeycode(keycode);
}
