/*
 * Checks how a MacroTable is saved to and loaded from an INI-style file with a [Macros] section, a
 * macroNum key and one numbered value per macro. Each value spells the bytes of a MacroRecord as
 * groups of three decimal digits. The tests write files into a temporary directory, load them
 * through Ports that carry a fake user interface, and compare whole records byte by byte. Many
 * first fill all slots with a pattern, which shows what a load overwrites, clears or leaves alone.
 */
#include "core/macros/macro.h"
#include "support/temp_dir.h"
#include "support/test_ports.h"

#include "core/files.h"
#include "core/ports.h"
#include "core/profile/ini_file.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Comparing raw bytes also covers the unused name units and the event slots past the count, which
// a field by field check would easily miss.
std::vector<uint8_t> Bytes(const MacroRecord& r)
{
    std::vector<uint8_t> b(sizeof r);
    std::memcpy(b.data(), &r, sizeof r);
    return b;
}

// One byte the way the file spells it, always three digits: 44 becomes "044".
std::string Group(int v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%03d", v);
    return buf;
}

class MacroFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.Create("kvo-macros-")) << m_temp.Error();
        m_dir = m_temp.Path();
    }
    void TearDown() override { m_temp.Remove(); }
    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }
    std::string WriteFile(const std::string& name, const std::string& text)
    {
        std::string path = PathOf(name);
        // EXPECT and not ASSERT, because a gtest ASSERT needs a function that returns void.
        EXPECT_TRUE(ReplaceFileAtomically(RealFileSystem(), path, text));
        return path;
    }
    // Fills the free slots with a recognisable pattern, to see what a load leaves alone.
    void MarkAllSlots()
    {
        // A slot that a load did not touch still has 0x5A events and 0x5A5A as its first name
        // unit.
        MacroRecord r;
        std::memset(&r, 0x5A, sizeof r);
        for (int m = 0; m < MAX_MACROS; ++m)
            table->Store(m, r);
    }
    // A table as the program starts with.
    void FreshTable() { table = std::make_unique<MacroTable>(); }

    // Held by pointer so that FreshTable can put a new table in its place in the middle of a test.
    std::unique_ptr<MacroTable> table = std::make_unique<MacroTable>();

    // Declared before m_ports, which stores its address.
    FakeUi m_ui;
    Ports m_ports = TestPorts({.ui = &m_ui});
    TempDir m_temp;
    fs::path m_dir;
};

