// The first start of an installed program on a full disk, as a user meets
// it: the shipped config.ini and Macro.dat cannot be copied into the user's
// folder, and the message says so with the reason, read through AT-SPI as a
// screen reader would. The disk is a tiny tmpfs filled up (mounting needs
// root; elsewhere the test is skipped).
#include "atspi_fixture.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <fstream>

using namespace e2e;

namespace {

class FullDiskE2E : public AtSpiTest {
protected:
    void TearDown() override
    {
        AtSpiTest::TearDown();
        if (!mounted.empty())
            umount2(mounted.c_str(), MNT_DETACH);
    }
    std::string mounted;
};

TEST_F(FullDiskE2E, FirstStartNamesTheReasonTheFilesAreMissing)
{
    // An installed tree: the program in bin/, its data in share/kvo-tarvo/.
    const fs::path tree = dir / "tree";
    fs::create_directories(tree / "bin");
    fs::create_directories(tree / "share" / "kvo-tarvo");
    fs::rename(dir / "kvo-tarvo", tree / "bin" / "kvo-tarvo");
    for (const char* name : {"config.ini", "Macro.dat", "skins"})
        fs::rename(dir / name, tree / "share" / "kvo-tarvo" / name);

    const fs::path disk = dir / "disk";
    fs::create_directories(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=8k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    mounted = disk.string();
    {
        std::ofstream fill(disk / "fill", std::ios::binary);
        const std::string block(4096, 'x');
        for (int i = 0; i < 16 && fill; ++i)
            fill << block << std::flush;
    }
    env.push_back("XDG_CONFIG_HOME=" + disk.string());
    env.push_back("XDG_DATA_HOME=" + (dir / "data").string());

    program = Spawn({(tree / "bin" / "kvo-tarvo").string(), "--virtual-mouse=" + socketPath}, env);
    ASSERT_GT(program, 0);
    const std::string userConfig = (disk / "kvo-tarvo" / "config.ini").string();
    std::string shown;
    EXPECT_TRUE(WaitUntil(
        [&] {
            shown = Probe({"tree"});
            return shown.find(userConfig) != std::string::npos;
        },
        15s))
        << "no message names " << userConfig << ":\n"
        << shown;
    EXPECT_NE(shown.find("No space left on device"), std::string::npos) << "the reason is not named:\n" << shown;
    EXPECT_EQ(shown.find("找不到配置文件"), std::string::npos) << "a missing-file message instead:\n" << shown;
    kill(program, SIGTERM);
    EXPECT_EQ(WaitForProgramEnd(), 0);
}

}  // namespace
