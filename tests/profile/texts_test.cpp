// The core's texts: patterns filled in one pass, and the catalogue the
// window's program hands in, which the save-failure message goes through
// whole; one action's save failures in one batch.
#include "core/profile/save_report.h"
#include "core/texts.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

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

// A small catalogue.
class SmallCatalogue : public Texts {
public:
    std::string LookUp(const char* context, const char* source) const override
    {
        static const std::map<std::string, std::string> table = {
            {"SaveReport|无法保存文件：%1\n%2", "%2: cannot save %1"}, {"SaveReport|没有写入权限", "no permission"},
            {"SaveReport|未知错误", ""},  // an entry without a translation
        };
        const auto it = table.find(std::string(context) + "|" + source);
        return it == table.end() ? std::string() : it->second;
    }
};

TEST(Translated, SaveFailureIsOneSentenceInTheTranslation)
{
    const SmallCatalogue catalogue;
    EXPECT_EQ(SaveFailureText(&catalogue, {"/p/config.ini", EACCES}),
        std::string("no permission (") + std::strerror(EACCES) + "): cannot save /p/config.ini");
    // An entry the catalogue lacks or leaves empty keeps the source text.
    EXPECT_EQ(SaveFailureText(&catalogue, {"/p/config.ini", 0}), "未知错误: cannot save /p/config.ini");
    EXPECT_EQ(Translated(&catalogue, KVO_TR("SaveReport", "磁盘已满")), "磁盘已满");
}

TEST(Untranslated, TextsStayAsWritten)
{
    EXPECT_EQ(Translated(nullptr, KVO_TR("SaveReport", "没有写入权限")), "没有写入权限");
    EXPECT_EQ(SaveFailureText(nullptr, {"/p/config.ini", EACCES}),
        std::string("无法保存文件：/p/config.ini\n没有写入权限 (") + std::strerror(EACCES) + ")");
}

// One action's failures wait for its end and name each file once, with its
// first failure; everything else reaches the window at once.
TEST(SaveFailureBatch, NamesEachFileOnceWhenFlushed)
{
    FakeUi window;
    {
        SaveFailureBatch batch(&window);
        batch.SaveFailed({"/p/config.ini", EACCES});
        batch.SaveFailed({"/p/Macro.dat", ENOSPC});
        batch.SaveFailed({"/p/config.ini", EROFS});
        batch.MessageBox("找不到配置文件");
        EXPECT_TRUE(window.SaveFailures().empty());
        EXPECT_EQ(window.Messages(), std::vector<std::string>{"找不到配置文件"});
        batch.Flush();
        EXPECT_EQ(
            window.SaveFailures(), (std::vector<SaveFailure>{{"/p/config.ini", EACCES}, {"/p/Macro.dat", ENOSPC}}));
        // What fails after a flush is a new report; what is left goes out with the batch.
        batch.SaveFailed({"/p/config.ini", EACCES});
    }
    EXPECT_EQ(window.SaveFailures().size(), 3u);
    // Ports without a window stay without one.
    SaveFailureBatch batch(&window);
    EXPECT_EQ(Batched(Ports{}, batch).ui, nullptr);
    EXPECT_EQ(Batched(Ports{.ui = &window}, batch).ui, &batch);
}

}  // namespace
