/*
 * Checks the INI module against exact bytes on disk: what a key reads as, which lines a write may
 * change, which encoding and line ends it keeps, and what is left when it fails. The usual test
 * writes raw bytes into a temporary folder, goes through the module, then compares the file or
 * reads it back. Edits made with Set and DeleteSection stay in memory until Save, while
 * UpdateIniFile and WriteIniString load, edit and save in one call. Utf16 and Replace build
 * expected bytes without help from the module. The last two tests cover threads and the path
 * locks.
 */
#include "core/profile/ini_file.h"
#include "support/test_ports.h"

#include "core/files.h"
#include "test_files.h"

#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

using namespace std::string_literals;

namespace {

// Leading white space is skipped, one sign may follow, and digits are read up to the first other
// character, so 41abc gives 41 and a blank after the sign gives 0. Values out of range stop at the
// limit instead of wrapping: 2147483648 gives INT_MAX.
TEST(WtoI, ReadsLikeTheCRuntime)
{
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"", 0}, {"abc", 0}, {"41abc", 41}, {"  \t12", 12}, {"\n\r\v\f7", 7}, {"-5", -5}, {"+5", 5}, {"- 5", 0},
        {"--5", 0}, {"007", 7}, {"1 2", 1}, {"2147483647", INT_MAX}, {"2147483648", INT_MAX},
        {"99999999999999999999", INT_MAX}, {"-2147483648", INT_MIN}, {"-2147483649", INT_MIN},
        {"-99999999999999999999", INT_MIN}, {"\xEF\xBC\x91", 0},  // a full-width digit is no digit
    };
    for (const Case& c : cases)
        EXPECT_EQ(WtoI(c.text), c.expected) << '"' << c.text << '"';
}

class IniTest : public TempFolderTest { };

TEST_F(IniTest, ReadRulesOfThePrivateProfileFunctions)
{
    const std::string path = PathOf("read.ini");
    // Two sections differ only in case: the first one wins, and a key found only in the second
    // reads as the default. [Broken has no closing bracket, so it is no header and B=2 still
    // belongs to Other. The last line counts although it has no line end.
    WriteBytes(path,
        "top=1\r\n"
        "; comment=5\r\n"
        "[Sec]\r\n"
        "  Key1  =  value one  \r\n"
        "KEY2=\"quoted\"\r\n"
        "k3='x'\r\n"
        "k4=\"mis'\r\n"
        "k5=\r\n"
        "noequals\r\n"
        "#hash=7\r\n"
        "  ;k6=1\r\n"
        "wide=\xE5\xB2\x9A\xE6\x9E\xA2\xF0\x9F\x98\x80z\r\n"
        "[sec]\r\n"
        "Key1=second\r\n"
        "onlysecond=1\r\n"
        "[ Other ] trailing\r\n"
        "A=1\r\n"
        "[Broken\r\n"
        "B=2\r\n"
        "[\xC3\x84pfel]\r\n"
        "x=1");
    // Only ASCII letters match without regard to case, so SEC finds Sec but ä does not find Ä.
    // Quotes come off as a matching pair only, which leaves k4 with both of its marks.
    struct Case {
        const char* section;
        const char* key;
        // Counted in UTF-16 units with one kept for the terminator: a size of 6 cuts "value one"
        // to "value", and 0 leaves nothing, not even of the default.
        size_t buffer;
        const char* expected;
    } cases[] = {
        {"", "top", 4096, "1"},
        {"", "; comment", 4096, "d"},
        {"sec", "key1", 4096, "value one"},
        {" Sec ", " KEY1\t", 4096, "value one"},
        {"SEC", "key2", 4096, "quoted"},
        {"Sec", "k3", 4096, "x"},
        {"Sec", "k4", 4096, "\"mis'"},
        {"Sec", "k5", 4096, ""},
        {"Sec", "noequals", 4096, "d"},
        {"Sec", "#hash", 4096, "7"},
        {"Sec", "k6", 4096, "d"},
        {"Sec", "onlysecond", 4096, "d"},
        {"Other", "A", 4096, "1"},
        {"Other", "B", 4096, "2"},
        {"Broken", "B", 4096, "d"},
        {"\xC3\xA4pfel", "x", 4096, "d"},
        {"\xC3\x84pfel", "x", 4096, "1"},
        {"Missing", "x", 4096, "d"},
        {"Sec", "Key1", 6, "value"},
        {"Sec", "Key1", 1, ""},
        {"Sec", "Key1", 0, ""},
        {"Missing", "x", 0, ""},
        // Two characters, then a surrogate pair that needs two units.
        {"Sec", "wide", 3, "\xE5\xB2\x9A\xE6\x9E\xA2"},
        {"Sec", "wide", 4, "\xE5\xB2\x9A\xE6\x9E\xA2"},
        {"Sec", "wide", 5, "\xE5\xB2\x9A\xE6\x9E\xA2\xF0\x9F\x98\x80"},
    };
    IniFile file = IniFile::Load(RealFileSystem(), path);
    for (const Case& c : cases) {
        EXPECT_EQ(file.Get(c.section, c.key, "d", c.buffer), c.expected)
            << "[" << c.section << "] " << c.key << " buffer " << c.buffer;
        EXPECT_EQ(ReadIniString(RealFileSystem(), path, c.section, c.key, "d", c.buffer), c.expected);
    }
    EXPECT_EQ(file.Get("Missing", "x", "dd \t", 4096), "dd");
    EXPECT_TRUE(file.HasSection("SEC"));
    EXPECT_TRUE(file.HasSection("Other"));
    EXPECT_FALSE(file.HasSection("Broken"));
    EXPECT_TRUE(file.HasSection(""));
    EXPECT_EQ(ReadIniString(RealFileSystem(), PathOf("absent.ini"), "Sec", "k", "none"), "none");
}