TEST_F(MacroFile, FullTableRoundTripsEveryByte)
{
    // A fixed seed makes a failure repeatable with the same bytes.
    std::mt19937 rng(7);
    for (int m = 0; m < MAX_MACROS; ++m) {
        MacroRecord r = table->Copy(m);
        // Steps of 19 give each macro its own run of characters: macro 0 starts at 0x4E00, macro 1
        // at 0x4E13.
        for (int c = 0; c < MACRO_NAME_MAX_CHARS; ++c)
            r.szName[c] = static_cast<char16_t>(0x4E00 + m * 19 + c);
        r.byRepeatMode = static_cast<uint8_t>(m & 1);
        SetMacroRepeatCountBytes(r, static_cast<uint16_t>(65535 - m));
        r.byEventCount = MACRO_EVENT_SLOTS;
        for (int k = 0; k < MACRO_EVENT_SLOTS; ++k) {
            // Keys and actions are arbitrary bytes on purpose; the file has to carry values that
            // mean nothing to the editor as well.
            r.aEvent[k] = MacroEvent{static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
            r.awDelay[k] = static_cast<uint16_t>(rng());
        }
        r.awDelay[254] = 65535;
        table->Store(m, r);
    }
    table->SetCount(MAX_MACROS);
    std::vector<std::vector<uint8_t>> before;
    for (int m = 0; m < MAX_MACROS; ++m)
        before.push_back(Bytes(table->Record(m)));

    std::string path = PathOf("Macro.dat");
    ASSERT_TRUE(table->Save(m_ports, path));
    FreshTable();
    table->Load(m_ports, path);

    EXPECT_EQ(table->Count(), MAX_MACROS);
    // A load selects the last macro it read.
    EXPECT_EQ(table->Current(), MAX_MACROS - 1);
    for (int m = 0; m < MAX_MACROS; ++m)
        EXPECT_EQ(Bytes(table->Record(m)), before[m]) << "macro " << m;
    EXPECT_TRUE(m_ui.Messages().empty());
    EXPECT_EQ(ReadIniString(RealFileSystem(), path, "Macros", "macroNum"), "12");
    // A record has 1064 bytes, and three digits for each make 3192 characters. Here the limit of
    // 4000 leaves room for the whole value.
    EXPECT_EQ(ReadIniString(RealFileSystem(), path, "Macros", "11", "", 4000).size(), 3192u);
}

TEST_F(MacroFile, RecordValueOrderKeepsEachEventBesideItsDelay)
{
    // The value does not follow memory order. Groups 0 to 39 are the name, 40 the repeat mode, 41
    // and 42 the repeat count, 43 the event count; then come four groups per event: key, action,
    // delay low byte, delay high byte. In memory all events stand before all delays.
    MacroRecord r{};
    r.szName[0] = u'A';
    r.szName[1] = u'b';
    r.byRepeatMode = 1;
    SetMacroRepeatCountBytes(r, 300);
    r.byEventCount = 2;
    r.aEvent[0] = {0x41, 1};
    r.awDelay[0] = 0x1234;
    r.aEvent[1] = {0xF0, 2};
    r.awDelay[1] = 65535;
    std::string v = EncodeMacroRecord(r);
    ASSERT_EQ(v.size(), 3192u);
    // Name units are written low byte first, so 'A' is "065000" and 'b' is "098000". These 18
    // digits are groups 0 to 5, and the loop adds the other 34.
    std::string head = "065000098000000000";
    for (int g = 6; g < 40; ++g)
        head += "000";
    // 300 is 1 * 256 + 44, so the count is written as "044" and then "001".
    head += "001" + Group(44) + Group(1) + "002";
    head += Group(0x41) + "001" + Group(0x34) + Group(0x12);
    head += Group(0xF0) + "002" + "255" + "255";
    EXPECT_EQ(v.substr(0, head.size()), head);
    // Unused event slots are written out as zeros, so the value has the same length whatever the
    // event count.
    EXPECT_EQ(v.find_first_not_of('0', head.size()), std::string::npos);

    MacroRecord back{};
    DecodeMacroRecord(v, &back);
    EXPECT_EQ(Bytes(back), Bytes(r));
}

TEST_F(MacroFile, StaleHigherKeysAreIgnored)
{
    // The file has eight records but announces three; macroNum alone decides how many are loaded.
    std::string text = "[Macros]\r\nmacroNum=3\r\n";
    for (int i = 0; i < 8; ++i) {
        MacroRecord r{};
        r.szName[0] = static_cast<char16_t>(u'a' + i);
        text += std::to_string(i) + "=" + EncodeMacroRecord(r) + "\r\n";
    }
    std::string path = WriteFile("stale.dat", text);
    MarkAllSlots();
    table->Load(m_ports, path);
    EXPECT_EQ(table->Count(), 3);
    EXPECT_EQ(table->Current(), 2);
    EXPECT_EQ(table->Name(2), u"c");
    EXPECT_EQ(table->Record(3).byEventCount, 0x5A);  // untouched

    // Saving fewer macros later leaves the old higher keys in the file.
    table->SetCount(1);
    ASSERT_TRUE(table->Save(m_ports, path));
    EXPECT_EQ(ReadIniString(RealFileSystem(), path, "Macros", "macroNum"), "1");
    // Save writes only the keys it needs and removes none, so key 7 is still there although
    // macroNum is now 1.
    EXPECT_FALSE(ReadIniString(RealFileSystem(), path, "Macros", "7", "", 4000).empty());
}

TEST_F(MacroFile, ShortValuesAndOddGroups)
{
    std::string name = "065000098000";
    std::string header = name;
    for (int g = 4; g < 40; ++g)
        header += "000";
    header += "001"
              "044"
              "001"
              "009";  // repeat mode 1, count 300, 9 events
    // 44 groups of three digits: everything before the first event.
    ASSERT_EQ(header.size(), 132u);
    // The first 120 digits are the 40 name groups; the unusual groups follow from the repeat mode
    // on.
    std::string odd = header.substr(0, 120) + "999" + "0a5" + " 12" + "-01" + "7";  // groups 40..44
    std::string path = WriteFile("short.dat", "[Macros]\nmacroNum=2\n0=" + header + "\n1=" + odd + "\n");
    // Marked first, so the zeros checked below prove that a short value clears the rest of its
    // record. The event count stays 9 although the value has no event data.
    MarkAllSlots();
    table->Load(m_ports, path);
    ASSERT_EQ(table->Count(), 2);

    const MacroRecord& a = table->Record(0);
    EXPECT_EQ(table->Name(0), u"Ab");
    EXPECT_EQ(a.byRepeatMode, 1);
    EXPECT_EQ(GetMacroRepeatCount(a), 300);
    EXPECT_EQ(a.byEventCount, 9);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&a);
    for (size_t i = 44; i < sizeof a; ++i)
        ASSERT_EQ(bytes[i], 0) << i;

    const MacroRecord& b = table->Record(1);
    // 999 does not fit in a byte, and its low eight bits are 231.
    EXPECT_EQ(b.byRepeatMode, 999 & 0xFF);
    EXPECT_EQ(b.wRepeatCount[0], 0);   // "0a5": read up to the letter
    EXPECT_EQ(b.wRepeatCount[1], 12);  // leading blank skipped
    EXPECT_EQ(b.byEventCount, 255);    // -1 keeps its low eight bits
    EXPECT_EQ(b.aEvent[0].byKey, 7);   // a group cut short by the end
    EXPECT_EQ(b.aEvent[0].byAction, 0);
}

