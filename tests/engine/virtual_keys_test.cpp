// The table between virtual keys and the program's input keys, and what the
// macro player sends for each virtual key a macro can hold.
#include "core/engine/macro_player.h"
#include "core/macros/virtual_keys.h"
#include "core/window/key_names.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>

namespace {

// Turns a row index into a key with no range check, so callers can also build values that are no
// real key; KeyAt(250) is used that way below.
InputKey KeyAt(size_t i)
{
    return static_cast<InputKey>(i);
}

// A code counts as named when GetKeyName gives something different for it than for 0x00, so 0x00
// itself can never be named.
bool Named(uint8_t code)
{
    return GetKeyName(nullptr, code) != GetKeyName(nullptr, 0x00);
}

}  // namespace

// Feeds pairs of virtual key and extended flag to KeyOfVirtualKey and compares the key that comes
// back.
TEST(VirtualKeys, TheExtendedFlagTellsTheKeysItTellsApartOnWindows)
{
    struct Case {
        uint8_t vk;
        bool extended;
        InputKey key;
    };
    // The flag does not mean the same for every code. For 0x0D a set flag picks the number pad
    // key, while for 0x21 to 0x28, 0x2D and 0x2E a clear flag does. 0x10 gives the left Shift
    // either way, since Windows does not tell the two Shifts apart by this flag.
    const Case cases[] = {
        {0x0D, false, InputKey::Enter},
        {0x0D, true, InputKey::KeypadEnter},
        {0x10, false, InputKey::LeftShift},
        {0x10, true, InputKey::LeftShift},
        {0x11, false, InputKey::LeftControl},
        {0x11, true, InputKey::RightControl},
        {0x12, false, InputKey::LeftAlt},
        {0x12, true, InputKey::RightAlt},
        {0xA2, true, InputKey::LeftControl},  // a side-specific key keeps its side
        {0xA3, false, InputKey::RightControl},
        {0xA5, false, InputKey::RightAlt},
        {0xA1, true, InputKey::RightShift},
        {0x21, true, InputKey::PageUp},
        {0x21, false, InputKey::KeypadPageUp},
        {0x22, true, InputKey::PageDown},
        {0x22, false, InputKey::KeypadPageDown},
        {0x23, true, InputKey::End},
        {0x23, false, InputKey::KeypadEnd},
        {0x24, true, InputKey::Home},
        {0x24, false, InputKey::KeypadHome},
        {0x25, true, InputKey::Left},
        {0x25, false, InputKey::KeypadLeft},
        {0x26, true, InputKey::Up},
        {0x26, false, InputKey::KeypadUp},
        {0x27, true, InputKey::Right},
        {0x27, false, InputKey::KeypadRight},
        {0x28, true, InputKey::Down},
        {0x28, false, InputKey::KeypadDown},
        {0x2D, true, InputKey::Insert},
        {0x2D, false, InputKey::KeypadInsert},
        {0x2E, true, InputKey::Delete},
        {0x2E, false, InputKey::KeypadDelete},
        // where the flag tells nothing apart, either value gives the one key
        {0x6F, true, InputKey::KeypadDivide},
        {0x6F, false, InputKey::KeypadDivide},
        {0x90, true, InputKey::NumLock},
        {0x90, false, InputKey::NumLock},
        {0x2C, false, InputKey::PrintScreen},
        {0x41, true, InputKey::A},
        {0x0C, false, InputKey::Clear},
        {0x65, false, InputKey::Keypad5},
        {0x30, false, InputKey::Digit0},
        {0x87, false, InputKey::F24},
        {0x5D, true, InputKey::ContextMenu},
        {0xAD, false, InputKey::VolumeMute},
        {0xE2, false, InputKey::Oem102},
        {0x1E, false, InputKey::Accept},
        // codes that stand for no key
        {0x00, false, InputKey::NoKey},
        {0x01, false, InputKey::NoKey},  // the left mouse button's virtual key
        {0x07, true, InputKey::NoKey},
        {0x0A, false, InputKey::NoKey},
        {0x3A, false, InputKey::NoKey},
        {0x5E, false, InputKey::NoKey},
        {0x88, false, InputKey::NoKey},
        {0xE0, false, InputKey::NoKey},
        {0xEF, true, InputKey::NoKey},
        {0xFF, false, InputKey::NoKey},
    };
    for (const Case& c : cases) {
        // The cast to int makes the stream print a number; a uint8_t would come out as a
        // character.
        SCOPED_TRACE(testing::Message() << "vk 0x" << std::hex << int(c.vk) << (c.extended ? " extended" : ""));
        // Comparing names makes a failure readable, and the std::string makes it a comparison of
        // text. It relies on no two keys sharing a name, which EveryKeyHasOneRowAndComesBackFromIt
        // checks.
        EXPECT_EQ(KeyName(KeyOfVirtualKey(c.vk, c.extended)), std::string(KeyName(c.key)));
    }
}

