#include "adapters/x11/vk_keymap.h"
#include "core/window/key_names.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <set>

TEST(VkKeymap, EveryNamedKeyHasAnXKeyExceptAccept)
{
    // Keys the name table knows can be recorded, so playback must be able to
    // send them; ACCEPT has no X key symbol at all.
    for (int vk = 0x01; vk < 0xF0; ++vk) {
        if (GetKeyName(nullptr, static_cast<uint8_t>(vk)) == GetKeyName(nullptr, 0x00) || vk == 0x1E)
            continue;
        EXPECT_NE(KeysymOfVirtualKey(static_cast<uint8_t>(vk)), 0u) << std::hex << vk;
    }
    EXPECT_EQ(KeysymOfVirtualKey(0x1E), 0u);
    EXPECT_NE(KeysymOfVirtualKey(0xAD), 0u);  // media keys too
}

TEST(VkKeymap, WhatIsSentIsRecordedAsTheSameKey)
{
    // Generic modifiers come back side-specific, and the old Print key as
    // PrintScreen, as a Windows keyboard hook reports them.
    const std::set<int> sideless = {0x10, 0x11, 0x12, 0x2A};
    for (int vk = 0x01; vk < 0xF0; ++vk) {
        const uint32_t keysym = KeysymOfVirtualKey(static_cast<uint8_t>(vk));
        if (!keysym || sideless.count(vk))
            continue;
        EXPECT_EQ(VirtualKeyOfKeysym(keysym), vk) << std::hex << vk;
        const uint8_t position = PositionKeycodeOfVirtualKey(static_cast<uint8_t>(vk));
        if (position && vk != 0x0C) {  // Clear shares its key with NUMPAD5
            EXPECT_EQ(VirtualKeyOfPositionKeycode(position), vk) << std::hex << vk;
        }
    }
    EXPECT_EQ(VirtualKeyOfKeysym(XK_Shift_L), 0xA0);
    EXPECT_EQ(VirtualKeyOfKeysym(XK_Control_R), 0xA3);
    EXPECT_EQ(VirtualKeyOfKeysym(XK_Alt_L), 0xA4);
    EXPECT_EQ(VirtualKeyOfKeysym(XK_Print), 0x2C);
    EXPECT_EQ(VirtualKeyOfKeysym(XK_KP_Insert), 0x2D);  // keypad with Num Lock off
    EXPECT_EQ(VirtualKeyOfKeysym(XK_Q), 0x51);
    EXPECT_EQ(VirtualKeyOfKeysym(XK_colon), 0xBA);
    EXPECT_EQ(VirtualKeyOfKeysym(XK_eacute), 0);
    EXPECT_EQ(VirtualKeyOfKeysym(0), 0);
    EXPECT_EQ(VirtualKeyOfPositionKeycode(50), 0xA0);  // left Shift
    EXPECT_EQ(VirtualKeyOfPositionKeycode(0), 0);
    EXPECT_EQ(VirtualKeyOfPositionKeycode(255), 0);
}

TEST(VkKeymap, WindowsScanCodesOfAUsKeyboard)
{
    struct Case {
        uint8_t vk;
        uint8_t scan;
    };
    const Case cases[] = {{'A', 0x1E}, {'C', 0x2E}, {'1', 0x02}, {0x1B, 0x01}, {0x0D, 0x1C}, {0x10, 0x2A}, {0x11, 0x1D},
        {0x12, 0x38}, {0xA1, 0x36}, {0x25, 0x4B}, {0x2E, 0x53}, {0x70, 0x3B}, {0x73, 0x3E}, {0x7C, 0x64}, {0x60, 0x52},
        {0xBA, 0x27}, {0xC0, 0x29}, {0xE0, 0x00}};
    for (const Case& c : cases)
        EXPECT_EQ(WindowsScanCodeOf(c.vk), c.scan) << std::hex << int(c.vk);
}
