// The commands of scripts: their request and answer lines, the status JSON,
// and carrying them out against the virtual mouse and a real config.ini.
#include "device/device_fixture.h"

#include "core/commands/remote_command.h"
#include "core/profile/save_report.h"
#include "core/session/profile_follow.h"
#include "core/texts.h"

#include <sys/stat.h>

#include <fstream>

namespace {

TEST(RemoteLines, RequestsParseOrSayWhy)
{
    // pathOrError has two roles. In an accepted row it is the exact path expected, empty for verbs
    // without one. In a refused row it is a fragment the error must contain, and verb and profile
    // are fillers that are not compared.
    struct Case {
        const char* line;
        bool ok;
        RemoteVerb verb;
        int profile;
        const char* pathOrError;
    } cases[] = {
        {"show", true, RemoteVerb::Show, 0, ""},
        {"status\r\n", true, RemoteVerb::Status, 0, ""},
        {"reaction-times", true, RemoteVerb::ReactionTimes, 0, ""},
        {"profile 3", true, RemoteVerb::Profile, 3, ""},
        {"profile  5 ", true, RemoteVerb::Profile, 5, ""},
        {"export /tmp/a b.ini", true, RemoteVerb::Export, 0, "/tmp/a b.ini"},
        {"import /x", true, RemoteVerb::Import, 0, "/x"},
        {"profile 0", false, RemoteVerb::Show, 0, "1 to 5, not \"0\""},
        {"profile 6", false, RemoteVerb::Show, 0, "not \"6\""},
        {"profile 12", false, RemoteVerb::Show, 0, "not \"12\""},
        {"profile x", false, RemoteVerb::Show, 0, "not \"x\""},
        {"profile", false, RemoteVerb::Show, 0, "not \"\""},
        {"export rel.ini", false, RemoteVerb::Show, 0, "absolute"},
        {"import", false, RemoteVerb::Show, 0, "absolute"},
        {"status now", false, RemoteVerb::Show, 0, "takes no argument"},
        {"reaction-times 5", false, RemoteVerb::Show, 0, "takes no argument"},
        {"", false, RemoteVerb::Show, 0, "unknown command"},
        {"frob 1", false, RemoteVerb::Show, 0, "unknown command \"frob\""},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto request = ParseRequestLine(c.line, &error);
        // This must be an ASSERT: the accepted rows dereference the request below, which an empty
        // optional does not allow.
        ASSERT_EQ(request.has_value(), c.ok) << c.line << ": " << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.pathOrError), std::string::npos) << c.line << ": " << error;
            continue;
        }
        EXPECT_EQ(request->verb, c.verb) << c.line;
        EXPECT_EQ(request->profile, c.profile) << c.line;
        EXPECT_EQ(request->path, c.pathOrError) << c.line;
        // What a request becomes on the channel reads back as itself.
        const auto again = ParseRequestLine(RequestLine(*request), nullptr);
        ASSERT_TRUE(again) << c.line;
        EXPECT_EQ(again->verb, request->verb);
        EXPECT_EQ(again->profile, request->profile);
        EXPECT_EQ(again->path, request->path);
    }
    std::string error;
    // The length is given because a string_view made from a plain literal ends at the first NUL:
    // the second line would shrink to "import /a", a valid request. Both literals are 11 bytes
    // long, counting the line break or the NUL inside the path.
    EXPECT_FALSE(ParseRequestLine(std::string_view("export /a\nb", 11), &error));
    EXPECT_FALSE(ParseRequestLine(std::string_view("import /a\0b", 11), &error));
}

TEST(RemoteLines, AnswersStayOneLineAndReadBack)
{
    // Writing an answer can change its text: a failure without text becomes "error: failed", and a
    // line break inside the text becomes "; ", so that one answer stays one line.
    struct Case {
        RemoteAnswer answer;
        const char* line;
    } cases[] = {
        {{true, ""}, "ok"},
        {{true, "{\"a\":1}"}, "ok {\"a\":1}"},
        {{false, ""}, "error: failed"},
        {{false, "无法保存文件：/x\n没有写入权限"}, "error: 无法保存文件：/x; 没有写入权限"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnswerLine(c.answer), c.line);
        const RemoteAnswer back = ParseAnswerLine(std::string(c.line) + "\n");
        // Only the verdict is compared on the way back, since the text of the two failures does
        // not survive the writing unchanged.
        EXPECT_EQ(back.ok, c.answer.ok) << c.line;
    }
    // A line with neither the "ok" nor the "error: " form counts as a failure and keeps what was
    // received in its text. An empty line is a failure too.
    const RemoteAnswer garbage = ParseAnswerLine("hello");
    EXPECT_FALSE(garbage.ok);
    EXPECT_NE(garbage.text.find("hello"), std::string::npos);
    EXPECT_FALSE(ParseAnswerLine("").ok);
}

