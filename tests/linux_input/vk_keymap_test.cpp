#include "adapters/x11/vk_keymap.h"
#include "core/macros/virtual_keys.h"

#include <gtest/gtest.h>

#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <linux/input-event-codes.h>

#include <cstddef>
#include <set>

namespace {

InputKey KeyAt(size_t i)
{
    return static_cast<InputKey>(i);
}

}  // namespace

TEST(KeyMap, WhatEachKeyIsSentAsOnXAndThroughUinput)
{
    struct Case {
        InputKey key;
        uint32_t keysym;
        uint16_t evdev;
    };
    const Case cases[] = {
        {InputKey::A, XK_a, KEY_A},
        {InputKey::Digit1, XK_1, KEY_1},
        {InputKey::Enter, XK_Return, KEY_ENTER},
        {InputKey::KeypadEnter, XK_KP_Enter, KEY_KPENTER},
        {InputKey::LeftShift, XK_Shift_L, KEY_LEFTSHIFT},
        {InputKey::LeftControl, XK_Control_L, KEY_LEFTCTRL},
        {InputKey::RightControl, XK_Control_R, KEY_RIGHTCTRL},
        {InputKey::LeftAlt, XK_Alt_L, KEY_LEFTALT},
        {InputKey::RightAlt, XK_Alt_R, KEY_RIGHTALT},
        {InputKey::Home, XK_Home, KEY_HOME},
        {InputKey::KeypadHome, XK_KP_Home, KEY_KP7},
        {InputKey::Keypad7, XK_KP_7, KEY_KP7},
        {InputKey::Left, XK_Left, KEY_LEFT},
        {InputKey::KeypadLeft, XK_KP_Left, KEY_KP4},
        {InputKey::Insert, XK_Insert, KEY_INSERT},
        {InputKey::KeypadInsert, XK_KP_Insert, KEY_KP0},
        {InputKey::Delete, XK_Delete, KEY_DELETE},
        {InputKey::KeypadDelete, XK_KP_Delete, KEY_KPDOT},
        {InputKey::Clear, XK_KP_Begin, KEY_KP5},
        {InputKey::PrintScreen, XK_Print, KEY_SYSRQ},
        {InputKey::Print, XK_Print, KEY_PRINT},
        {InputKey::KeypadDivide, XK_KP_Divide, KEY_KPSLASH},
        {InputKey::NumLock, XK_Num_Lock, KEY_NUMLOCK},
        {InputKey::LeftWindows, XK_Super_L, KEY_LEFTMETA},
        {InputKey::ContextMenu, XK_Menu, KEY_COMPOSE},
        {InputKey::F24, XK_F24, KEY_F24},
        {InputKey::VolumeMute, XF86XK_AudioMute, KEY_MUTE},
        {InputKey::LaunchApp2, XF86XK_Calculator, KEY_CALC},
        {InputKey::Oem102, XK_less, KEY_102ND},
        // X has a symbol, evdev no key; neither has one for Accept
        {InputKey::Junja, XK_Hangul_Jeonja, 0},
        {InputKey::Accept, 0, 0},
        {InputKey::NoKey, 0, 0},
        {KeyAt(250), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(KeyName(c.key));
        EXPECT_EQ(KeysymOfKey(c.key), c.keysym);
        EXPECT_EQ(EvdevCodeOfKey(c.key), c.evdev);
    }
}

TEST(KeyMap, EveryKeyButAcceptHasAnXKeyAndAllButSixAnEvdevKey)
{
    const std::set<InputKey> noEvdev = {
        InputKey::Junja, InputKey::Final, InputKey::ModeChange, InputKey::Select, InputKey::Execute, InputKey::Accept};
    for (size_t i = 1; i < static_cast<size_t>(InputKey::Count); ++i) {
        const InputKey key = KeyAt(i);
        SCOPED_TRACE(KeyName(key));
        EXPECT_EQ(KeysymOfKey(key) != 0, key != InputKey::Accept);
        EXPECT_EQ(EvdevCodeOfKey(key) != 0, noEvdev.count(key) == 0);
    }
}

TEST(KeyMap, WhatIsSentIsRecordedAsTheSameKey)
{
    // The old Print key comes back as Print Screen, as a Windows keyboard hook
    // reports it; by position the number pad's keys are its digits.
    const std::set<InputKey> positionOfAnother = {InputKey::Clear, InputKey::KeypadPageUp, InputKey::KeypadPageDown,
        InputKey::KeypadEnd, InputKey::KeypadHome, InputKey::KeypadLeft, InputKey::KeypadUp, InputKey::KeypadRight,
        InputKey::KeypadDown, InputKey::KeypadInsert, InputKey::KeypadDelete};
    for (size_t i = 1; i < static_cast<size_t>(InputKey::Count); ++i) {
        const InputKey key = KeyAt(i);
        const uint32_t keysym = KeysymOfKey(key);
        if (!keysym || key == InputKey::Print)
            continue;
        SCOPED_TRACE(KeyName(key));
        EXPECT_EQ(KeyOfKeysym(keysym), key);
        const uint8_t position = PositionKeycodeOfKey(key);
        if (position && !positionOfAnother.count(key)) {
            EXPECT_EQ(KeyOfPositionKeycode(position), key);
        }
    }
    EXPECT_EQ(KeyOfKeysym(XK_Print), InputKey::PrintScreen);
}

TEST(KeyMap, RecordedXKeysBecomeTheVirtualKeysMacrosStore)
{
    struct Case {
        uint32_t keysym;
        InputKey key;
        uint8_t virtualKey;
    };
    const Case cases[] = {
        {XK_Shift_L, InputKey::LeftShift, 0xA0},  // side-specific, as a keyboard hook reports them
        {XK_Control_R, InputKey::RightControl, 0xA3},
        {XK_Alt_L, InputKey::LeftAlt, 0xA4},
        {XK_Meta_L, InputKey::LeftAlt, 0xA4},
        {XK_Print, InputKey::PrintScreen, 0x2C},
        {XK_KP_Insert, InputKey::KeypadInsert, 0x2D},  // the number pad with Num Lock off
        {XK_KP_Enter, InputKey::KeypadEnter, 0x0D},
        {XK_ISO_Left_Tab, InputKey::Tab, 0x09},
        {XK_Q, InputKey::Q, 0x51},
        {XK_colon, InputKey::Semicolon, 0xBA},
        {XK_eacute, InputKey::NoKey, 0},
        {0, InputKey::NoKey, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keysym);
        EXPECT_EQ(KeyOfKeysym(c.keysym), c.key);
        EXPECT_EQ(WindowsKeyOf(KeyOfKeysym(c.keysym)).virtualKey, c.virtualKey);
    }
    EXPECT_EQ(KeyOfPositionKeycode(50), InputKey::LeftShift);
    EXPECT_EQ(KeyOfPositionKeycode(0), InputKey::NoKey);
    EXPECT_EQ(KeyOfPositionKeycode(255), InputKey::NoKey);
}
