// The skin INI reader: value splitting, the two messages, the tables and the
// control places.
#include "core/window/skin_files.h"
#include "core/window/window_shape.h"
#include "support/fakes.h"
#include "support/temp_dir.h"
#include "support/test_ports.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <filesystem>
#include <fstream>
#include <limits>

namespace fs = std::filesystem;

namespace {

class SkinFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.Create("kvo-skin-")) << temp.Error();
        dir = temp.Path();
    }
    void TearDown() override { temp.Remove(); }

    std::string Write(const std::string& name, const std::string& text)
    {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    FakeUi ui;
    const Ports m_ports = TestPorts({.ui = &ui});
    TempDir temp;
    fs::path dir;
    SkinLayout skin;
};

struct ValueCase {
    const char* value;
    SkinRect rect;
    const char* label;
    const char* field0;
    const char* field6;
    bool message;
};

TEST_F(SkinFilesTest, ValuesSplitIntoSevenFields)
{
    const ValueCase cases[] = {
        {"3,10,20,30,40,Save,", {10, 20, 30, 40}, "Save", "3", "", false},
        {"3,10,20,30,40,Save", {10, 20, 30, 40}, "Save", "3", "", false},
        {"3,10,20", {10, 20, 0, 0}, "", "3", "", false},
        {"0,1,2,3,4,five,six,seven", {1, 2, 3, 4}, "five", "0", "six,seven", true},
        {"Copy,extra", {0, 0, 0, 0}, "", "Copy", "", false},
        {"Copy", {0, 0, 0, 0}, "", "Copy", "", false},
        {"0,x,-5,12abc,,  Fit  ,", {0, -5, 12, 0}, "  Fit  ", "0", "", false},
        {",,,,,,", {0, 0, 0, 0}, "", "", "", false},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string file = Write("s.ini", std::string("[BUTTONPOS]\r\n7=") + c.value + "\r\n");
        const size_t before = ui.Messages().size();
        auto fields = ReadSkinFields(m_ports, file, "BUTTONPOS", 7);
        ASSERT_TRUE(fields);
        EXPECT_EQ(SkinRectFromFields(*fields), c.rect);
        EXPECT_EQ((*fields)[5], c.label);
        EXPECT_EQ((*fields)[0], c.field0);
        EXPECT_EQ((*fields)[6], c.field6);
        EXPECT_EQ(ui.Messages().size() - before, c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(ui.Messages().back(), "加载ini错误！" + file + "\n1 个值格式错误（逗号多于六个）");
        }
    }
}

TEST_F(SkinFilesTest, LongValueIsCutAt259Characters)
{
    const std::string value = "0,1,2,3,4," + std::string(400, 'A');
    const std::string file = Write("s.ini", "[BUTTONPOS]\n0=" + value + "\n");
    auto fields = ReadSkinFields(m_ports, file, "BUTTONPOS", 0);
    ASSERT_TRUE(fields);
    EXPECT_EQ((*fields)[5].size(), 259u - 10u);
}

TEST_F(SkinFilesTest, MissingKeyIsEmptyWithoutMessage)
{
    const std::string file = Write("s.ini", "[BUTTONPOS]\n0=1,2,3,4,5,a,\n");
    auto fields = ReadSkinFields(m_ports, file, "BUTTONPOS", 11);
    ASSERT_TRUE(fields);
    EXPECT_EQ(*fields, SkinFields{});
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(SkinFilesTest, MissingFileShowsMessageAndStops)
{
    EXPECT_FALSE(ReadSkinFields(m_ports, (dir / "none.ini").string(), "BUTTONPOS", 0));
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"找不到配置文件：" + (dir / "none.ini").string()});
}

TEST_F(SkinFilesTest, SkinRectContainmentIsHalfOpenAndOverflowSafe)
{
    const SkinRect r{10, 20, 30, 40};
    EXPECT_TRUE(r.Contains(10, 20));
    EXPECT_TRUE(r.Contains(39, 59));
    EXPECT_FALSE(r.Contains(40, 30));
    EXPECT_FALSE(r.Contains(20, 60));
    EXPECT_FALSE(r.Contains(9, 30));
    EXPECT_FALSE((SkinRect{10, 20, 0, 40}).Contains(10, 20));
    EXPECT_FALSE((SkinRect{10, 20, -5, 40}).Contains(8, 20));
    const int32_t big = std::numeric_limits<int32_t>::max();
    EXPECT_TRUE((SkinRect{big - 1, 0, big, 1}).Contains(big - 1, 0));
    EXPECT_FALSE((SkinRect{big - 1, 0, big, 1}).Contains(0, 0));
}

// A small but complete skin folder: every file present, a few keys each.
class SkinLayoutTest : public SkinFilesTest {
protected:
    void WriteAll()
    {
        Write("skin_main.ini",
            "[BUTTONPOS]\n0=0,10,20,30,40,保存,\n1=1,0,0,100,20,status,\n79=79,1,1,1,1,end,\n"
            "[FUN_STRING]\n1=左键,\n6=DPI循环,x\n54=last\n");
        Write("skin_color.ini", "[BUTTONPOS]\n11=11,5,6,7,8,,\n");
        Write("skin_advance.ini",
            "[BUTTONPOS]\n4=4,1,2,3,4,录制,\n19=19,9,9,9,9,c,\n"
            "[EDIT]\n3=3,100,200,50,20,\n4=4,2147483000,10,5000,20,\n"
            "[MACRODISPLAY]\n1=1,10,20,30,40,\n2=2,50,60,70,80,\n");
        Write("LBWarning.ini", "[BUTTONPOS]\n0=0,1,2,3,4,继续,\n1=1,5,6,7,8,取消,\n2=2,0,0,9,9,text,\n");
    }
};

