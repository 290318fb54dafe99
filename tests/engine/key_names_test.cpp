/*
 * Compares the name lookup with a table built here for all 256 one-byte codes, then checks the
 * text lines and counters made from a small recorded macro. The table collects a list of names per
 * code, so a gap or an overlap between its sources shows up as a list whose size is not one. The
 * macro test looks at single events first and then at the whole list, which must join the same
 * lines in playing order.
 */
#include "core/engine/event_lines.h"
#include "core/engine/key_names.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The whole vocabulary written out independently of the program's table: a
// code may get a name from one source only.
std::map<int, std::vector<std::string>> ExpectedNames()
{
    std::map<int, std::vector<std::string>> names;
    const std::pair<int, const char*> listed[] = {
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
    // Names are appended, not assigned, so a code that two sources claim ends up with two entries
    // instead of silently keeping the later one.
    for (auto [code, name] : listed)
        names[code].push_back(name);
    for (int c = 'A'; c <= 'Z'; ++c)
        names[c].push_back(std::string(1, static_cast<char>(c)));
    for (int d = 0; d <= 9; ++d)
        names[0x30 + d].push_back(std::to_string(d));
    for (int d = 0; d <= 9; ++d)
        names[0x60 + d].push_back("NUMPAD" + std::to_string(d));
    // Counting starts at 1 because 0x6F itself is DIVIDE: F1 lands on 0x6F + 1 = 0x70 and F24 on
    // 0x6F + 24 = 0x87, just below the unnamed run from 0x88.
    for (int f = 1; f <= 24; ++f)
        names[0x6F + f].push_back("F" + std::to_string(f));
    // Both ends are inclusive, so a lone code such as 0x16 is written with equal ends.
    const std::pair<int, int> unnamed[] = {{0x00, 0x07}, {0x0A, 0x0B}, {0x0E, 0x0F}, {0x16, 0x16}, {0x1A, 0x1A},
        {0x3A, 0x40}, {0x5E, 0x5E}, {0x88, 0x8F}, {0x92, 0x9F}, {0xA6, 0xB9}, {0xC1, 0xDA}, {0xDF, 0xEF}, {0xF3, 0xFF}};
    for (auto [lo, hi] : unnamed)
        for (int c = lo; c <= hi; ++c)
            names[c].push_back("不可录制");
    return names;
}

TEST(KeyNames, EveryCodeHasExactlyOneName)
{
    auto expected = ExpectedNames();
    // The counter is an int because a uint8_t would wrap from 0xFF to 0 and the loop would not
    // end.
    for (int code = 0; code <= 0xFF; ++code) {
        // Indexing the map creates an empty list for a code no source covers. The assertion then
        // stops the test before element 0 of that list is read.
        ASSERT_EQ(expected[code].size(), 1u) << "code 0x" << std::hex << code;
        EXPECT_EQ(GetKeyName(static_cast<uint8_t>(code)), expected[code][0]) << "code 0x" << std::hex << code;
    }
}

TEST(KeyNames, EasyToMissNames)
{
    // These sit mostly at the edges of runs, such as 0x70 and 0x87 for the function keys, or hold
    // punctuation, where a shifted table or a lost character would show.
    struct Case {
        uint8_t code;
        const char* name;
    } cases[] = {
        {0x41, "A"},
        {0x35, "5"},
        {0x65, "NUMPAD5"},
        {0x87, "F24"},
        {0x70, "F1"},
        {0x16, "不可录制"},
        {0xF3, "不可录制"},
        {0xBB, "+"},
        {0xBE, "."},
        {0xC0, "`~"},
        {0xDC, "\\|"},
        {0xDE, " ' "},
        {0xF0, "Left_Key"},
    };
    for (auto c : cases)
        EXPECT_EQ(GetKeyName(c.code), c.name) << int(c.code);
    // The quote has a space on each side, and both count as part of the name.
    EXPECT_EQ(GetKeyName(0xDE).size(), 3u);
}

TEST(EventLines, LinesOfEachEvent)
{
    MacroRecord r{};
    r.byEventCount = 4;
    r.aEvent[0] = {MACRO_KEY_LBUTTON, MACRO_ACTION_PRESS};
    r.aEvent[1] = {0x41, MACRO_ACTION_RELEASE};
    // Action 3 is neither press nor release, so this event gets no arrow and moves no counter.
    r.aEvent[2] = {0x16, 3};
    r.aEvent[3] = {0x0D, MACRO_ACTION_PRESS};
    r.awDelay[0] = 30;
    // The largest 16-bit value must print as 65535, not as a negative number.
    r.awDelay[1] = 65535;
    r.awDelay[2] = 0;
    r.awDelay[3] = 999;  // the last delay is shown nowhere

    EventLines first = GetEventLines(r, 0);
    // A delay belongs to the event before it: event i shows awDelay[i - 1], so event 0 has no
    // delay line.
    EXPECT_FALSE(first.delayLine);
    EXPECT_EQ(first.eventLine, "[↓]Left_Key");
    EXPECT_EQ(first.counter, EventCounter::KeyDown);

    EventLines second = GetEventLines(r, 1);
    EXPECT_EQ(second.delayLine, "    30ms");
    EXPECT_EQ(second.eventLine, "[↑]A");
    EXPECT_EQ(second.counter, EventCounter::KeyUp);

    EventLines wait = GetEventLines(r, 2);
    EXPECT_EQ(wait.delayLine, "    65535ms");
    EXPECT_EQ(wait.eventLine, "不可录制");
    EXPECT_EQ(wait.counter, EventCounter::None);

    // Four events give four event lines and the three delays between them, seven lines in all. A
    // delay of 0 still gets its line.
    std::vector<std::string> all = BuildEventListLines(r);
    std::vector<std::string> want
        = {"[↓]Left_Key", "    30ms", "[↑]A", "    65535ms", "不可录制", "    0ms", "[↓]RETURN"};
    EXPECT_EQ(all, want);

    EXPECT_TRUE(BuildEventListLines(MacroRecord{}).empty());
    // Indexes outside the four recorded events, on either side, give an empty line.
    EXPECT_EQ(GetEventLines(r, 255).eventLine, "");
    EXPECT_EQ(GetEventLines(r, -1).eventLine, "");
}

}  // namespace