TEST_F(IniTest, WritesTouchOnlyTheirOwnLines)
{
    const std::string path = PathOf("write.ini");
    WriteBytes(path,
        "; header comment\r\n"
        "[Config1]\r\n"
        "k1 = 5\r\n"
        "; keep me\r\n"
        "\r\n"
        "[Other]\r\n"
        "x=1\r\n"
        "y=2\r\n");
    // A rewritten line keeps the key's spelling from the file but drops the blanks round the
    // equals sign. A new key goes after the last non-blank line of its section, so K2 stands
    // before the empty line, and a new section goes to the end. Deleting a missing key changes
    // nothing.
    EXPECT_TRUE(UpdateIniFile(RealFileSystem(), path, [](IniFile& f) {
        f.Set("CONFIG1", "K1", "7");
        f.Set("config1", "K2", "3");
        f.Set("New", "A", "1");
        f.Set("Other", "X", std::nullopt);
        f.Set("Other", "missing", std::nullopt);
    }));
    EXPECT_EQ(ReadBytes(path),
        "; header comment\r\n"
        "[Config1]\r\n"
        "k1=7\r\n"
        "; keep me\r\n"
        "K2=3\r\n"
        "\r\n"
        "[Other]\r\n"
        "y=2\r\n"
        "[New]\r\n"
        "A=1\r\n");

    // A delete with an empty key must leave the section in place: DeleteSection below still finds
    // it, as Changed() shows.
    EXPECT_TRUE(WriteIniString(RealFileSystem(), path, "other", "", std::nullopt));
    IniFile file = IniFile::Load(RealFileSystem(), path);
    file.DeleteSection("OTHER");
    EXPECT_TRUE(file.Changed());
    EXPECT_TRUE(file.Save());
    EXPECT_EQ(ReadBytes(path),
        "; header comment\r\n"
        "[Config1]\r\n"
        "k1=7\r\n"
        "; keep me\r\n"
        "K2=3\r\n"
        "\r\n"
        "[New]\r\n"
        "A=1\r\n");
}