TEST_F(MacroFile, DigitsAfterANulAreNotLoaded)
{
    using namespace std::string_literals;
    // The s suffix keeps the NUL inside the string. The digits after it are a separate literal
    // because "\0067" would be read as the octal escape \006 followed by a 7.
    std::string path = WriteFile("nul.dat", "[Macros]\nmacroNum=1\n0=065066\0"s + "067001002003\n");
    MarkAllSlots();
    table->Load(m_ports, path);
    ASSERT_EQ(table->Count(), 1);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&table->Record(0));
    EXPECT_EQ(bytes[0], 65);
    EXPECT_EQ(bytes[1], 66);
    // The bytes after the NUL must be zero, neither the digits 067 onward nor the 0x5A pattern.
    for (size_t i = 2; i < sizeof(MacroRecord); ++i)
        ASSERT_EQ(bytes[i], 0) << i;
}

TEST_F(MacroFile, CountOutsideTheTable)
{
    struct Case {
        const char* text;
        int count;
    } cases[] = {{"3", 3}, {"12", 12}, {"13", 12}, {"99", 12}, {"123", 12}, {"-5", 0}, {"-", 0}, {"x", 0}, {" 4", 4},
        {"", 0}, {"+2", 2}};
    MacroRecord r{};
    r.szName[0] = u'm';
    std::string records;
    // Fifteen records, more than the table holds, so a count of 12 comes from the limit and not
    // from records running out.
    for (int i = 0; i < 15; ++i)
        records += std::to_string(i) + "=" + EncodeMacroRecord(r) + "\n";
    for (auto c : cases) {
        std::string path = WriteFile("count.dat", std::string("[Macros]\nmacroNum=") + c.text + "\n" + records);
        FreshTable();
        table->Load(m_ports, path);
        EXPECT_EQ(table->Count(), c.count) << c.text;
        // The last loaded macro is selected, or index 0 when there is none.
        EXPECT_EQ(table->Current(), c.count > 0 ? c.count - 1 : 0) << c.text;
    }
}

TEST_F(MacroFile, MissingCountOrFile)
{
    std::string path = WriteFile("nocount.dat", "[Macros]\n0=065\n");
    MarkAllSlots();
    // Count and selection start nonzero to show that a load without macroNum resets both, while
    // the records keep their pattern.
    table->SetCount(5);
    table->SetCurrent(4);
    table->Load(m_ports, path);
    EXPECT_EQ(table->Count(), 0);
    EXPECT_EQ(table->Current(), 0);
    EXPECT_TRUE(m_ui.Messages().empty());
    EXPECT_EQ(table->Record(0).szName[0], 0x5A5A);

    table->SetCount(5);
    table->Load(m_ports, PathOf("absent.dat"));
    EXPECT_EQ(table->Count(), 0);
    EXPECT_EQ(m_ui.Messages(), std::vector<std::string>{"找不到配置文件"});
    EXPECT_EQ(table->Record(0).szName[0], 0x5A5A);
    // A failed load must not create the file.
    EXPECT_FALSE(fs::exists(PathOf("absent.dat")));

    // Without a user interface (tests, early start) the message is skipped.
    m_ports.ui = nullptr;
    table->Load(m_ports, PathOf("absent.dat"));
    EXPECT_EQ(table->Count(), 0);
}

