// What the real program tells a user on standard error: with --verbose the
// mouse's discovery, without it nothing of the kind; and a mouse whose node
// refuses this user (the hidraw emulator refusing writes, as a node without
// the udev rule does) is named with the reason and the commands that install
// the rule, instead of a request to plug it in. Skips where Xvfb, xdotool or
// /dev/fuse is missing.
#include "e2e_fixture.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using namespace e2e;

class DiagnosticsE2E : public ProgramTest {
protected:
    // Runs the program with extra options until its start-up apply reached
    // the mouse, ends it with SIGTERM and returns what it wrote on standard
    // error.
    std::string RunAndEnd(const std::vector<std::string>& extra)
    {
        std::vector<std::string> args = ProgramArgs();
        args.insert(args.end(), extra.begin(), extra.end());
        const fs::path errors = dir / "stderr.txt";
        program = Spawn(args, env, {}, errors.string());
        EXPECT_GT(program, 0);
        EXPECT_TRUE(WaitUntil([&] { return MouseApplied(); }, 10s)) << "the start-up apply never reached the mouse";
        kill(program, SIGTERM);
        EXPECT_EQ(WaitForProgramEnd(), 0);
        std::ifstream in(errors);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(DiagnosticsE2E, VerboseLogsTheDiscoveryAndTheReportsOnStandardError)
{
    const std::string verbose = RunAndEnd({"--verbose"});
    EXPECT_NE(verbose.find("kvo.device: discovery over 3 interfaces: the mouse is open"), std::string::npos) << verbose;
    EXPECT_NE(verbose.find("kvo.apply: profile "), std::string::npos) << verbose;
    EXPECT_NE(verbose.find("kvo.report: sent 07 "), std::string::npos) << verbose;

    const std::string quiet = RunAndEnd({});
    // Standard error was caught: the virtual mouse's last state is there.
    EXPECT_NE(quiet.find("the virtual mouse at exit"), std::string::npos) << quiet;
    EXPECT_EQ(quiet.find("kvo."), std::string::npos) << quiet;
}

TEST_F(DiagnosticsE2E, AMouseWhoseNodeRefusesTheUserIsNamedWithTheCommandsThatFixIt)
{
    const std::string reason = UseEmulatedMouse({"--deny-write"});
    if (!reason.empty())
        GTEST_SKIP() << reason;
    // In the background nobody answers a message box: the warning goes to
    // standard error alone and the program waits.
    std::vector<std::string> args = ProgramArgs();
    args.push_back("--background");
    const fs::path errors = dir / "stderr.txt";
    program = Spawn(args, env, {}, errors.string());
    ASSERT_GT(program, 0);
    auto said = [&] {
        std::ifstream in(errors);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_TRUE(WaitUntil([&] { return said().find("udevadm trigger") != std::string::npos; }, 10s)) << said();
    const std::string text = said();
    EXPECT_NE(text.find(emulated->NodePath() + "：" + std::strerror(EACCES)), std::string::npos) << text;
    EXPECT_NE(text.find("sudo install -m644 "), std::string::npos) << text;
    EXPECT_EQ(text.find("请插入"), std::string::npos) << text;
    EXPECT_EQ(waitpid(program, nullptr, WNOHANG), 0) << "the program did not wait";
    kill(program, SIGTERM);
    EXPECT_EQ(WaitForProgramEnd(), 0);
}

}  // namespace
