// The atomic replace of config.ini and Macro.dat: links, read-only files,
// the mode of the result and the clean-up of temporary files left by a kill.
#include "core/files.h"
#include "core/profile/ini_file.h"
#include "core/profile/paths.h"
#include "support/test_ports.h"
#include "test_files.h"

#include <cerrno>
#include <cstring>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class FileReplaceTest : public TempFolderTest {
protected:
    std::set<std::string> Names(const std::string& dir) const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        return names;
    }
    static mode_t ModeOf(const std::string& path)
    {
        struct stat st { };
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    }
};

TEST_F(FileReplaceTest, WriteFollowsLinksAndKeepsThem)
{
    // config.ini -> dots/link.ini -> real/config.ini, relative at each step.
    std::filesystem::create_directory(PathOf("dots"));
    std::filesystem::create_directory(PathOf("real"));
    WriteBytes(PathOf("real/config.ini"), "[Init]\r\nCurConfig=1\r\n");
    std::filesystem::create_symlink("../real/config.ini", PathOf("dots/link.ini"));
    std::filesystem::create_symlink("dots/link.ini", PathOf("config.ini"));

    int error = -1;
    EXPECT_TRUE(WriteIniString(RealFileSystem(), PathOf("config.ini"), "Init", "CurConfig", "3", &error));
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(PathOf("config.ini")));
    EXPECT_TRUE(std::filesystem::is_symlink(PathOf("dots/link.ini")));
    EXPECT_EQ(ReadBytes(PathOf("real/config.ini")), "[Init]\r\nCurConfig=3\r\n");
    // The temporary file was made beside the target and is gone.
    EXPECT_EQ(Names(PathOf("real")), std::set<std::string>{"config.ini"});
    EXPECT_EQ(Names(m_dir), (std::set<std::string>{"config.ini", "dots", "real"}));

    // A link to a file not yet made creates it where the link points.
    std::filesystem::create_symlink("real/Macro.dat", PathOf("Macro.dat"));
    EXPECT_TRUE(WriteIniString(RealFileSystem(), PathOf("Macro.dat"), "Macros", "macroNum", "0"));
    EXPECT_TRUE(std::filesystem::is_symlink(PathOf("Macro.dat")));
    EXPECT_EQ(ReadBytes(PathOf("real/Macro.dat")), "[Macros]\r\nmacroNum=0\r\n");

    // A loop of links fails with a reason and creates nothing.
    std::filesystem::create_symlink("loop.ini", PathOf("loop.ini"));
    EXPECT_FALSE(ReplaceFileAtomically(RealFileSystem(), PathOf("loop.ini"), "x", &error));
    EXPECT_EQ(error, ELOOP);
}

TEST_F(FileReplaceTest, ReadOnlyFileIsNotReplaced)
{
    const std::string path = PathOf("config.ini");
    const std::string old = "[Config1]\r\nK1=1\r\n";
    WriteBytes(path, old);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    int error = 0;
    EXPECT_FALSE(WriteIniString(RealFileSystem(), path, "Config1", "K1", "2", &error));
    EXPECT_EQ(error, EACCES);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(ModeOf(path), 0444u);
    EXPECT_EQ(Names(m_dir), std::set<std::string>{"config.ini"});

    // Through a link the target's permission counts.
    std::filesystem::create_symlink("config.ini", PathOf("link.ini"));
    EXPECT_FALSE(ReplaceFileAtomically(RealFileSystem(), PathOf("link.ini"), "x", &error));
    EXPECT_EQ(error, EACCES);
    EXPECT_EQ(ReadBytes(path), old);

    // A file that cannot be read is never written either, and says why.
    std::filesystem::create_directory(PathOf("folder.ini"));
    EXPECT_FALSE(WriteIniString(RealFileSystem(), PathOf("folder.ini"), "S", "k", "1", &error));
    EXPECT_EQ(error, EISDIR);
}

