// The shell's small parts: options, the single-instance guard, the font.
#include "shell/app/options.h"
#include "shell/app/single_instance.h"
#include "shell/painting/skin_painter.h"
#include "support/qt_app.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(AppOptions, CommandLines)
{
    struct Case {
        std::vector<std::string> args;
        bool virtualMouse;
        std::string socket;
        std::string deviceDir;
        bool help;
        bool version;
        bool error;
    } cases[] = {
        {{}, false, "", "/dev", false, false, false},
        {{"--virtual-mouse"}, true, "", "/dev", false, false, false},
        {{"--virtual-mouse=/tmp/s"}, true, "/tmp/s", "/dev", false, false, false},
        {{"--virtual-mouse="}, false, "", "/dev", false, false, true},
        {{"--device-dir=/tmp/emu"}, false, "", "/tmp/emu", false, false, false},
        {{"--device-dir", "/tmp/emu"}, false, "", "/tmp/emu", false, false, false},
        {{"--device-dir"}, false, "", "/dev", false, false, true},
        {{"--device-dir="}, false, "", "/dev", false, false, true},
        {{"--help"}, false, "", "/dev", true, false, false},
        {{"-h"}, false, "", "/dev", true, false, false},
        {{"--version"}, false, "", "/dev", false, true, false},
        {{"--frobnicate"}, false, "", "/dev", false, false, true},
        {{"--virtual-mouse-socket=/tmp/s"}, false, "", "/dev", false, false, true},
        {{"stray"}, false, "", "/dev", false, false, true},
    };
    for (const Case& c : cases) {
        const AppOptions o = ParseAppOptions(c.args);
        const std::string what = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(!o.error.empty(), c.error) << what << ": " << o.error;
        if (c.error)
            continue;
        EXPECT_EQ(o.virtualMouse, c.virtualMouse) << what;
        EXPECT_EQ(o.controlSocket, c.socket) << what;
        EXPECT_EQ(o.deviceDir, c.deviceDir) << what;
        EXPECT_EQ(o.help, c.help) << what;
        EXPECT_EQ(o.version, c.version) << what;
    }
    EXPECT_NE(AppHelpText("kvo-tarvo").find("--virtual-mouse=SOCKET"), std::string::npos);

    // The start at login, and a virtual mouse that starts unplugged (only
    // with the virtual mouse).
    EXPECT_TRUE(ParseAppOptions({"--background"}).background);
    EXPECT_FALSE(ParseAppOptions({}).background);
    const AppOptions unplugged = ParseAppOptions({"--virtual-mouse=/tmp/s", "--virtual-mouse-unplugged"});
    EXPECT_TRUE(unplugged.error.empty()) << unplugged.error;
    EXPECT_TRUE(unplugged.virtualMouseUnplugged);
    EXPECT_NE(ParseAppOptions({"--virtual-mouse-unplugged"}).error.find("needs --virtual-mouse"), std::string::npos);
    EXPECT_NE(AppHelpText("kvo-tarvo").find("--background"), std::string::npos);
}

TEST(SingleInstanceGuard, SecondStartAsksTheFirstToShow)
{
    EnsureQtApp();
    QTemporaryDir dir;
    const QString path = dir.filePath("guard");
    SingleInstance first(path);
    ASSERT_TRUE(first.Claim());
    QSignalSpy shown(&first, &SingleInstance::showRequested);

    SingleInstance second(path);
    EXPECT_FALSE(second.Claim());
    EXPECT_TRUE(shown.wait(2000));
}

TEST(SingleInstanceGuard, StaleSocketFileDoesNotBlock)
{
    EnsureQtApp();
    QTemporaryDir dir;
    const QString path = dir.filePath("guard");
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    SingleInstance guard(path);
    EXPECT_TRUE(guard.Claim());
}

TEST(SkinFontLookup, ChineseRendersAtTenPoints)
{
    EnsureQtApp();
    const QFont font = SkinFont();
    EXPECT_EQ(font.pointSize(), 10);
    const QFontMetrics metrics(font);
    EXPECT_TRUE(metrics.inFont(QChar(0x9A71))) << "no CJK font resolves for the skin's texts";
}

}  // namespace
