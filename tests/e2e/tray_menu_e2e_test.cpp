// The tray menu of an XEmbed tray (Debian's trayer) under a private Xvfb, in
// each language: opened from the icon at the screen's top right corner it
// stays on the screen, and every text ends inside the menu, clear of its
// right edge (the Chinese menu was narrower than its texts, which it cut
// off). Screenshots of both are kept. Skips where Xvfb, xdotool, trayer or
// ImageMagick is missing.
#include "e2e_fixture.h"

#include <QColor>
#include <QImage>

namespace {

using namespace e2e;

constexpr int kHideEntry = 13;

class TrayMenuE2E : public ProgramTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(TrayMenuE2E, TheMenuFitsItsTextsAndStaysOnTheScreen)
{
    if (!Installed("trayer"))
        GTEST_SKIP() << "trayer is not installed (bash scripts/setup.sh installs it)";
    const std::string language = GetParam();
    extraArgs = {"--lang=" + language};
    windowTitle = "";  // found by its class in either language
    ASSERT_TRUE(StartTrayer()) << "trayer did not show its panel";
    StartProgram();
    ClickEntry(kHideEntry);  // the window in the tray, as it is on most days
    std::string icon;
    ASSERT_TRUE(WaitUntil([&] { return !(icon = ProgramTrayIcon()).empty(); })) << "no tray icon";

    const auto [x, y] = WindowCentre(icon);
    Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "3"});
    std::string menu;
    ASSERT_TRUE(WaitUntil([&] {
        for (const std::string& id : VisibleWindows("--class", "kvo-tarvo"))
            if (id != window && id != icon)
                menu = id;
        return !menu.empty();
    })) << "the tray menu did not open";
    std::this_thread::sleep_for(200ms);
    Tool({"import", "-window", "root", "-crop", "1024x400+0+0",
        (artefacts / ("tray_menu_" + language + ".png")).string()});

    const auto [left, top, width, height] = WindowGeometry(menu);
    EXPECT_GE(left, 0);
    EXPECT_GE(top, 0);
    EXPECT_LE(left + width, 1024) << "the menu leaves the screen";
    EXPECT_LE(top + height, 768) << "the menu leaves the screen";

    const fs::path shot = dir / "menu.png";
    Tool({"import", "-window", menu, shot.string()});
    QImage image(QString::fromStdString(shot.string()));
    ASSERT_FALSE(image.isNull()) << "no image of the menu";
    ASSERT_EQ(image.width(), width);
    // The text is light on the dark menu; none of it reaches the last
    // columns before the frame, where a cut-off text would end.
    int text = 0, atTheEdge = 0;
    for (int row = 0; row < image.height(); ++row)
        for (int column = 0; column < image.width() - 1; ++column)
            if (QColor(image.pixel(column, row)).lightness() > 160) {
                ++text;
                atTheEdge += column >= image.width() - 8 ? 1 : 0;
            }
    EXPECT_GT(text, 100) << "no text in the menu";
    EXPECT_EQ(atTheEdge, 0) << "a text runs into the menu's right edge";
    Tool({"xdotool", "key", "Escape"});
}

INSTANTIATE_TEST_SUITE_P(Languages, TrayMenuE2E, ::testing::Values("zh_CN", "en"),
    [](const ::testing::TestParamInfo<const char*>& language) { return std::string(language.param); });

}  // namespace
