/*
 * Checks the name of every one-byte key code against a vocabulary built here on its own, then the
 * text lines that a macro record's events turn into. ExpectedNames gathers a list of names per
 * code, so a code claimed by two sources, or by none, shows as a list whose size is not one before
 * the name itself is compared. The event test reads one hand-made record event by event through
 * GetEventLines, then whole through BuildEventListLines, and both must agree.
 */
#include "core/window/event_lines.h"
#include "core/window/key_names.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The whole vocabulary, in the source language, written out independently of
// the program's table: a code may get a name from one source only. The
// names are those printed on the keys (Alt, not the virtual key's MENU).
std::map<int, std::vector<std::string>> ExpectedNames()
{
    // Names are appended and not assigned, so a code entered twice keeps both entries and the size
    // check can see it.
    std::map<int, std::vector<std::string>> names;
    const std::pair<int, const char*> listed[] = {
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
        {0x20, "空格"},
        {0x21, "Page Up"},
        {0x22, "Page Down"},
        {0x23, "End"},
        {0x24, "Home"},
        {0x25, "左方向键"},
        {0x26, "上方向键"},
        {0x27, "右方向键"},
        {0x28, "下方向键"},
        {0x29, "Select"},
        {0x2A, "Print"},
        {0x2B, "Execute"},
        {0x2C, "Print Screen"},
        {0x2D, "Insert"},
        {0x2E, "Delete"},
        {0x2F, "Help"},
        {0x5B, "左Win"},
        {0x5C, "右Win"},
        {0x5D, "菜单键"},
        {0x5F, "睡眠"},
        {0x6A, "小键盘 *"},
        {0x6B, "小键盘 +"},
        {0x6C, "小键盘分隔键"},
        {0x6D, "小键盘 -"},
        {0x6E, "小键盘 ."},
        {0x6F, "小键盘 /"},
        {0x90, "Num Lock"},
        {0x91, "Scroll Lock"},
        {0xA0, "左Shift"},
        {0xA1, "右Shift"},
        {0xA2, "左Ctrl"},
        {0xA3, "右Ctrl"},
        {0xA4, "左Alt"},
        {0xA5, "右Alt"},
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
        {0xF0, "鼠标左键"},
        {0xF1, "鼠标右键"},
        {0xF2, "鼠标中键"},
    };
    for (auto [code, name] : listed)
        names[code].push_back(name);
    for (int c = 'A'; c <= 'Z'; ++c)
        names[c].push_back(std::string(1, static_cast<char>(c)));
    for (int d = 0; d <= 9; ++d)
        names[0x30 + d].push_back(std::to_string(d));
    for (int d = 0; d <= 9; ++d)
        names[0x60 + d].push_back("小键盘 " + std::to_string(d));
    // F1 is 0x70, hence the base one lower; F24 lands on 0x87, right before the unnamed range that
    // starts at 0x88.
    for (int f = 1; f <= 24; ++f)
        names[0x6F + f].push_back("F" + std::to_string(f));
    // Both ends are inclusive. These ranges close the gaps between the names above, so that 0x00
    // to 0xFF is covered without overlap; a newly named code must be cut out of its range here.
    const std::pair<int, int> unnamed[] = {{0x00, 0x07}, {0x0A, 0x0B}, {0x0E, 0x0F}, {0x16, 0x16}, {0x1A, 0x1A},
        {0x3A, 0x40}, {0x5E, 0x5E}, {0x88, 0x8F}, {0x92, 0x9F}, {0xA6, 0xB9}, {0xC1, 0xDA}, {0xDF, 0xEF}, {0xF3, 0xFF}};
    for (auto [lo, hi] : unnamed)
        for (int c = lo; c <= hi; ++c)
            names[c].push_back("不可录制");
    return names;
}

TEST(KeyNames, EveryCodeHasExactlyOneName)
{
    // Not const, because operator[] adds an empty list for a code that got no name, which then
    // fails the size check.
    auto expected = ExpectedNames();
    // The counter is an int: a uint8_t would wrap from 0xFF to 0 and the loop would not end.
    for (int code = 0; code <= 0xFF; ++code) {
        ASSERT_EQ(expected[code].size(), 1u) << "code 0x" << std::hex << code;
        EXPECT_EQ(GetKeyName(nullptr, static_cast<uint8_t>(code)), expected[code][0]) << "code 0x" << std::hex << code;
    }
}

TEST(EventLines, LinesOfEachEvent)
{
    MacroRecord r{};
    r.byEventCount = 4;
    r.aEvent[0] = {MACRO_KEY_LBUTTON, MACRO_ACTION_PRESS};
    r.aEvent[1] = {0x41, MACRO_ACTION_RELEASE};
    // An unnamed code with an action that is neither press nor release: its line has no arrow and
    // it counts as neither key down nor key up.
    r.aEvent[2] = {0x16, 3};
    r.aEvent[3] = {0x0D, MACRO_ACTION_PRESS};
    r.awDelay[0] = 30;
    r.awDelay[1] = 65535;
    r.awDelay[2] = 0;
    r.awDelay[3] = 999;  // the last delay is shown nowhere

    // A delay belongs between two events: event n shows delay n - 1 before its own line, so the
    // first event has none.
    EventLines first = GetEventLines(nullptr, r, 0);
    EXPECT_FALSE(first.delayLine);
    EXPECT_EQ(first.eventLine, "[↓]鼠标左键");
    EXPECT_EQ(first.counter, EventCounter::KeyDown);

    EventLines second = GetEventLines(nullptr, r, 1);
    EXPECT_EQ(second.delayLine, "    30ms");
    EXPECT_EQ(second.eventLine, "[↑]A");
    EXPECT_EQ(second.counter, EventCounter::KeyUp);

    EventLines wait = GetEventLines(nullptr, r, 2);
    EXPECT_EQ(wait.delayLine, "    65535ms");
    EXPECT_EQ(wait.eventLine, "不可录制");
    EXPECT_EQ(wait.counter, EventCounter::None);

    // Four events give four event lines and the three delays between them, seven in all; a delay
    // of 0 still gets its line.
    std::vector<std::string> all = BuildEventListLines(nullptr, r);
    std::vector<std::string> want
        = {"[↓]鼠标左键", "    30ms", "[↑]A", "    65535ms", "不可录制", "    0ms", "[↓]Enter"};
    EXPECT_EQ(all, want);

    EXPECT_TRUE(BuildEventListLines(nullptr, MacroRecord{}).empty());
    // An index past either end gives an empty event line.
    EXPECT_EQ(GetEventLines(nullptr, r, 255).eventLine, "");
    EXPECT_EQ(GetEventLines(nullptr, r, -1).eventLine, "");
}

}  // namespace