TEST_F(IniTest, WriteThatChangesNothingLeavesTheFileAlone)
{
    const std::string path = PathOf("same.ini");
    WriteBytes(path, "[S]\nk1 = 5 \nk2=\"x\"\n");
    // A replace puts a new file in place of the old one, so an unchanged inode number shows that
    // nothing was written.
    struct stat before { };
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    IniFile file = IniFile::Load(RealFileSystem(), path);
    // The value is compared without its surrounding blanks, so 5 equals the line k1 = 5 and the
    // blanks stay in the file.
    file.Set("s", "K1", "5");
    file.Set("s", "k2", "\"x\"");
    file.Set("s", "gone", std::nullopt);
    file.DeleteSection("nothing");
    EXPECT_FALSE(file.Changed());
    EXPECT_TRUE(file.Save());
    EXPECT_TRUE(WriteIniString(RealFileSystem(), path, "S", "k1", "5"));
    struct stat after { };
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(IniTest, NewFileIsUtf8WithoutBomAndCrlf)
{
    const std::string path = PathOf("new.ini");
    EXPECT_TRUE(UpdateIniFile(RealFileSystem(), path, [](IniFile& f) {
        f.Set("Config1", "K1", "1");
        f.Set("Config1", "名", "岚枢");
        f.Set("Init", "CurConfig", "1");
    }));
    EXPECT_EQ(ReadBytes(path), "[Config1]\r\nK1=1\r\n名=岚枢\r\n[Init]\r\nCurConfig=1\r\n");
}

TEST_F(IniTest, LastLineWithoutLineEndGetsOneBeforeANewLine)
{
    const std::string path = PathOf("noeol.ini");
    WriteBytes(path, "[S]\na=1");
    // The line end comes from the file's earlier lines: LF here, CRLF in the second half. It first
    // completes a=1, or the new key would run on into that line as part of its value.
    EXPECT_TRUE(WriteIniString(RealFileSystem(), path, "S", "b", "2"));
    EXPECT_EQ(ReadBytes(path), "[S]\na=1\nb=2\n");
    WriteBytes(path, "[S]\r\na=1");
    EXPECT_TRUE(WriteIniString(RealFileSystem(), path, "T", "b", "2"));
    EXPECT_EQ(ReadBytes(path), "[S]\r\na=1\r\n[T]\r\nb=2\r\n");
}

TEST_F(IniTest, LineBreaksInAValueCannotAddKeys)
{
    const std::string path = PathOf("inject.ini");
    // CR and LF each become a blank, hence two blanks per line break, and the NUL cuts off tail.
    // The s suffix keeps the NUL inside the string; a plain literal would end there.
    EXPECT_TRUE(WriteIniString(RealFileSystem(), path, "S", "name", "a\r\n[Init]\r\nCurConfig=9\0tail"s));
    EXPECT_EQ(ReadBytes(path), "[S]\r\nname=a  [Init]  CurConfig=9\r\n");
    EXPECT_EQ(ReadIniString(RealFileSystem(), path, "Init", "CurConfig", "none"), "none");
}

TEST_F(IniTest, NulEndsAValue)
{
    const std::string path = PathOf("nul.ini");
    // Quotes come off before the cut at the NUL, so C reads as q. Cutting first would leave an
    // opening quote without its partner.
    WriteBytes(path, "[S]\r\nA=x\0y\r\nB=\0z\r\nC=\"q\0r\"\r\nD=7\r\n"s);
    struct Case {
        const char* key;
        const char* expected;
    } cases[] = {{"A", "x"}, {"B", ""}, {"C", "q"}, {"D", "7"}};
    for (const Case& c : cases)
        EXPECT_EQ(ReadIniString(RealFileSystem(), path, "S", c.key, "d"), c.expected) << c.key;
}

TEST_F(IniTest, WriteReplacesALineThatHoldsOnlyTheKey)
{
    struct Case {
        const char* before;
        const char* section;
        const char* key;
        std::optional<std::string_view> value;
        const char* after;
    } cases[] = {
        {"[Config1]\r\nK1\r\nK2=2\r\n", "Config1", "k1", "5", "[Config1]\r\nK1=5\r\nK2=2\r\n"},
        {"[Config1]\r\n  K1  \r\nK2=2\r\n", "Config1", "K1", "", "[Config1]\r\nK1=\r\nK2=2\r\n"},
        // The first entry of the name wins, bare or not.
        {"[S]\r\nK1\r\nK1=3\r\n", "S", "K1", "4", "[S]\r\nK1=4\r\nK1=3\r\n"},
        {"[S]\r\nK1\r\nK2=2\r\n", "S", "K1", std::nullopt, "[S]\r\nK2=2\r\n"},
        // A bare line of another section is left alone.
        {"[S]\r\nK1\r\n[T]\r\n", "T", "K1", "1", "[S]\r\nK1\r\n[T]\r\nK1=1\r\n"},
    };
    const std::string path = PathOf("bare.ini");
    for (const Case& c : cases) {
        WriteBytes(path, c.before);
        // A bare line takes the new value in place, without its blanks, and keeps its spelling: K1
        // stays K1 when k1 is written. A second entry of the same name further down is not
        // touched.
        EXPECT_TRUE(WriteIniString(RealFileSystem(), path, c.section, c.key, c.value));
        EXPECT_EQ(ReadBytes(path), c.after) << c.before;
    }
    // Until it is written, the bare line reads as the default.
    WriteBytes(path, "[S]\r\nK1\r\nK1=3\r\n");
    EXPECT_EQ(ReadIniString(RealFileSystem(), path, "S", "K1", "d"), "d");
}

std::string Utf16(std::string_view utf8, bool bigEndian)
{
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        auto b = static_cast<unsigned char>(utf8[i]);
        size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        // The mask keeps the payload bits of the lead byte: for three bytes 0x7F >> 3 is 0x0F, so
        // E5 B2 9A starts from 5 and ends as U+5C9A.
        uint32_t cp = len == 1 ? b : (b & (0x7F >> len));
        for (size_t k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += len;
        auto put = [&](uint16_t u) {
            char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
            out += bigEndian ? hi : lo;
            out += bigEndian ? lo : hi;
        };
        // Beyond the 16-bit range the code point splits into a surrogate pair: U+1F600 less
        // 0x10000 is 0xF600, whose upper bits give D83D and lower ten bits DE00.
        if (cp >= 0x10000) {
            put(static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            put(static_cast<uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            put(static_cast<uint16_t>(cp));
        }
    }
    return out;
}

std::string Replace(std::string s, std::string_view from, std::string_view to)
{
    // The search goes on after the inserted text. LF becomes CRLF here, which contains LF again,
    // so searching from the same place would never end.
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
    return s;
}

TEST_F(IniTest, EncodingAndLineEndsSurviveAWrite)
{
    enum Enc {
        Utf16LE,
        Utf16BE,
        Utf8Bom,
        Utf8,
        Gb18030
    };
    // The first three encodings get their byte-order mark here; plain UTF-8 and GB18030 have none
    // and must be told apart by content.
    auto encode = [](Enc e, const std::string& text) -> std::string {
        switch (e) {
        case Utf16LE:
            return "\xFF\xFE" + Utf16(text, false);
        case Utf16BE:
            return "\xFE\xFF" + Utf16(text, true);
        case Utf8Bom:
            return "\xEF\xBB\xBF" + text;
        case Utf8:
            return text;
        case Gb18030:
            return *Utf8ToGb18030(RealFileSystem(), text);
        }
        return text;
    };
    const std::string before = "; 注释\n[配置]\nname = 鼠标 \nK1=1\n\n[Other]\nv=😀\n";
    const std::string after = "; 注释\n[配置]\nname = 鼠标 \nK1=2\n名=岚枢\n\n[Other]\nv=😀\n[新]\nk=值\n";
    struct Case {
        Enc enc;
        const char* eol;
    } cases[] = {
        {Utf16LE, "\r\n"},
        {Utf16BE, "\n"},
        {Utf8Bom, "\r\n"},
        {Utf8, "\n"},
        {Utf8, "\r"},
        {Gb18030, "\r\n"},
    };
    for (const Case& c : cases) {
        // A one-character line end has the terminating zero at index 1, so a non-zero character
        // there means CRLF.
        SCOPED_TRACE(testing::Message() << "encoding " << c.enc << " eol "
                                        << (c.eol[1]                  ? "CRLF"
                                                   : c.eol[0] == '\n' ? "LF"
                                                                      : "CR"));
        const std::string path = PathOf("enc.ini");
        WriteBytes(path, encode(c.enc, Replace(before, "\n", c.eol)));
        EXPECT_EQ(ReadIniString(RealFileSystem(), path, "配置", "NAME"), "鼠标");
        EXPECT_EQ(ReadIniString(RealFileSystem(), path, "other", "v"), "😀");
        EXPECT_TRUE(UpdateIniFile(RealFileSystem(), path, [](IniFile& f) {
            f.Set("配置", "k1", "2");
            f.Set("配置", "名", "岚枢");
            f.Set("新", "k", "值");
        }));
        // Comparing the whole encoded text catches a line that was re-encoded or given another
        // line end, as well as a lost mark.
        EXPECT_EQ(ReadBytes(path), encode(c.enc, Replace(after, "\n", c.eol)));
    }
}

TEST_F(IniTest, EveryWriteKeepsTheEncodingItWasReadIn)
{
    // 茅猫 in GB18030 is C3 A9 C3 A8, which is also UTF-8 (éè); the file
    // reads as GB18030 only while some line is not valid UTF-8. Bytes like a
    // byte-order mark may stand at the start of a line that is not first.
    const std::string gbValue = "\xC3\xA9\xC3\xA8";
    const std::string gbInvalid = "\x81\x30";  // a cut four-byte GB18030 character
    struct Case {
        const char* what;
        // In the UTF-16 case the two stray bytes read as one U+FFFD each, at the start of the key
        // name. Taken for a mark, they would make the whole file read as UTF-16.
        std::string bytes;
        std::function<void(IniFile&)> edit;
        // A value of - means the key must be gone, since - is the default passed to Get below.
        std::vector<std::array<std::string, 3>> reads;  // section, key, value
    } cases[] = {
        {"deleting the last line that is not UTF-8", "[A]\r\nname=" + gbValue + "\r\nold=" + gbInvalid + "\r\n",
            [](IniFile& f) { f.Set("A", "old", std::nullopt); }, {{"A", "name", "茅猫"}, {"A", "old", "-"}}},
        {"writing over the last line that is not UTF-8", "[A]\r\nname=" + gbValue + "\r\nold=" + gbInvalid + "\r\n",
            [](IniFile& f) { f.Set("A", "old", "1"); }, {{"A", "name", "茅猫"}, {"A", "old", "1"}}},
        {"bytes like a UTF-16 mark reaching the start", "top=1\r\n\xFF\xFEkey=1\r\n[B]\r\nname=" + gbValue + "\r\n",
            [](IniFile& f) { f.Set("", "top", std::nullopt); },
            {{"", "\xEF\xBF\xBD\xEF\xBF\xBDkey", "1"}, {"B", "name", "茅猫"}}},
        {"a UTF-8 mark of a UTF-8 line reaching the start", "top=1\r\n\xEF\xBB\xBFkey=v\r\n[B]\r\nk=\xC3\xA9\r\n",
            [](IniFile& f) { f.Set("", "top", std::nullopt); }, {{"", "\xEF\xBB\xBFkey", "v"}, {"B", "k", "é"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = PathOf("enc.ini");
        WriteBytes(path, c.bytes);
        ASSERT_TRUE(UpdateIniFile(RealFileSystem(), path, c.edit));
        // The first round reads the file as the edit left it, the second as the write of Chinese
        // left it.
        for (int round = 0; round < 2; ++round) {
            const IniFile file = IniFile::Load(RealFileSystem(), path);
            for (const auto& [section, key, value] : c.reads)
                EXPECT_EQ(file.Get(section, key, "-"), value) << section << "/" << key << " round " << round;
            // A later write of Chinese goes in the same encoding.
            ASSERT_TRUE(WriteIniString(RealFileSystem(), path, "New", "v", "岚枢"));
            EXPECT_EQ(ReadIniString(RealFileSystem(), path, "New", "v"), "岚枢");
        }
    }
    // The GB18030 file written in GB18030 still, as the Windows program reads it.
    const std::string path = PathOf("enc.ini");
    WriteBytes(path, "[A]\r\nname=" + gbValue + "\r\nold=" + gbInvalid + "\r\n");
    // This removes the line that marked the file as GB18030; what remains is valid UTF-8, yet the
    // next write must still use GB18030 bytes.
    ASSERT_TRUE(WriteIniString(RealFileSystem(), path, "A", "old", std::nullopt));
    ASSERT_TRUE(WriteIniString(RealFileSystem(), path, "A", "more", "岚枢"));
    EXPECT_NE(ReadBytes(path).find("more=" + *Utf8ToGb18030(RealFileSystem(), "岚枢") + "\r\n"), std::string::npos);
}

TEST_F(IniTest, Utf16FileWrittenByAnotherProgramReads)
{
    // As the Windows calls leave it: BOM, CRLF, section and keys in mixed case.
    const std::string path = PathOf("win.ini");
    std::string bytes = "\xFF\xFE" + Utf16("[Init]\r\nCurConfig=3\r\n[Config3]\r\nK1=41\r\nName=\"岚枢 😀\"\r\n", false);
    WriteBytes(path, bytes);
    IniFile file = IniFile::Load(RealFileSystem(), path);
    EXPECT_EQ(file.Get("init", "curconfig", "", 5), "3");
    EXPECT_EQ(file.Get("CONFIG3", "k1"), "41");
    EXPECT_EQ(file.Get("Config3", "name"), "岚枢 😀");
    // Three units fit beside the terminator. At 5 there is room for a fourth, but the emoji needs
    // two and is not cut in half, so the result is the same.
    EXPECT_EQ(file.Get("Config3", "name", "", 4), "岚枢 ");
    EXPECT_EQ(file.Get("Config3", "name", "", 5), "岚枢 ");
}

TEST_F(IniTest, FailedWriteLeavesTheOldFile)
{
    // A folder in place of the file: it exists but cannot be read as text.
    const std::string dirPath = PathOf("folder.ini");
    std::filesystem::create_directory(dirPath);
    EXPECT_FALSE(WriteIniString(RealFileSystem(), dirPath, "S", "k", "1"));
    EXPECT_TRUE(std::filesystem::is_directory(dirPath));

    // A file inside a folder that does not exist.
    EXPECT_FALSE(WriteIniString(RealFileSystem(), PathOf("no/such/folder.ini"), "S", "k", "1"));

    // The replacement cannot be written (the file-size limit stands in for a
    // read-only folder, which root would not notice).
    const std::string path = PathOf("keep.ini");
    const std::string old = "[S]\r\nk=1\r\n";
    WriteBytes(path, old);
    struct rlimit saved { };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the size limit raises SIGXFSZ, which would end the process; ignored, the write
    // fails with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    // Lowering the soft limit alone lets the test raise it again afterwards.
    tiny.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    // The result is kept and checked after the limit is lifted, as the limit holds for the whole
    // process, test output to a file included.
    const bool written = WriteIniString(RealFileSystem(), path, "S", "k", "2");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadBytes(path), old);
    for (const auto& entry : std::filesystem::directory_iterator(m_dir))
        EXPECT_TRUE(entry.path().filename() == "keep.ini" || entry.path().filename() == "folder.ini")
            << "left behind: " << entry.path();
}

TEST_F(IniTest, JunkAndHugeLinesReadWithoutHarm)
{
    std::mt19937 rng(7);
    std::string junk(1 << 20, '\0');
    for (char& c : junk)
        c = static_cast<char>(rng());
    const std::string junkPath = PathOf("junk.ini");
    WriteBytes(junkPath, junk);
    IniFile file = IniFile::Load(RealFileSystem(), junkPath);
    (void)file.Get("S", "k", "d", 64);
    file.Set("S", "k", "1");
    EXPECT_TRUE(file.Save());
    const std::string written = ReadBytes(junkPath);
    // The new section goes after the junk, so the original bytes must come back unchanged as the
    // start of the file.
    EXPECT_EQ(written.substr(0, junk.size()), junk);
    EXPECT_EQ(ReadIniString(RealFileSystem(), junkPath, "S", "k"), "1");

    // Half a UTF-16 unit at the end and a lone surrogate.
    const std::string oddPath = PathOf("odd.ini");
    // The bytes 00 D8 are the high surrogate D800 without its partner, and 41 is half a unit. The
    // explicit length of 2 keeps the zero byte in the string.
    const std::string odd = "\xFF\xFE" + Utf16("[S]\r\nk=", false) + std::string("\x00\xD8", 2) + "\x41";
    WriteBytes(oddPath, odd);
    EXPECT_EQ(ReadIniString(RealFileSystem(), oddPath, "S", "k"), "\xEF\xBF\xBD");
    EXPECT_TRUE(WriteIniString(RealFileSystem(), oddPath, "S", "j", "2"));
    // The odd last byte is left out of the comparison; everything before it, the lone surrogate
    // included, must survive the write as it was.
    EXPECT_EQ(ReadBytes(oddPath).substr(0, odd.size() - 1), odd.substr(0, odd.size() - 1));
    EXPECT_EQ(ReadIniString(RealFileSystem(), oddPath, "S", "j"), "2");

    const std::string hugePath = PathOf("huge.ini");
    // 10 << 20 is 10,485,760 digits in one line. A buffer of 5 returns four of them, and the key
    // after the long line must still be found.
    WriteBytes(hugePath, "[S]\r\nk=" + std::string(10 << 20, '7') + "\r\nafter=1\r\n");
    EXPECT_EQ(ReadIniString(RealFileSystem(), hugePath, "S", "k", "", 5), "7777");
    EXPECT_EQ(ReadIniString(RealFileSystem(), hugePath, "S", "after"), "1");
}

TEST_F(IniTest, TwoThreadsUpdatingOneFileLoseNoKey)
{
    const std::string path = PathOf("threads.ini");
    auto writer = [&](const char* prefix) {
        // Each call reads the file, adds a key and replaces the file. Unless the path stays locked
        // from the read to the replace, one thread could write back a copy lacking the other's
        // newest key.
        for (int i = 0; i < 40; ++i)
            WriteIniString(RealFileSystem(), path, "S", prefix + std::to_string(i), std::to_string(i));
    };
    std::thread a(writer, "a"), b(writer, "b");
    a.join();
    b.join();
    IniFile file = IniFile::Load(RealFileSystem(), path);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(file.Get("S", "a" + std::to_string(i)), std::to_string(i));
        EXPECT_EQ(file.Get("S", "b" + std::to_string(i)), std::to_string(i));
    }
}

TEST(PathLocksTest, OnePathWaitsForItsHolderAndReleasedPathsLeaveNoEntry)
{
    PathLocks locks;
    // The lock lives for one pass of the loop, and its entry must go with it, or entries would
    // pile up with every new path.
    for (int i = 0; i < 100; ++i)
        const PathLocks::Held held = locks.Lock("/tmp/kvo-" + std::to_string(i) + ".ini");
    EXPECT_EQ(locks.Size(), 0u);

    std::atomic<bool> secondHeld{false};
    // Declared outside the block so that join() comes after first is released; joining while it is
    // held would wait for ever.
    std::thread second;
    {
        const PathLocks::Held first = locks.Lock("/tmp/kvo/config.ini");
        const PathLocks::Held other = locks.Lock("/tmp/kvo/other.ini");  // another path does not wait
        second = std::thread([&] {
            // This spelling comes down to /tmp/kvo/config.ini, so it has to wait for the same
            // lock.
            const PathLocks::Held held = locks.Lock("/tmp/kvo/./sub/../config.ini");
            secondHeld = true;
        });
        // The second holder cannot get in while the first holds the path.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // A slow start of the thread cannot fail this check; only a lock that lets the second
        // holder in can.
        EXPECT_FALSE(secondHeld);
    }
    second.join();
    EXPECT_TRUE(secondHeld);
    EXPECT_EQ(locks.Size(), 0u);
}

}  // namespace