TEST(RemoteLines, StatusJsonEscapesNames)
{
    MouseStatus status;
    status.connected = true;
    status.profile = 2;
    status.dpiLevel = 1;
    status.dpiSteps = {1, 2, 4, 0};
    status.dpiEnabled = {true, false, true, true};
    status.lighting = 3;
    status.functions = {1, 2, 3, 5, 41, 6};
    status.buttons = {"左键", "右键", "中键", "侧键5", "my \"macro\"\\\t", "DPI循环"};
    EXPECT_EQ(StatusJson(status),
        "{\"connected\":true,\"profile\":2,\"dpiLevel\":1,\"dpiSteps\":[1,2,4,0],"
        "\"dpiEnabled\":[true,false,true,true],\"lighting\":3,"
        "\"buttons\":[\"左键\",\"右键\",\"中键\",\"侧键5\",\"my \\\"macro\\\"\\\\\\u0009\",\"DPI循环\"],"
        "\"functions\":[1,2,3,5,41,6],\"unsavedEdits\":false,\"switchHeld\":\"\"}");
}

// Gives each test a config file with two saved profiles that differ in lighting, first DPI step
// and sixth button, so a value found in the file or the mouse tells which profile it came from.
// The mouse is left unopened; tests that need it call m_device.Open() themselves.
class RemoteCommandTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // Profiles 1 and 2 on file, profile 1 current and applied earlier.
        for (int number : {1, 2}) {
            // Starts each pass from an empty profile, before the buttons are set, so that nothing
            // of profile 1 is carried into profile 2.
            profile = Profile{};
            // The sixth button is 6 in profile 1 and 17 in profile 2; later tests recognise
            // profile 2 by that 17.
            SetButtons({1, 2, 3, 5, 4, number == 2 ? 17 : 6});
            profile.dpiSteps = {static_cast<uint8_t>(number), 1, 2, 3};
            profile.dpiEnabled = {true, true, true, true};
            profile.lighting = static_cast<uint8_t>(number);
            profile.number = number;
            ASSERT_TRUE(SaveProfile(profile, m_ports, paths.configPath, number));
        }
        // After the loop, profile still holds the values of number 2, so those go into the applied
        // section: lighting 2, first DPI step 2, sixth button 17.
        ASSERT_TRUE(SaveProfile(profile, m_ports, paths.configPath, PROFILE_APPLIED));
        WriteIniString(RealFileSystem(), paths.configPath, "Init", "CurConfig", "2");
        // Runs after the file is complete. The tests count on profile 2 being the loaded one from
        // here on.
        LoadStartProfile(profile, m_ports, paths);
    }

    // Takes a request line through parsing and execution, as a script's command would go. The line
    // must be one the parser accepts, because the request is dereferenced.
    RemoteOutcome Run(const std::string& line)
    {
        std::string error;
        const auto request = ParseRequestLine(line, &error);
        EXPECT_TRUE(request) << error;
        // The naming function turns code 17 into "f17", and "held" is the text that status reports
        // as switchHeld, so both can be recognised in the answer.
        return CarryOutRequest(*request, parts, {[](int code) { return "f" + std::to_string(code); }, "held"});
    }

    // Returns the raw bytes, so that comparing before and after shows any changed content. A file
    // that cannot be opened gives an empty string.
    std::string FileBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(RemoteCommandTest, ProfileAppliesAsChoosingAndApplying)
{
    ASSERT_TRUE(m_device.Open());
    const RemoteOutcome outcome = Run("profile 1");
    EXPECT_TRUE(outcome.answer.ok) << outcome.answer.text;
    EXPECT_EQ(profile.number, 1);
    EXPECT_EQ(Ini("Init", "CurConfig"), "1");
    EXPECT_EQ(Model().Lighting(0), 1);
    EXPECT_EQ(Model().Step(0), 1);
    // SetUp left first DPI step 2 in the applied values, so the 1 here shows that applying
    // recorded profile 1 there as well.
    EXPECT_EQ(Ini("Config6", "DPI_SET1"), "1");
    EXPECT_TRUE(m_ui.Messages().empty());

    const RemoteOutcome status = Run("status");
    ASSERT_TRUE(status.answer.ok);
    EXPECT_NE(status.answer.text.find("\"connected\":true,\"profile\":1,\"dpiLevel\":0,\"dpiSteps\":[1,1,2,3]"),
        std::string::npos)
        << status.answer.text;
    EXPECT_NE(status.answer.text.find("\"buttons\":[\"f1\",\"f2\",\"f3\",\"f5\",\"f4\",\"f6\"]"), std::string::npos)
        << status.answer.text;
}

