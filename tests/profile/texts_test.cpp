// The core's texts: patterns filled in one pass, and the lookup the window's
// program hands in, which the save-failure message goes through whole.
#include "core/profile/save_report.h"
#include "core/texts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <thread>

namespace {

TEST(FillText, ArgumentsGoInOnePass)
{
    struct Case {
        const char* pattern;
        std::initializer_list<std::string_view> args;
        const char* text;
    } cases[] = {
        {"配置 %1", {"3"}, "配置 3"},
        {"%2 before %1", {"a", "b"}, "b before a"},
        // A file name holding a marker stays as it is.
        {"无法保存文件：%1\n%2", {"/tmp/%2/x", "why"}, "无法保存文件：/tmp/%2/x\nwhy"},
        {"%1%1", {"x"}, "xx"},
        // Nothing to put in: the marker stays.
        {"%1 and %3", {"a", "b"}, "a and %3"},
        {"100% done, %0", {"x"}, "100% done, %0"},
        {"ends in %", {"x"}, "ends in %"},
        {"", {"x"}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FillText(c.pattern, c.args), c.text) << c.pattern;
}

TEST(TextFitsPattern, FilledInTextsAreKnownAgain)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool fits;
    } cases[] = {
        {"无法保存文件：%1\n%2", "无法保存文件：/p\n磁盘已满", true},
        {"%2: cannot save %1", "disk full: cannot save /p", true},
        {"%2: cannot save %1", "cannot save /p", false},
        {"a %1 b %2 c", "a x b y c", true},
        {"a %1 b %2 c", "a x c y b", false},
        {"a %1 b", "a  b", true},  // an empty argument
        {"a %1 b", "a b", false},
        {"no argument", "no argument", true},
        {"no argument", "no argument here", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextFitsPattern(c.pattern, c.text), c.fits) << c.pattern << " / " << c.text;
}

// A small catalogue, installed for one test.
const std::map<std::string, std::string>& Catalogue()
{
    static const std::map<std::string, std::string> table = {
        {"SaveReport|无法保存文件：%1\n%2", "%2: cannot save %1"}, {"SaveReport|没有写入权限", "no permission"},
        {"SaveReport|未知错误", ""},  // an entry without a translation
    };
    return table;
}

std::string LookUp(const char* context, const char* source)
{
    const auto it = Catalogue().find(std::string(context) + "|" + source);
    return it == Catalogue().end() ? std::string() : it->second;
}

class Translated : public ::testing::Test {
protected:
    void SetUp() override { SetTextLookup(&LookUp); }
    void TearDown() override { SetTextLookup(nullptr); }
};

TEST_F(Translated, SaveFailureIsOneSentenceInTheTranslation)
{
    EXPECT_EQ(SaveFailureText("/p/config.ini", EACCES),
        std::string("no permission (") + std::strerror(EACCES) + "): cannot save /p/config.ini");
    // An entry the catalogue lacks or leaves empty keeps the source text.
    EXPECT_EQ(SaveFailureText("/p/config.ini", 0), "未知错误: cannot save /p/config.ini");
    EXPECT_EQ(KVO_TR("SaveReport", "磁盘已满"), "磁盘已满");
    // Script commands fail on a failed save in any language; what the
    // translation does not start with is no save failure.
    EXPECT_TRUE(IsSaveFailureText(SaveFailureText("/p", ENOSPC)));
    EXPECT_FALSE(IsSaveFailureText("no permission"));
}

// A thread's own lookup wins over the program's on that thread alone while
// it lives, and gives the program's back when it goes; nullptr keeps the
// source texts.
TEST_F(Translated, AThreadsOwnLookupHoldsForThatThreadWhileItLives)
{
    auto upper = [](const char*, const char* source) -> std::string { return std::string("T:") + source; };
    const std::string program = KVO_TR("SaveReport", "没有写入权限");
    ASSERT_EQ(program, "no permission");
    {
        const ThreadTextLookup own(+upper);
        EXPECT_EQ(KVO_TR("SaveReport", "没有写入权限"), "T:没有写入权限");
        std::string elsewhere;
        std::thread([&] { elsewhere = KVO_TR("SaveReport", "没有写入权限"); }).join();
        EXPECT_EQ(elsewhere, program);
        {
            const ThreadTextLookup source(nullptr);
            EXPECT_EQ(KVO_TR("SaveReport", "没有写入权限"), "没有写入权限");
            EXPECT_TRUE(IsSaveFailureText(SaveFailureText("/p", ENOSPC)));
        }
        EXPECT_EQ(KVO_TR("SaveReport", "没有写入权限"), "T:没有写入权限");
    }
    EXPECT_EQ(KVO_TR("SaveReport", "没有写入权限"), program);
}

TEST(Untranslated, TextsStayAsWritten)
{
    EXPECT_EQ(KVO_TR("SaveReport", "没有写入权限"), "没有写入权限");
    EXPECT_EQ(SaveFailureText("/p/config.ini", EACCES),
        std::string("无法保存文件：/p/config.ini\n没有写入权限 (") + std::strerror(EACCES) + ")");
    EXPECT_TRUE(IsSaveFailureText(SaveFailureText("/p", ENOSPC)));
    EXPECT_FALSE(IsSaveFailureText("找不到配置文件"));
}

}  // namespace
