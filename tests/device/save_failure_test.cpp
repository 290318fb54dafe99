// A save that cannot write its file tells the user once, naming the file and
// the reason, and leaves the file as it was.
#include "device_fixture.h"
#include "support/test_ports.h"

#include "core/files.h"
#include "core/profile/save_report.h"

#include <sys/stat.h>

#include <functional>

namespace {

// Opens the mouse and fills the files while they can still be written; the test takes the write
// permission away afterwards.
class SaveFailureTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_TRUE(m_device.Open());
        // Files whose content every save below would change.
        ASSERT_TRUE(ReplaceFileAtomically(RealFileSystem(), paths.configPath, "[Init]\r\nCurConfig=9\r\n"));
        ASSERT_TRUE(ReplaceFileAtomically(RealFileSystem(), paths.macroFile, "[Macros]\r\nmacroNum=5\r\n"));
        ASSERT_TRUE(
            ReplaceFileAtomically(RealFileSystem(), paths.skinDir + "/defMacro.dat", "[Macros]\r\nmacroNum=0\r\n"));
        profile.number = 1;
        SetButtons({1, 2, 3, 5, 4, 6});
    }

    // The message expected for a file without write permission: the path, then on a second line
    // the reason in Chinese with the system's own wording in brackets.
    static std::string Denied(const std::string& path)
    {
        return "无法保存文件：" + path + "\n没有写入权限 (Permission denied)";
    }
};

TEST_F(SaveFailureTest, EachSaveOfAReadOnlyFileIsReportedOnce)
{
    struct Case {
        const char* name;
        std::function<void()> save;
        bool macroFileReadOnly;
        std::vector<std::string> messages;
    };
    const std::string config = paths.configPath;
    const std::string macros = paths.macroFile;
    const std::string exchange = m_dir + "/exchange.ini";
    const Case cases[] = {
        {"save control", [&] { EXPECT_FALSE(SaveProfile(profile, m_ports, paths.configPath, profile.number)); }, false,
            {Denied(config)}},
        {"DPI level of a mouse button", [&] { EXPECT_FALSE(SaveDpiLevel(profile, m_ports, paths.configPath, 1)); },
            false, {Denied(config)}},
        // Three writes of config.ini, one message.
        {"apply", [&] { ApplyProfile(parts); }, false, {Denied(config)}},
        {"macro save step", [&] { EXPECT_FALSE(m_macros.Save(m_ports, paths.macroFile)); }, true, {Denied(macros)}},
        // Six writes of config.ini, one of Macro.dat: one message per file.
        {"reset", [&] { ResetToDefaults(parts); }, true, {Denied(config), Denied(macros)}},
        {"export",
            [&] { EXPECT_EQ(ExportProfileTo(profile, m_ports, exchange), "") << "a failed export is no success"; },
            false, {Denied(exchange)}},
    };
    ASSERT_TRUE(ReplaceFileAtomically(RealFileSystem(), exchange, "[Config7]\r\nK1=0\r\n"));
    ASSERT_EQ(::chmod(exchange.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(config.c_str(), 0444), 0);
    const auto configBefore = ReadWholeFile(RealFileSystem(), config);
    const auto macrosBefore = ReadWholeFile(RealFileSystem(), macros);
    const auto exchangeBefore = ReadWholeFile(RealFileSystem(), exchange);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::chmod(macros.c_str(), c.macroFileReadOnly ? 0444 : 0644), 0);
        const size_t before = m_ui.Messages().size();
        c.save();
        const std::vector<std::string> all = m_ui.Messages();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), c.messages);
        EXPECT_EQ(ReadWholeFile(RealFileSystem(), config), configBefore);
        EXPECT_EQ(ReadWholeFile(RealFileSystem(), exchange), exchangeBefore);
        if (c.macroFileReadOnly) {
            EXPECT_EQ(ReadWholeFile(RealFileSystem(), macros), macrosBefore);
        }
    }
}

TEST_F(SaveFailureTest, ReasonsInWords)
{
    struct Case {
        int error;
        const char* text;
    } cases[] = {
        {ENOSPC, "无法保存文件：/p/config.ini\n磁盘已满 (No space left on device)"},
        {EROFS, "无法保存文件：/p/config.ini\n文件系统只读 (Read-only file system)"},
        {ENOENT, "无法保存文件：/p/config.ini\n文件夹不存在 (No such file or directory)"},
        {EXDEV, "无法保存文件：/p/config.ini\nInvalid cross-device link"},
        {kNotARegularFile, "无法保存文件：/p/config.ini\n不是普通文件"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaveFailureText(nullptr, {"/p/config.ini", c.error}), c.text);
}

}  // namespace