TEST_F(RemoteCommandTest, StatusBeforeAnyApplyReadsTheAppliedSection)
{
    // No mouse and nothing applied by this run: the file says what the mouse
    // was last given.
    const RemoteOutcome status = Run("status");
    ASSERT_TRUE(status.answer.ok);
    // Lighting 2 and last function 17 belong to profile 2; profile 1 would give 1 and 6.
    EXPECT_NE(status.answer.text.find("{\"connected\":false,\"profile\":2,"), std::string::npos) << status.answer.text;
    EXPECT_NE(status.answer.text.find("\"lighting\":2,"), std::string::npos) << status.answer.text;
    EXPECT_NE(status.answer.text.find("\"functions\":[1,2,3,5,4,17]"), std::string::npos) << status.answer.text;
}

TEST_F(RemoteCommandTest, ChangesAreRefusedWithoutMouseOrOverUnsavedEdits)
{
    const std::string before = FileBytes(paths.configPath);
    RemoteOutcome outcome = Run("profile 1");
    EXPECT_FALSE(outcome.answer.ok);
    EXPECT_NE(outcome.answer.text.find("no mouse"), std::string::npos) << outcome.answer.text;

    ASSERT_TRUE(m_device.Open());
    AssignButtonFunction(profile, 3, 2);  // an edit on screen, not saved
    ASSERT_TRUE(HasUnsavedEdits(profile, m_ports, paths.configPath));
    EXPECT_NE(Run("status").answer.text.find("\"unsavedEdits\":true,\"switchHeld\":\"held\"}"), std::string::npos);
    // Both commands would replace the values on screen, so both are refused while an edit is
    // unsaved.
    for (const char* line : {"profile 1", "import /nonexistent-but-checked-later"}) {
        outcome = Run(line);
        EXPECT_FALSE(outcome.answer.ok) << line;
    }
    outcome = Run("profile 1");
    EXPECT_NE(outcome.answer.text.find("profile 2 has unsaved edits"), std::string::npos) << outcome.answer.text;
    // A refusal must come before any effect: the file is byte for byte the same, the mouse has
    // accepted nothing and the edit is kept.
    EXPECT_EQ(FileBytes(paths.configPath), before);
    EXPECT_EQ(Model().AcceptedCount(), 0);
    EXPECT_EQ(ButtonFunction(profile, 3), 2);  // the edit stays on screen

    // Edits are judged against the config file, so saving the profile under its own number is
    // enough to end the unsaved state.
    SaveProfile(profile, m_ports, paths.configPath, profile.number);
    EXPECT_FALSE(HasUnsavedEdits(profile, m_ports, paths.configPath));
}

