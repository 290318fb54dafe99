// The real program through AT-SPI under a private Xvfb, as a screen reader
// sees it: a private session bus and accessibility bus, the program started
// with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, and tests/e2e/atspi_probe.py
// (pyatspi) listing the tree of each page and running actions. The lighting
// is changed and applied through the entries' default actions, then the
// virtual mouse is checked. Skips where D-Bus, at-spi2-core or pyatspi are
// missing.
#include "atspi_fixture.h"
#include "core/profile/ini_file.h"
#include "support/test_ports.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace e2e;

namespace {

using AccessibilityE2E = AtSpiTest;

TEST_F(AccessibilityE2E, EachPagesTreeAndApplyThroughItsDefaultAction)
{
    StartProgram();
    ASSERT_TRUE(TreeShows("page tab|按键设置|selected")) << Probe({"tree"});

    struct Page {
        const char* tab;
        std::vector<std::string> entries;
    } pages[] = {
        {"按键设置",
            {"frame|" + std::string(kWindowTitle), "page tab|宏设置|", "push button|应用|", "push button|保存|",
                "push button|右键|", "radio button|配置 1|checked", "panel|滚轮|", "radio button|关闭|checked",
                "panel|当前档位|", "radio button|档位 1|checked", "check box|档位 2 启用|checked",
                "slider|档位 1 DPI 数值|", "status bar|", "label|按键功能|"}},
        {"宏设置",
            {"page tab|宏设置|selected", "push button|录制|", "check box|循环播放|", "panel|指针速度|",
                "radio button|系统默认|checked", "list|宏列表|", "list|按键事件|", "push button|导入宏|"}},
        {"灯光设置",
            {"page tab|灯光设置|selected", "panel|灯光模式|", "radio button|慢速循环|checked", "radio button|常亮|",
                "push button|应用|", "label|灯光预览|"}},
    };
    for (const Page& page : pages) {
        if (std::string(page.tab) != "按键设置") {
            ASSERT_EQ(Probe({"do", "page tab", page.tab}), "done\n");
            ASSERT_TRUE(TreeShows(std::string("page tab|") + page.tab + "|selected")) << page.tab;
        }
        const std::vector<std::string> tree = Tree();
        for (const std::string& entry : page.entries)
            EXPECT_TRUE(Has(tree, entry)) << page.tab << ": " << entry << "\n" << Probe({"tree"});
        // The save entry does nothing off the main page and says so.
        if (std::string(page.tab) != "按键设置") {
            EXPECT_TRUE(Has(tree, "push button|保存|disabled")) << page.tab;
        }
    }
    // The edits carry the names of the labels beside them.
    ASSERT_EQ(Probe({"do", "page tab", "宏设置"}), "done\n");
    ASSERT_TRUE(TreeShows("page tab|宏设置|selected"));
    const std::vector<std::string> advanced = Tree();
    EXPECT_TRUE(Has(advanced, "text|宏名称|") || Has(advanced, "entry|宏名称|")) << Probe({"tree"});
    EXPECT_TRUE(Has(advanced, "text|重复次数|") || Has(advanced, "entry|重复次数|"));

    // On the colour page: the fast cycle, then apply, both by their actions.
    ASSERT_EQ(Probe({"do", "page tab", "灯光设置"}), "done\n");
    ASSERT_TRUE(TreeShows("radio button|快速循环|"));
    ASSERT_EQ(Probe({"do", "radio button", "快速循环"}), "done\n");
    ASSERT_TRUE(TreeShows("radio button|快速循环|checked"));
    ASSERT_EQ(Probe({"do", "push button", "应用"}), "done\n");
    ASSERT_TRUE(
        WaitUntil([&] { return ReadIniString(RealFileSystem(), config, "Config6", "LED_STATUS", "", 16) == "1"; }, 10s))
        << "apply wrote the profile";
    ASSERT_TRUE(WaitUntil([&] { return Mouse("state").find("\"lighting\":[1,") != std::string::npos; }, 10s))
        << Mouse("state");

    // The status line reads what the window shows after the apply.
    EXPECT_TRUE(TreeShows("status bar|配置完成，请点击鼠标第[6]键运行驱动|")) << Probe({"tree"});
}

}  // namespace
