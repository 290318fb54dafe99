// A label file turns copies of the source language's INI files into another
// language's: every text with a letter is replaced, the rest of each line is
// kept, and a label file that would leave a source text in place or break a
// line is refused with a message naming the entry, the files untouched.
#include "skingen/labels.h"

#include "core/files.h"
#include "core/macros/macro.h"
#include "core/profile/text_encoding.h"
#include "core/window/skin_files.h"
#include "support/temp_dir.h"
#include "support/test_ports.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using skingen::ApplyLabels;
using skingen::LabelFile;
using skingen::PaintedTexts;
using skingen::ReadLabelFile;

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const std::string& path)
{
    return ReadWholeFile(RealFileSystem(), path).value_or("<missing>");
}

const char* const kMain = "; main\n[BUTTONPOS]\n0=0,1,2,3,4,保存,\n1=1,1,2,3,4,3200,\n2=2,0,0,0,0,,\n"
                          "[FUN_STRING]\n1=左键,\n[PANELS]\n0=logo,0,0,9,9,岚枢,\n";
const char* const kColor = "[BUTTONPOS]\n0=0,1,2,3,4,常亮,\n";
const char* const kAdvance = "[BUTTONPOS]\n0=0,1,2,3,4,↓0,\n";
const char* const kWarning = "[BUTTONPOS]\n0=0,1,2,3,4,继续,\n";

// Every entry the fixture's texts with letters need.
const char* const kComplete = "[skin_main.ini:BUTTONPOS]\n0=Save\n[skin_main.ini:FUN_STRING]\n1=Left button\n"
                              "[skin_main.ini:PANELS]\n0=KVO\n[skin_color.ini:BUTTONPOS]\n0=Steady\n"
                              "[LBWarning.ini:BUTTONPOS]\n0=Continue\n[painted]\nlogo_name=TARVO\n"
                              "tagline=6-button macro mouse\nmouse_mark=KVO\npreview_status=Ready\n";

class Labels : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.Create("kvo-labels-"));
        Write(dir.PathOf("skin_main.ini"), kMain);
        Write(dir.PathOf("skin_color.ini"), kColor);
        Write(dir.PathOf("skin_advance.ini"), kAdvance);
        Write(dir.PathOf("LBWarning.ini"), kWarning);
    }

    // Applies a label file of the given text; errors in one string.
    bool Apply(const std::string& text, std::string& errors)
    {
        Write(dir.PathOf("en.ini"), text);
        LabelFile labels;
        std::vector<std::string> list;
        const bool ok = ReadLabelFile(dir.PathOf("en.ini"), labels, list)
            && ApplyLabels(RealFileSystem(), dir.String(), labels, texts, list);
        for (const std::string& e : list) {
            errors += e + "\n";
        }
        return ok;
    }

    TempDir dir;
    PaintedTexts texts;
};

TEST_F(Labels, ACompleteFileReplacesEveryTextAndKeepsTheRest)
{
    std::string errors;
    ASSERT_TRUE(Apply(kComplete, errors)) << errors;
    EXPECT_EQ(Read(dir.PathOf("skin_main.ini")),
        "; main\n[BUTTONPOS]\n0=0,1,2,3,4,Save,\n1=1,1,2,3,4,3200,\n2=2,0,0,0,0,,\n"
        "[FUN_STRING]\n1=Left button,\n[PANELS]\n0=logo,0,0,9,9,KVO,\n");
    EXPECT_EQ(Read(dir.PathOf("skin_color.ini")), "[BUTTONPOS]\n0=0,1,2,3,4,Steady,\n");
    EXPECT_EQ(Read(dir.PathOf("skin_advance.ini")), kAdvance);  // "↓0" has no letter: no entry needed
    EXPECT_EQ(texts.tagline, "6-button macro mouse");
    EXPECT_EQ(texts.mouseMark, "KVO");
}

