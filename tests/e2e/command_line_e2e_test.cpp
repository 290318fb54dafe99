// The command line of the real program, started without any display: help
// and version answer and exit 0, a mistyped option is named on standard error
// and ends the program with exit code 2 before it looks for a display.
#include "e2e_fixture.h"

#include <fstream>
#include <iterator>

namespace {

using namespace e2e;

struct Outcome {
    int exitCode;
    std::string output;  // standard output and standard error together
};

Outcome RunWithoutDisplay(const std::vector<std::string>& options, const fs::path& scratch)
{
    std::vector<std::string> args = {(fs::path(std::getenv("KVO_PROGRAM_DIR")) / "kvo-tarvo").string()};
    args.insert(args.end(), options.begin(), options.end());
    const fs::path out = scratch / "out.txt";
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // No DISPLAY, no WAYLAND_DISPLAY, no platform plugin choice.
    std::string path = "PATH=/usr/bin:/bin";
    char* envp[] = {path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int err = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0)
        return {-2, {}};
    const int code = WaitFor(pid, 10s);
    std::ifstream in(out);
    return {code, std::string(std::istreambuf_iterator<char>(in), {})};
}

TEST(CommandLineE2E, AnswersWithoutADisplay)
{
    TempDir scratch("kvo-cmdline-");
    ASSERT_TRUE(scratch.Exists()) << scratch.Error();
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"--help"}, 0, "--virtual-mouse=SOCKET"},
        {{"-h"}, 0, "Usage: kvo-tarvo"},
        {{"--version"}, 0, "kvo-tarvo 1.0"},
        {{"--frobnicate"}, 2, "frobnicate"},
        {{"--device-dir"}, 2, "device-dir"},
        {{"--virtual-mouse="}, 2, "needs a socket path"},
        {{"stray"}, 2, "unexpected argument: stray"},
    };
    for (const Case& c : cases) {
        const Outcome run = RunWithoutDisplay(c.args, scratch.Path());
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.front() << ": " << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.args.front() << ": " << run.output;
        if (c.exitCode == 2) {
            EXPECT_NE(run.output.find("Try 'kvo-tarvo --help'"), std::string::npos) << run.output;
        }
    }
}

}  // namespace
