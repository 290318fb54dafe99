// What the start-up says about files it cannot use, read through AT-SPI as
// a screen reader would: the first start of an installed program on a full
// disk (the shipped config.ini and Macro.dat cannot be copied into the
// user's folder) names the reason; skin images larger than the skin needs
// are refused before they are decoded, naming the file. The full disk is a
// tiny tmpfs filled up (mounting needs root; elsewhere that test is skipped).
#include "atspi_fixture.h"
#include "support/image_files.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

using namespace e2e;

namespace {

class StartUpMessagesE2E : public AtSpiTest {
protected:
    void TearDown() override
    {
        // Before the test's folder goes, so that the mount point goes with it.
        if (!mounted.empty())
            umount2(mounted.c_str(), MNT_DETACH);
        AtSpiTest::TearDown();
    }
    std::string mounted;
};

TEST_F(StartUpMessagesE2E, FirstStartOnAFullDiskNamesTheReasonTheFilesAreMissing)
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
    const std::string shown = WaitForMessageNaming(userConfig);
    EXPECT_NE(shown.find("No space left on device"), std::string::npos) << "the reason is not named:\n" << shown;
    EXPECT_EQ(shown.find("找不到配置文件"), std::string::npos) << "a missing-file message instead:\n" << shown;
    kill(program, SIGTERM);
    EXPECT_EQ(WaitForProgramEnd(), 0);
}

TEST_F(StartUpMessagesE2E, SkinImagesLargerThanTheSkinNeedsAreRefused)
{
    const QByteArray huge = JpegClaiming(12000, 12000);
    ASSERT_FALSE(huge.isEmpty());
    auto replace = [&](const char* name) {
        std::ofstream(dir / "skins" / name, std::ios::binary | std::ios::trunc)
            .write(huge.constData(), static_cast<std::streamsize>(huge.size()));
    };

    // A page image: the page shows without it, and standard error says why.
    replace("main_normal.jpg");
    const fs::path err = dir / "stderr.txt";
    program = Spawn(ProgramArgs(), env, {}, err.string());
    ASSERT_GT(program, 0);
    EXPECT_TRUE(WaitUntil([&] { return MainWindowVisible(); }, 15s)) << "the main window never showed";
    kill(program, SIGTERM);
    EXPECT_EQ(WaitForProgramEnd(), 0);
    std::ifstream in(err);
    const std::string error(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(error.find((dir / "skins" / "main_normal.jpg").string() + "\n12000×12000"), std::string::npos) << error;

    // The outline, which gives the window its size: the start-up stops with
    // a message naming it.
    replace("main_mask.jpg");
    program = Spawn(ProgramArgs(), env);
    ASSERT_GT(program, 0);
    const std::string mask = (dir / "skins" / "main_mask.jpg").string();
    const std::string shown = WaitForMessageNaming(mask);
    EXPECT_NE(shown.find("12000×12000"), std::string::npos) << shown;
    EXPECT_FALSE(MainWindowVisible());
    kill(program, SIGTERM);
    EXPECT_EQ(WaitForProgramEnd(), 1) << "a start-up without its outline is a failed one";
}

}  // namespace
