// scripts/run.sh as someone trying the program without a display: it starts
// the program inside an Xvfb of its own, finds the window in any language,
// saves a screenshot and keeps the program running until it is ended.
#include "command_fixture.h"

namespace {

using namespace e2e;

class RunScriptE2E : public CommandTest { };

TEST_F(RunScriptE2E, FindsTheWindowUnderAnEnglishLocale)
{
    const char* source = std::getenv("KVO_SOURCE_DIR");
    if (!source || !Installed("Xvfb") || !Installed("bash"))
        GTEST_SKIP() << "the source folder or Xvfb is missing";
    std::vector<std::string> scriptEnv = {"HOME=" + dir.string(), "XDG_RUNTIME_DIR=" + (dir / "run").string(),
        "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"), "LANG=en_US.UTF-8",
        "KVO_RUN_PROGRAM_DIR=" + dir.string(), "KVO_SCREENSHOT=" + (dir / "shot.png").string(),
        "TMPDIR=" + dir.string()};
    const fs::path out = dir / "run.out", err = dir / "run.err";
    const pid_t script
        = Spawn({"bash", std::string(source) + "/scripts/run.sh"}, scriptEnv, out.string(), err.string());
    ASSERT_GT(script, 0);
    helpers.push_back(script);
    EXPECT_TRUE(WaitUntil([&] { return Text(out).find("Screenshot of the window") != std::string::npos; }, 30s))
        << Text(out) << Text(err);
    EXPECT_EQ(Text(err).find("has not shown"), std::string::npos) << Text(err);
    EXPECT_TRUE(fs::exists(dir / "shot.png"));
    // Ended as Ctrl+C ends it: the program shuts down and the script exits with its code.
    ::kill(script, SIGTERM);
    EXPECT_EQ(WaitFor(script, 15s), 0) << Text(err);
    helpers.clear();
}

}  // namespace