TEST(VirtualKeys, EveryNamedKeyOfAMacroIsSentAsAKeyThatMapsBackToIt)
{
    // The generic modifiers come back side-specific, as a keyboard hook
    // reports them.
    const std::set<int> sideless = {0x10, 0x11, 0x12};
    // Stops at 0xEF because the macro player treats codes from 0xF0 up as mouse buttons, not keys.
    for (int vk = 0x01; vk < 0xF0; ++vk) {
        const auto code = static_cast<uint8_t>(vk);
        const InputKey key = MacroKeyOf(code);
        SCOPED_TRACE(testing::Message() << "vk 0x" << std::hex << vk << " " << KeyName(key));
        if (!Named(code)) {
            EXPECT_EQ(key, KeyOfVirtualKey(code, false));  // a code without a name plays what the table says
            continue;
        }
        // Ends the test at the first named code that has no key, as the row of NoKey is blank and
        // the checks below would say nothing useful.
        ASSERT_NE(key, InputKey::NoKey);
        // 0x11, for example, plays as LeftControl, whose row holds 0xA2, so the code cannot come
        // back unchanged.
        if (!sideless.count(vk)) {
            EXPECT_EQ(WindowsKeyOf(key).virtualKey, vk);
            // A macro stores only the code, so the flag has to follow from it: 0x24 plays as Home,
            // whose row is extended, and not as KeypadHome.
            EXPECT_EQ(WindowsKeyOf(key).extended, MacroKeyIsExtended(code));
        }
    }
}

TEST(VirtualKeys, EveryKeyHasOneRowAndComesBackFromIt)
{
    std::set<std::string> names;
    // Starts at 1 to pass over NoKey, which must have no row.
    for (size_t i = 1; i < static_cast<size_t>(InputKey::Count); ++i) {
        const InputKey key = KeyAt(i);
        const WindowsKey windows = WindowsKeyOf(key);
        SCOPED_TRACE(KeyName(key));
        EXPECT_NE(windows.virtualKey, 0);
        // This also proves that no two keys share a virtual key and flag: the lookup could return
        // only one of them, and the other would fail here.
        EXPECT_EQ(KeyOfVirtualKey(windows.virtualKey, windows.extended), key);
        EXPECT_TRUE(names.insert(KeyName(key)).second) << "two keys share a name";
    }
    // A real key that lacked a name of its own would have put "NoKey" in the set.
    EXPECT_FALSE(names.count("NoKey"));
    // Count and 250 lie past the last key; both lookups must answer as for NoKey instead of
    // reading beyond their tables.
    for (const InputKey none : {InputKey::NoKey, InputKey::Count, KeyAt(250)}) {
        EXPECT_EQ(WindowsKeyOf(none), WindowsKey{});
        EXPECT_STREQ(KeyName(none), "NoKey");
    }
}

TEST(VirtualKeys, ScanCodesOfAUsKeyboard)
{
    struct Case {
        InputKey key;
        WindowsKey windows;
    };
    // Each row is virtual key, extended flag, scan code. Keys that share a scan code differ by the
    // flag: Left and KeypadLeft are both 0x4B, Enter and KeypadEnter both 0x1C. Accept has a
    // virtual key but no scan code, hence the 0.
    const Case cases[] = {
        {InputKey::A, {'A', false, 0x1E}},
        {InputKey::C, {'C', false, 0x2E}},
        {InputKey::Digit1, {'1', false, 0x02}},
        {InputKey::Escape, {0x1B, false, 0x01}},
        {InputKey::Enter, {0x0D, false, 0x1C}},
        {InputKey::KeypadEnter, {0x0D, true, 0x1C}},
        {InputKey::LeftShift, {0xA0, false, 0x2A}},
        {InputKey::RightShift, {0xA1, true, 0x36}},
        {InputKey::LeftControl, {0xA2, false, 0x1D}},
        {InputKey::RightControl, {0xA3, true, 0x1D}},
        {InputKey::LeftAlt, {0xA4, false, 0x38}},
        {InputKey::Left, {0x25, true, 0x4B}},
        {InputKey::KeypadLeft, {0x25, false, 0x4B}},
        {InputKey::Delete, {0x2E, true, 0x53}},
        {InputKey::F1, {0x70, false, 0x3B}},
        {InputKey::F4, {0x73, false, 0x3E}},
        {InputKey::F13, {0x7C, false, 0x64}},
        {InputKey::Keypad0, {0x60, false, 0x52}},
        {InputKey::Semicolon, {0xBA, false, 0x27}},
        {InputKey::Grave, {0xC0, false, 0x29}},
        // the three the player always gave fixed codes
        {InputKey::PrintScreen, {0x2C, true, 0x37}},
        {InputKey::Pause, {0x13, false, 0x45}},
        {InputKey::LeftWindows, {0x5B, true, 0x5B}},
        {InputKey::Accept, {0x1E, false, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(KeyName(c.key));
        EXPECT_EQ(WindowsKeyOf(c.key), c.windows);
    }
}