TEST_F(RemoteCommandTest, ExportAndImportGoThroughTheExchangeSection)
{
    ASSERT_TRUE(m_device.Open());
    const std::string exchange = m_dir + "/out.ini";
    RemoteOutcome outcome = Run("export " + exchange);
    ASSERT_TRUE(outcome.answer.ok) << outcome.answer.text;
    // Profile 2 is loaded, so its 17 lands in the exchange section, Config7. The exported file
    // carries no Config2, so it is not a copy of the whole config.
    EXPECT_EQ(ReadIniString(RealFileSystem(), exchange, "Config7", "K6"), "17");
    EXPECT_FALSE(IniFile::Load(RealFileSystem(), exchange).HasSection("Config2"));

    // Profile 1 takes the exported profile 2's values and the mouse gets them.
    outcome = Run("profile 1");
    ASSERT_TRUE(outcome.answer.ok) << outcome.answer.text;
    outcome = Run("import " + exchange);
    ASSERT_TRUE(outcome.answer.ok) << outcome.answer.text;
    // An import goes into the current profile whatever number was exported: profile 1 stays
    // current, its K6 turns from 6 to 17 and the mouse's lighting from 1 to 2.
    EXPECT_EQ(profile.number, 1);
    EXPECT_EQ(Ini("Config1", "K6"), "17");
    EXPECT_EQ(Model().Lighting(0), 2);

    struct Bad {
        std::string line;
        const char* says;
    } bad[] = {
        {"import " + m_dir + "/missing.ini", "cannot read"},
        {"import " + m_dir, "cannot read"},
        {"import " + paths.configPath + "x", "cannot read"},
        {"export " + m_dir + "/no/such/folder/x.ini", "无法保存文件"},
    };
    {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the import reads it. The third row is then pointed at it: a readable file without
        // the exchange section gets a different message from an unreadable one.
        std::ofstream(m_dir + "/plain.ini") << "[Other]\r\nK1=1\r\n";
        bad[2].line = "import " + m_dir + "/plain.ini";
        bad[2].says = "holds no exported profile";
    }
    // Taken only now, because the successful import above has rightly changed the file.
    const std::string before = FileBytes(paths.configPath);
    for (const Bad& b : bad) {
        outcome = Run(b.line);
        EXPECT_FALSE(outcome.answer.ok) << b.line;
        EXPECT_NE(outcome.answer.text.find(b.says), std::string::npos) << b.line << ": " << outcome.answer.text;
    }
    EXPECT_EQ(FileBytes(paths.configPath), before);
    EXPECT_TRUE(m_ui.Messages().empty()) << "the window showed what belongs to the caller";
}

TEST_F(RemoteCommandTest, AnImportReadsItsFileOnce)
{
    ASSERT_TRUE(m_device.Open());
    const std::string exchange = m_dir + "/in.ini";
    std::ofstream(exchange) << "[Config7]\r\nK6=17\r\nLED_STATUS=3\r\n";
    // Counts the reads of the exchange file. With a single read, the check for an exported profile
    // and the values taken come from the same contents, even if the file changes meanwhile.
    CountingFileSystem files(exchange);
    Ports ports = m_ports;
    ports.files = &files;
    const ApplyParts counted{ports, profile, paths, applied, handover, m_device, m_blink, m_macros};
    const RemoteOutcome outcome = CarryOutRequest(*ParseRequestLine("import " + exchange, nullptr), counted, {});
    EXPECT_TRUE(outcome.answer.ok) << outcome.answer.text;
    EXPECT_EQ(files.reads, 1);
    EXPECT_EQ(Ini("Config2", "K6"), "17");
    // This is the telling value: K6 of profile 2 was already 17 after SetUp.
    EXPECT_EQ(Ini("Config2", "LED_STATUS"), "3");
}

TEST_F(RemoteCommandTest, AFailedSaveReachesTheCallerWhileTheWindowShowsTheSameMessage)
{
    ASSERT_TRUE(m_device.Open());
    // Makes the command's save fail. This needs a user bound by file permissions; root can write
    // to a 0444 file regardless.
    ASSERT_EQ(::chmod(paths.configPath.c_str(), 0444), 0);
    // The window's box about its own failed save is open, and its event
    // loop carries a command out meanwhile.
    class OpenBoxUi : public FakeUi {
    public:
        void MessageBox(const std::string& text) override
        {
            // The message is recorded first, then the command runs inside this call, so the box
            // still counts as open. The check before the call matters because calling an empty
            // std::function throws.
            FakeUi::MessageBox(text);
            if (whileOpen)
                whileOpen();
        }
        std::function<void()> whileOpen;
    } window;
    // The command's ports speak a language of their own, the window's the source texts.
    class Tagged : public Texts {
    public:
        // The "T:" prefix shows whose texts a message was built with.
        std::string LookUp(const char*, const char* source) const override { return std::string("T:") + source; }
    } commandTexts;
    Ports commandPorts = m_ports;
    commandPorts.texts = &commandTexts;
    RemoteOutcome outcome;
    // Must be set before SaveFailed, which reaches MessageBox and from there this function.
    window.whileOpen = [&] {
        outcome = CarryOutRequest(*ParseRequestLine("profile 1", nullptr), WithPorts(parts, commandPorts), {});
    };
    window.SaveFailed({paths.configPath, EACCES});
    EXPECT_FALSE(outcome.answer.ok) << outcome.answer.text;
    EXPECT_NE(outcome.answer.text.find("T:无法保存文件：" + paths.configPath), std::string::npos)
        << outcome.answer.text;
    // One message in all: the command's failure added none to the window, though it concerns the
    // same file and error.
    EXPECT_EQ(window.Messages(), std::vector<std::string>{SaveFailureText(nullptr, {paths.configPath, EACCES})});
    ASSERT_EQ(::chmod(paths.configPath.c_str(), 0644), 0);
}