TEST_F(SkinLayoutTest, LoadsEveryTable)
{
    WriteAll();
    ASSERT_TRUE(LoadSkinLayout(skin, m_ports, dir.string()));
    EXPECT_EQ(skin.mainRects[0], (SkinRect{10, 20, 30, 40}));
    EXPECT_EQ(skin.mainLabels[0], "保存");
    EXPECT_EQ(skin.mainLabels[79], "end");
    EXPECT_EQ(skin.mainRects[2], SkinRect{});
    EXPECT_EQ(skin.functionNames[0], "左键");
    EXPECT_EQ(skin.functionNames[5], "DPI循环");
    EXPECT_EQ(skin.functionNames[53], "last");
    EXPECT_EQ(skin.functionNames[1], "");
    EXPECT_EQ(skin.colorRects[11], (SkinRect{5, 6, 7, 8}));
    EXPECT_EQ(skin.colorRects[3], SkinRect{});  // missing key: never hit, no message
    EXPECT_EQ(skin.advancedLabels[4], "录制");
    EXPECT_EQ(skin.advancedRects[19], (SkinRect{9, 9, 9, 9}));
    EXPECT_TRUE(ui.Messages().empty());

    MakeControlRects(skin);
    EXPECT_EQ(skin.repeatEdit, (EdgeRect{100, 200, 150, 220}));
    EXPECT_EQ(skin.macroNameEdit, (EdgeRect{2147483000, 10, std::numeric_limits<int32_t>::max(), 30}));
    EXPECT_EQ(skin.macroList, (EdgeRect{10, 20, 40, 60}));
    EXPECT_EQ(skin.eventList, (EdgeRect{50, 60, 120, 140}));

    ASSERT_TRUE(LoadWarningLayout(skin, m_ports, dir.string()));
    EXPECT_EQ(skin.warningRects[1], (SkinRect{5, 6, 7, 8}));
    EXPECT_EQ(skin.warningLabels[0], "继续");
    EXPECT_EQ(skin.warningLabels[2], "text");
}

TEST_F(SkinLayoutTest, MissingFileStopsLoadingAfterOneMessage)
{
    WriteAll();
    fs::remove(dir / "skin_color.ini");
    EXPECT_FALSE(LoadSkinLayout(skin, m_ports, dir.string()));
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"找不到配置文件：" + (dir / "skin_color.ini").string()});
    EXPECT_EQ(skin.mainLabels[0], "保存");  // read before the missing file
    EXPECT_EQ(skin.advancedLabels[4], "");  // never reached

    fs::remove(dir / "LBWarning.ini");
    EXPECT_FALSE(LoadWarningLayout(skin, m_ports, dir.string()));
    ASSERT_EQ(ui.Messages().size(), 2u);
    EXPECT_EQ(ui.Messages().back(), "找不到配置文件：" + (dir / "LBWarning.ini").string());
}

TEST_F(SkinLayoutTest, BadlyWrittenKeysGiveOneMessagePerFile)
{
    WriteAll();
    std::string color = "[BUTTONPOS]\n";
    for (int i = 0; i < 12; ++i)
        color += std::to_string(i) + "=" + std::to_string(i) + ",1,2,3,4,a,b,c\n";
    Write("skin_color.ini", color);
    Write("LBWarning.ini", "[BUTTONPOS]\n0=0,1,2,3,4,继续,,,\n1=1,5,6,7,8,取消,\n");
    ASSERT_TRUE(LoadSkinLayout(skin, m_ports, dir.string()));
    ASSERT_TRUE(LoadWarningLayout(skin, m_ports, dir.string()));
    EXPECT_EQ(ui.Messages(),
        (std::vector<std::string>{
            "加载ini错误！" + (dir / "skin_color.ini").string() + "\n12 个值格式错误（逗号多于六个）",
            "加载ini错误！" + (dir / "LBWarning.ini").string() + "\n1 个值格式错误（逗号多于六个）"}));
    EXPECT_EQ(skin.colorRects[1], (SkinRect{1, 2, 3, 4}));  // still used as split
}

TEST_F(SkinLayoutTest, TablesBelongToTheLayoutTheyWereLoadedInto)
{
    WriteAll();
    ASSERT_TRUE(LoadSkinLayout(skin, m_ports, dir.string()));
    const SkinLayout fresh;
    EXPECT_EQ(fresh.mainRects[0], SkinRect{});
    EXPECT_EQ(fresh.functionNames[0], "");
    EXPECT_TRUE(WindowShape{}.paint.Empty());
}

TEST(SkinImageLimit, TwiceWhatTheHotSpotsSpanWithinBounds)
{
    struct Case {
        const char* what;
        SkinRect rect;
        int32_t width, height;
    } cases[] = {
        {"no hot spot", {}, kMinSkinImageSide, kMinSkinImageSide},
        {"the shipped skin's size", {10, 20, 790, 580}, 1600, 1200},
        {"a corner far out", {0, 0, 100000, 3000}, kMaxSkinImageSide, kMaxSkinImageSide},
        {"hand-edited extremes", {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, kMaxSkinImageSide, kMaxSkinImageSide},
        {"an empty rectangle counts for nothing", {0, 0, 5000, 0}, kMinSkinImageSide, kMinSkinImageSide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkinLayout skin;
        skin.advancedRects[3] = c.rect;
        const ImageSizeLimit limit = SkinMaskLimit(skin);
        EXPECT_EQ(limit.width, c.width);
        EXPECT_EQ(limit.height, c.height);
    }
}

}  // namespace