TEST_F(MacroFile, SmallerFileLeavesLaterRecords)
{
    for (int i = 0; i < 4; ++i)
        table->Add(u"m" + Utf8ToUtf16(std::to_string(i)));
    std::string big = PathOf("big.dat");
    ASSERT_TRUE(table->Save(m_ports, big));
    // Lowering the count leaves the other records in memory, but the next save writes only macro
    // 0.
    table->SetCount(1);
    std::string small = PathOf("small.dat");
    ASSERT_TRUE(table->Save(m_ports, small));
    FreshTable();
    table->Load(m_ports, big);
    table->Load(m_ports, small);
    EXPECT_EQ(table->Count(), 1);
    // The second load lowers the count to 1 but clears no slots, so the name from the big file is
    // still in slot 3.
    EXPECT_EQ(table->Name(3), u"m3");
    // Adding a macro now reuses slot 1 with only its name rewritten.
    table->Add(u"new");
    EXPECT_EQ(table->Name(1), u"new");
}

TEST_F(MacroFile, WindowsFileInUtf16WithBom)
{
    MacroRecord r{};
    r.szName[0] = u'宏';
    r.byEventCount = 1;
    r.aEvent[0] = {0x41, 1};
    std::u16string text = u"[Macros]\r\nmacroNum=1\r\n0=" + Utf8ToUtf16(EncodeMacroRecord(r)) + u"\r\n";
    std::string bytes = "\xFF\xFE";
    for (char16_t u : text) {
        // Low byte first, to match the FF FE mark at the start of the file.
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    std::string path = WriteFile("win.dat", bytes);
    table->Load(m_ports, path);
    ASSERT_EQ(table->Count(), 1);
    EXPECT_EQ(Bytes(table->Record(0)), Bytes(r));

    // Saving back keeps the file's encoding.
    ASSERT_TRUE(table->Save(m_ports, path));
    auto after = ReadWholeFile(RealFileSystem(), path);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->substr(0, 2), "\xFF\xFE");
}

TEST_F(MacroFile, RandomFilesNeverCrash)
{
    std::mt19937 rng(1234);
    // Characters the format uses, mixed with a control byte and bytes outside ASCII, so that
    // random text often comes close to a valid file.
    const std::string alphabet = "0123456789 -+=[]\r\nMacrosmacroNum;\x01\xFF\xE5\xAE\x8F";
    for (int round = 0; round < 64; ++round) {
        std::string text;
        // Odd rounds begin with a proper section and a count from -10 to 19, so the loader also
        // gets as far as the records. In each block of four rounds, the first two draw from the
        // alphabet and the last two use arbitrary bytes.
        if (round % 2)
            text = "[Macros]\nmacroNum=" + std::to_string(static_cast<int>(rng() % 30) - 10) + "\n";
        size_t len = rng() % 8000;
        for (size_t i = 0; i < len; ++i)
            text.push_back(round % 4 < 2 ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng()));
        std::string path = WriteFile("fuzz.dat", text);
        table->Load(m_ports, path);
        ASSERT_GE(table->Count(), 0);
        ASSERT_LE(table->Count(), MAX_MACROS);
        // Runs the name conversion over whatever units the random data left in the names.
        for (int m = 0; m < table->Count(); ++m)
            (void)table->NameUtf8(m);
    }
    // 5000 digits are more than the 3192 of a full record; decoding must stop at the end of the
    // record.
    std::string digits(5000, '9');
    MacroRecord r{};
    DecodeMacroRecord(digits, &r);
    EXPECT_EQ(r.byEventCount, 999 & 0xFF);
}

}  // namespace