TEST_F(FileReplaceTest, WhatIsNoRegularFileIsRefusedWithoutWaitingOnIt)
{
    // A FIFO nobody writes would hold a blocking open() for good.
    ASSERT_EQ(::mkfifo(PathOf("pipe.ini").c_str(), 0600), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = PathOf("socket.ini");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    std::filesystem::create_directory(PathOf("folder.ini"));
    struct Case {
        std::string path;
        int error;
        std::filesystem::file_type stays;
    } cases[] = {
        {PathOf("pipe.ini"), kNotARegularFile, std::filesystem::file_type::fifo},
        {socketPath, kNotARegularFile, std::filesystem::file_type::socket},
        {"/dev/null", kNotARegularFile, std::filesystem::file_type::character},
        {PathOf("folder.ini"), EISDIR, std::filesystem::file_type::directory},
    };
    for (const Case& c : cases) {
        int error = 0;
        EXPECT_FALSE(ReadWholeFile(RealFileSystem(), c.path, 1024, &error)) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
        if (c.path == "/dev/null")
            continue;  // not ours to replace, were it allowed
        error = 0;
        EXPECT_FALSE(ReplaceFileAtomically(RealFileSystem(), c.path, "[Config7]\r\n", &error)) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
        EXPECT_EQ(std::filesystem::symlink_status(c.path).type(), c.stays) << c.path;
        // An INI write through it fails with the reason in words.
        EXPECT_FALSE(WriteIniString(RealFileSystem(), c.path, "Config7", "K1", "1", &error)) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
    }
    ::close(listener);
    EXPECT_EQ(FileErrorText(kNotARegularFile), "not a regular file");
}

TEST_F(FileReplaceTest, ModeOfTheResult)
{
    const mode_t saved = ::umask(027);
    const std::string fresh = PathOf("fresh.ini");
    const bool written = ReplaceFileAtomically(RealFileSystem(), fresh, "a");
    ::umask(saved);
    ASSERT_TRUE(written);
    EXPECT_EQ(ModeOf(fresh), 0640u);

    const std::string kept = PathOf("kept.ini");
    WriteBytes(kept, "a");
    ASSERT_EQ(::chmod(kept.c_str(), 0604), 0);
    ASSERT_TRUE(ReplaceFileAtomically(RealFileSystem(), kept, "b"));
    EXPECT_EQ(ModeOf(kept), 0604u);
    EXPECT_EQ(ReadBytes(kept), "b");
}

TEST_F(FileReplaceTest, StaleTemporaryFilesAreRemovedAndNothingElse)
{
    const char* stale[] = {"config.ini.kvo-tmp-Ab3xZ9", "Macro.dat.kvo-tmp-000000", "config.ini.kvo-tmp-zzzzzz"};
    // Names a user may give a copy, and near misses of the temporary names.
    const char* kept[] = {"config.ini", "Macro.dat", "config.ini.bak", "Macro.dat.backup", "config.ini.Ab3xZ9",
        "config.ini.kvo-tmp-Ab3xZ", "config.ini.kvo-tmp-Ab3xZ99", "config.ini.kvo-tmp-Ab-xZ9",
        "Config.ini.kvo-tmp-Ab3xZ9", "macro.dat.kvo-tmp-Ab3xZ9", "xconfig.ini.kvo-tmp-Ab3xZ9", "my.ini.kvo-tmp-Ab3xZ9",
        "config.ini.kvo-tmp-Ab3xZ9.old"};
    for (const char* name : stale)
        WriteBytes(PathOf(name), "t");
    for (const char* name : kept)
        WriteBytes(PathOf(name), "k");
    // A folder and a link of a temporary name are not files the program made.
    std::filesystem::create_directory(PathOf("Macro.dat.kvo-tmp-Dir123"));
    std::filesystem::create_symlink("config.ini", PathOf("config.ini.kvo-tmp-Link12"));

    RemoveStaleSaveFiles(RealFileSystem(), m_dir);

    std::set<std::string> expected(std::begin(kept), std::end(kept));
    expected.insert("Macro.dat.kvo-tmp-Dir123");
    expected.insert("config.ini.kvo-tmp-Link12");
    EXPECT_EQ(Names(m_dir), expected);
}

}  // namespace