TEST_F(RemoteCommandTest, TheProgramInFrontSwitchesTheProfileUnlessHeld)
{
    ProgramRules rules;
    rules.enabled = true;
    rules.rules = {{"game", 1}, {"editor", 2}};
    const ActiveProgram game{"game", "Game", "/usr/bin/game", "game", ""};
    // The first two fields are empty, so the "editor" rule has to match through the path or the
    // process name.
    const ActiveProgram editor{"", "", "/usr/bin/editor", "editor", ""};
    const ActiveProgram other{"xterm", "XTerm", "/usr/bin/xterm", "xterm", ""};

    // Without a mouse nothing is switched, and the current profile in the file stays 2.
    EXPECT_EQ(FollowActiveProgram(rules, game, parts).result, FollowResult::NoMouse);
    EXPECT_EQ(Ini("Init", "CurConfig"), "2");
    ASSERT_TRUE(m_device.Open());

    // The steps build on each other: each starts with the profile the previous one left. Changing
    // their order changes the expected results.
    struct Step {
        const ActiveProgram& program;
        FollowResult result;
        const char* curConfig;
    } steps[] = {
        {game, FollowResult::Switched, "1"},
        {game, FollowResult::Unchanged, "1"},
        {other, FollowResult::Unchanged, "1"},  // no rule, none for the others
        {editor, FollowResult::Switched, "2"},
    };
    for (const Step& s : steps) {
        const FollowOutcome outcome = FollowActiveProgram(rules, s.program, parts);
        EXPECT_EQ(outcome.result, s.result) << s.program.comm;
        EXPECT_EQ(Ini("Init", "CurConfig"), s.curConfig) << s.program.comm;
        EXPECT_EQ(profile.number, std::stoi(s.curConfig));
        // Neither a switch nor an unchanged profile gives a notice; only a switch held back does,
        // as below.
        EXPECT_EQ(FollowNotice(nullptr, outcome), "");
    }
    EXPECT_EQ(Model().Lighting(0), 2);

    // Held back: a macro playing, then an edit nobody saved.
    handover.macroPlaying = true;
    // Profile 2 is current and the game's rule asks for 1, so this would switch if no macro were
    // playing.
    FollowOutcome held = FollowActiveProgram(rules, game, parts);
    EXPECT_EQ(held.result, FollowResult::HeldMacro);
    EXPECT_EQ(FollowNotice(nullptr, held), "宏正在播放，未切换到配置 1");
    // Cleared so that the next refusal can come from the unsaved edit alone.
    handover.macroPlaying = false;
    AssignButtonFunction(profile, 3, 2);
    held = FollowActiveProgram(rules, game, parts);
    EXPECT_EQ(held.result, FollowResult::HeldUnsaved);
    EXPECT_EQ(FollowNotice(nullptr, held), "有未保存的修改，未切换到配置 1");
    // Holding back leaves everything as it was: the file still names profile 2, the edit is kept
    // and the mouse has profile 2's lighting.
    EXPECT_EQ(Ini("Init", "CurConfig"), "2");
    EXPECT_EQ(ButtonFunction(profile, 3), 2);
    EXPECT_EQ(Model().Lighting(0), 2);
}

}  // namespace
