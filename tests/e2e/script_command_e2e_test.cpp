// The commands for scripts (--profile, --status, --export, --import) of the
// real program: carried out by a running copy, whose mouse then holds what
// they set, and without one, where the command opens the mouse itself and
// ends without a window. Errors give one line and their exit code.
#include "command_fixture.h"
#include "core/files.h"
#include "support/reaction_record.h"
#include "support/test_ports.h"

#include <sys/stat.h>

#include <algorithm>

namespace {

using namespace e2e;

class ScriptCommandTest : public CommandTest {
protected:
    // The lines of standard error that are not the virtual mouse's report at exit.
    static std::vector<std::string> ErrorLines(const std::string& err)
    {
        std::vector<std::string> lines;
        std::stringstream in(err);
        std::string line;
        while (std::getline(in, line))
            if (line.find("the virtual mouse at exit") == std::string::npos)
                lines.push_back(line);
        return lines;
    }
};

TEST_F(ScriptCommandTest, TheRunningCopyCarriesThemOut)
{
    StartProgram();
    ASSERT_NE(Mouse("state").find("\"level\":0,"), std::string::npos) << "profile 1 starts at level 0";

    Run run = Command({"--profile", "3"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Profile 3 of the shipped file: level 2 of 4, lighting 1, a macro on button 6.
    EXPECT_NE(Mouse("state").find("\"level\":1,"), std::string::npos) << Mouse("state");
    EXPECT_EQ(Ini(config, "Init", "CurConfig"), "3");
    EXPECT_TRUE(MainWindowVisible()) << "the command must not end the running copy";

    run = Command({"--status"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out.rfind("{\"connected\":true,\"profile\":3,\"dpiLevel\":1,", 0), 0u) << run.out;
    // Scripts read English names, whatever the window (Chinese here) speaks.
    EXPECT_NE(run.out.find("\"buttons\":[\"Left button\",\"Right button\",\"Middle button\","), std::string::npos)
        << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << "one JSON line";

    const std::string exchange = (dir / "profile 3.ini").string();
    run = Command({"--export", exchange});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Ini(exchange, "Config7", "K6"), Ini(config, "Config3", "K6"));

    // Profile 1 takes the exported profile 3 and the mouse gets it.
    ASSERT_EQ(Command({"--profile=1"}).code, 0);
    EXPECT_NE(Mouse("state").find("\"level\":0,"), std::string::npos) << Mouse("state");
    run = Command({"--import=" + exchange});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Ini(config, "Config1", "K6"), Ini(exchange, "Config7", "K6"));
    EXPECT_NE(Mouse("state").find("\"level\":1,"), std::string::npos) << Mouse("state");
    EXPECT_EQ(Ini(config, "Init", "CurConfig"), "1");

    // Errors: one line, their exit code, and the mouse and files as they were.
    const std::string stateBefore = Mouse("state");
    const std::string configBefore = Text(config);
    struct Bad {
        std::vector<std::string> options;
        int code;
        const char* says;
    } bad[] = {
        {{"--profile", "7"}, 2, "1 to 5, not \"7\""},
        {{"--profile", "two"}, 2, "not \"two\""},
        {{"--import", (dir / "missing.ini").string()}, 1, "cannot read"},
        {{"--import", config + "-not-there"}, 1, "cannot read"},
        {{"--export", (dir / "no-folder" / "x.ini").string()}, 1, "Cannot save the file"},
    };
    for (const Bad& b : bad) {
        run = Command(b.options);
        EXPECT_EQ(run.code, b.code) << b.options.front() << ": " << run.err;
        EXPECT_NE(run.err.find(b.says), std::string::npos) << b.options.front() << ": " << run.err;
    }
    run = Command({"--import", (dir / "missing.ini").string()});
    EXPECT_EQ(ErrorLines(run.err).size(), 1u) << run.err;

    ASSERT_EQ(Mouse("unplug"), "ok");
    run = Command({"--profile", "2"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("no mouse"), std::string::npos) << run.err;
    run = Command({"--status"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out.rfind("{\"connected\":false,\"profile\":1,", 0), 0u) << run.out;
    ASSERT_EQ(Mouse("plug"), "ok");
    ASSERT_TRUE(WaitUntil([&] { return Command({"--status"}).out.find("\"connected\":true") != std::string::npos; }));

    // An edit on screen nobody saved (DPI level 3 chosen) is not thrown away.
    EXPECT_NE(Command({"--status"}).out.find("\"unsavedEdits\":false,"), std::string::npos);
    ClickEntry(44);
    ASSERT_TRUE(
        WaitUntil([&] { return Command({"--status"}).out.find("\"unsavedEdits\":true,") != std::string::npos; }, 10s));
    run = Command({"--profile", "2"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("profile 1 has unsaved edits"), std::string::npos) << run.err;
    EXPECT_EQ(Ini(config, "Init", "CurConfig"), "1");
    EXPECT_EQ(Text(config), configBefore);
    const std::string stateAfter = Mouse("state");
    // The replug resent the applied profile; what it holds is the same.
    EXPECT_EQ(
        stateAfter.substr(0, stateAfter.find("\"goodbye\"")), stateBefore.substr(0, stateBefore.find("\"goodbye\"")));
}

TEST_F(ScriptCommandTest, WithoutARunningCopyTheCommandWorksAlone)
{
    // No display at all: the command needs none.
    std::vector<std::string> noDisplay;
    for (const std::string& e : env)
        if (e.rfind("DISPLAY=", 0) != 0)
            noDisplay.push_back(e);
    const std::string noMouseDir = (dir / "no-mouse").string();
    fs::create_directories(noMouseDir);

    // A command that worked says nothing; the virtual mouse's report at exit
    // belongs to the program's own run only.
    Run run = Command({"--virtual-mouse", "--profile", "3"}, &noDisplay);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Ini(config, "Init", "CurConfig"), "3");
    EXPECT_EQ(Ini(config, "Config6", "DPI_LEVEL"), "1") << "what the apply wrote into the mouse";
    EXPECT_TRUE(VisibleWindows("--name", kWindowTitle).empty());

    // The status in English names under either locale, as the running copy gives it.
    std::vector<std::string> english = noDisplay;
    std::erase_if(english, [](const std::string& e) { return e.rfind("LANG", 0) == 0; });
    english.push_back("LANG=en_US.UTF-8");
    for (const std::vector<std::string>* environment : {&noDisplay, &english}) {
        run = Command({"--virtual-mouse", "--status"}, environment);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out.rfind("{\"connected\":true,\"profile\":3,\"dpiLevel\":1,", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("\"buttons\":[\"Left button\",\"Right button\",\"Middle button\","), std::string::npos)
            << run.out;
    }

    const std::string exchange = (dir / "p3.ini").string();
    ASSERT_EQ(Command({"--export", exchange}, &noDisplay).code, 0);
    ASSERT_EQ(Command({"--virtual-mouse", "--profile", "1"}, &noDisplay).code, 0);
    run = Command({"--virtual-mouse", "--import", exchange}, &noDisplay);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Ini(config, "Config1", "K6"), Ini(config, "Config3", "K6"));
    EXPECT_EQ(Ini(config, "Config6", "DPI_LEVEL"), "1") << "the imported profile 3 was applied";

    const std::string configBefore = Text(config);
    struct Bad {
        std::vector<std::string> options;
        int code;
        const char* says;
    } bad[] = {
        {{"--device-dir=" + noMouseDir, "--profile", "2"}, 1, "no mouse"},
        {{"--virtual-mouse", "--virtual-mouse-unplugged", "--import", exchange}, 1, "no mouse"},
        {{"--device-dir=" + noMouseDir, "--import", (dir / "missing.ini").string()}, 1, "cannot read"},
        {{"--profile", "0"}, 2, "1 to 5"},
        {{"--status", "--profile", "1"}, 2, "one at a time"},
    };
    for (const Bad& b : bad) {
        run = Command(b.options, &noDisplay);
        EXPECT_EQ(run.code, b.code) << b.options.back() << ": " << run.err;
        EXPECT_NE(run.err.find(b.says), std::string::npos) << b.options.back() << ": " << run.err;
        EXPECT_FALSE(ErrorLines(run.err).empty());
        EXPECT_LE(ErrorLines(run.err).size(), 2u) << run.err;  // the line, and the hint after a bad option
    }
    EXPECT_EQ(Text(config), configBefore);
    run = Command({"--device-dir=" + noMouseDir, "--profile", "2"}, &noDisplay);
    EXPECT_EQ(ErrorLines(run.err).size(), 1u) << run.err;
    run = Command({"--device-dir=" + noMouseDir, "--status"}, &noDisplay);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out.rfind("{\"connected\":false,\"profile\":1,", 0), 0u) << run.out;

    // A mouse that outlives the command: the emulated hidraw node.
    const std::string skip = UseEmulatedMouse();
    if (!skip.empty()) {
        std::printf("the emulated mouse is not available (%s); its part is skipped\n", skip.c_str());
        return;
    }
    run = Command({"--device-dir=" + emulated->DeviceDir(), "--profile", "3"}, &noDisplay);
    EXPECT_EQ(run.code, 0) << run.err;
    const std::string state = emulated->Command("state");
    EXPECT_NE(state.find("\"level\":1,"), std::string::npos) << state;
    EXPECT_NE(state.find("\"goodbye\":false"), std::string::npos) << state;
}

// Alone, the command starts up as the program does: what saves a kill
// interrupted left goes, the user's own files stay.
TEST_F(ScriptCommandTest, AloneTheCommandStartsUpAsTheProgramDoes)
{
    const char* stale[] = {"config.ini.kvo-tmp-Ab12Cd", "Macro.dat.kvo-tmp-x1Y2z3"};
    const char* own[] = {"config.ini.bak", "config.ini.kvo-tmp-Ab12C"};
    for (const char* name : stale)
        ASSERT_TRUE(ReplaceFileAtomically(RealFileSystem(), (dir / name).string(), "[Init]\r\n"));
    for (const char* name : own)
        ASSERT_TRUE(ReplaceFileAtomically(RealFileSystem(), (dir / name).string(), "mine"));
    const Run run = Command({"--virtual-mouse", "--status"});
    ASSERT_EQ(run.code, 0) << run.err;
    for (const char* name : stale)
        EXPECT_FALSE(fs::exists(dir / name)) << name << " was left";
    for (const char* name : own)
        EXPECT_TRUE(fs::exists(dir / name)) << name << " was removed";
}

TEST_F(ScriptCommandTest, AFifoOrAFolderAsTheFileIsRefusedAndTheWindowGoesOn)
{
    StartProgram();
    const std::string fifo = (dir / "pipe.ini").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = (dir / "folder.ini").string();
    fs::create_directory(folder);
    struct Case {
        std::vector<std::string> options;
        const char* says;
    } cases[] = {
        {{"--import", fifo}, "not a regular file"},
        {{"--export", fifo}, "Not a regular file"},
        {{"--import", folder}, "Is a directory"},
    };
    const std::string configBefore = Text(config);
    for (const Case& c : cases) {
        const Run run = Command(c.options, nullptr, 20s);
        EXPECT_EQ(run.code, 1) << c.options.front() << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.options.front() << ": " << run.err;
        // The window thread was not held: the next command is answered.
        const Run status = Command({"--status"}, nullptr, 20s);
        EXPECT_EQ(status.out.rfind("{\"connected\":true,", 0), 0u) << status.out << status.err;
    }
    EXPECT_EQ(fs::symlink_status(fifo).type(), fs::file_type::fifo);
    EXPECT_EQ(Text(config), configBefore);
}

TEST_F(ScriptCommandTest, AFailedSaveReachesTheCommandWhileTheWindowShowsTheSameMessage)
{
    // The start-up apply cannot write config.ini: its message box stays open.
    ASSERT_EQ(::chmod(config.c_str(), 0444), 0);
    const std::string before = Text(config);
    StartProgram();
    ASSERT_TRUE(WaitUntil([&] { return !VisibleWindows("--name", "^岚枢$").empty(); }, 10s))
        << "no message about the failed start-up save";

    const Run run = Command({"--profile", "2"}, nullptr, 20s);
    EXPECT_EQ(run.code, 1) << run.err;
    // Commands speak English, whatever the window shows.
    EXPECT_NE(run.err.find("Cannot save the file: " + config), std::string::npos) << run.err;
    EXPECT_EQ(Text(config), before);
}

}  // namespace

namespace {

long long MonotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TEST_F(ScriptCommandTest, TheRunningCopyTellsHowQuicklyItAnsweredEachPress)
{
    // Button 2 sends copy (Ctrl+C) to the X server.
    ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Config1", "K2", "31"));
    ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Init", "CurConfig", "1"));
    StartProgram();
    Run run = Command({"--reaction-times"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "{\"presses\":0,\"p50Us\":0.0,\"p99Us\":0.0,\"maxUs\":0.0,\"samples\":[]}\n");

    // The run click starts the driver and sends nothing.
    ASSERT_EQ(Mouse("press 2"), "ok");
    ASSERT_EQ(Mouse("release 2"), "ok");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(reaction_record::Samples(Command({"--reaction-times"}).out).size(), 0u);

    std::vector<std::pair<long long, long long>> pressed;  // the test's clock around each press
    for (size_t n = 1; n <= 3; ++n) {
        const long long before = MonotonicNs();
        ASSERT_EQ(Mouse("press 2"), "ok");
        ASSERT_EQ(Mouse("release 2"), "ok");
        ASSERT_TRUE(
            WaitUntil([&] { return reaction_record::Samples(Command({"--reaction-times"}).out).size() == n; }, 10s))
            << "press " << n << ": " << Command({"--reaction-times"}).out;
        pressed.emplace_back(before, MonotonicNs());
        std::this_thread::sleep_for(100ms);  // the shortcut's keys come and go
    }
    run = Command({"--reaction-times"});
    EXPECT_EQ(run.out.rfind("{\"presses\":3,", 0), 0u) << run.out;
    const auto samples = reaction_record::Samples(run.out);
    ASSERT_EQ(samples.size(), 3u) << run.out;
    for (size_t i = 0; i < 3; ++i) {
        // The read of each press falls between the test's send of it and the
        // sample's coming, on the one monotonic clock of the machine.
        EXPECT_GE(samples[i].first, pressed[i].first) << i;
        EXPECT_LE(samples[i].first, pressed[i].second) << i;
        EXPECT_GT(samples[i].second, 0) << i;
        EXPECT_LT(samples[i].second, 1'000'000'000) << i;
    }
}

}  // namespace