TEST_F(Labels, AnIncompleteOrBreakingFileIsRefusedAndNamed)
{
    const std::string longText(300, 'x');
    const struct {
        const char* what;
        std::string file;
        const char* message;
    } cases[] = {
        {"missing",
            "[skin_main.ini:FUN_STRING]\n1=Left button\n[skin_main.ini:PANELS]\n0=KVO\n"
            "[skin_color.ini:BUTTONPOS]\n0=Steady\n[LBWarning.ini:BUTTONPOS]\n0=Continue\n",
            "[skin_main.ini:BUTTONPOS] 0 (保存) is missing"},
        {"painted text missing", std::string(kComplete).substr(0, std::string(kComplete).find("mouse_mark")),
            "[painted] mouse_mark (岚枢) is missing"},
        {"comma", std::string(kComplete) + "[skin_advance.ini:BUTTONPOS]\n0=a,b\n",
            "[skin_advance.ini:BUTTONPOS] 0 (↓0): a comma would split the INI value"},
        {"unknown key", std::string(kComplete) + "[skin_color.ini:BUTTONPOS]\n7=Fast\n",
            "[skin_color.ini:BUTTONPOS] 7 matches no text of the skin"},
        {"too long", std::string(kComplete) + "[skin_advance.ini:BUTTONPOS]\n0=" + longText + "\n",
            "[skin_advance.ini:BUTTONPOS] 0: the line grows past 259 characters"},
        {"twice", std::string(kComplete) + "[skin_main.ini:BUTTONPOS]\n0=Keep\n",
            "[skin_main.ini:BUTTONPOS] 0 is given twice"},
        {"not a line", std::string(kComplete) + "Save\n", "not a key=text line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        std::string errors;
        EXPECT_FALSE(Apply(c.file, errors));
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        EXPECT_EQ(Read(dir.PathOf("skin_main.ini")), kMain);
        EXPECT_EQ(Read(dir.PathOf("skin_advance.ini")), kAdvance);
    }
}

// An empty entry is unfinished for a text with a letter; for one without
// ("↓0") it keeps the source's text.
TEST_F(Labels, AnEmptyEntryIsUnfinishedOnlyForATextWithALetter)
{
    std::string errors;
    std::string file = kComplete;
    file.replace(file.find("0=Save"), 6, "0=");
    EXPECT_FALSE(Apply(file, errors));
    EXPECT_NE(errors.find("[skin_main.ini:BUTTONPOS] 0 (保存) is empty"), std::string::npos) << errors;
    EXPECT_EQ(Read(dir.PathOf("skin_main.ini")), kMain);

    errors.clear();
    EXPECT_TRUE(Apply(std::string(kComplete) + "[skin_advance.ini:BUTTONPOS]\n0=\n", errors)) << errors;
    EXPECT_EQ(Read(dir.PathOf("skin_advance.ini")), kAdvance);
}

// The factory macros beside the skin are renamed by their line; their keys,
// delays and repeat settings stay, and a name that is missing or too long
// for a macro's record stops the skin.
TEST_F(Labels, FactoryMacrosGetTheLanguagesNames)
{
    auto path = [&] { return dir.PathOf("defMacro.dat"); };
    auto writeFactorySet = [&] {
        MacroTable macros;
        ASSERT_TRUE(macros.Add(u"左键连点"));
        ASSERT_TRUE(macros.InsertEvent(0, 0, MACRO_KEY_LBUTTON, MACRO_ACTION_PRESS));
        macros.SetRepeatCount(0, 10);
        ASSERT_TRUE(macros.Add(u"Ctrl+C"));  // no Chinese, but letters: needs its entry too
        ASSERT_TRUE(macros.Save(TestPorts(), path()));
    };
    writeFactorySet();
    const std::string factory = Read(path());
    std::string errors;
    ASSERT_TRUE(Apply(std::string(kComplete) + "[defMacro.dat:Macros]\n0=Rapid left click\n1=Copy\n", errors))
        << errors;
    MacroTable renamed;
    renamed.Load(TestPorts(), path());
    ASSERT_EQ(renamed.Count(), 2);
    EXPECT_EQ(renamed.NameUtf8(0), "Rapid left click");
    EXPECT_EQ(renamed.NameUtf8(1), "Copy");
    EXPECT_EQ(renamed.Record(0).byEventCount, 1);
    EXPECT_EQ(renamed.Record(0).aEvent[0].byKey, MACRO_KEY_LBUTTON);
    EXPECT_EQ(GetMacroRepeatCount(renamed.Record(0)), 10);

    const struct {
        const char* what;
        std::string entries;
        const char* message;
    } refused[] = {
        {"missing", "[defMacro.dat:Macros]\n0=Rapid left click\n", "[defMacro.dat:Macros] 1 (Ctrl+C) is missing"},
        {"too long", "[defMacro.dat:Macros]\n0=Rapid left button clicks\n1=Copy\n",
            "[defMacro.dat:Macros] 0: longer than 19 characters"},
        {"no such macro", "[defMacro.dat:Macros]\n0=A\n1=B\n2=C\n",
            "[defMacro.dat:Macros] 2 matches no text of the skin"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        SetUp();
        writeFactorySet();
        errors.clear();
        EXPECT_FALSE(Apply(std::string(kComplete) + c.entries, errors));
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        EXPECT_EQ(Read(path()), factory);
    }
}

}  // namespace
