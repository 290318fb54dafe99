// The driver session over the fakes and a virtual mouse: its start-up paths,
// the mouse going and coming back, the wake-up, the outcome of an apply from
// each of its callers, the goodbye and the events its views hear.
#include "adapters/sim/virtual_mouse.h"
#include "core/commands/remote_command.h"
#include "core/device/reports.h"
#include "core/engine/action_engine.h"
#include "core/profile/function_codes.h"
#include "core/profile/ini_file.h"
#include "core/profile/paths.h"
#include "core/program.h"
#include "core/session/driver_session.h"
#include "core/window/animation.h"
#include "support/fakes.h"
#include "support/temp_dir.h"
#include "support/test_ports.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Kind = SessionEvent::Kind;

// Checks a real DriverSession and Program end to end, with only the hardware, input, shell and
// window ports replaced. SetUp stores the profiles on disk, and MakeSession builds a program and
// session that read them back through LoadFiles. OpenMouse then reaches the virtual mouse through
// the forwarding transport. Results are read from two sides: what the mouse model accepted, and
// which events the session sent to m_events. Tests clear m_events, and where needed the model's
// log, just before the step they measure, since both keep growing otherwise.
class DriverSessionTest : public ::testing::Test {
protected:
    // The files have to be written before MakeSession, but the session reads them only when a test
    // calls LoadFiles, so a test may still swap the mouse or the file system first.
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.Create("kvo-session-")) << m_temp.Error();
        UseMouse(VirtualMouse::Options{});
        // Profiles 2 and 3 alike, 2 the one last applied: a button the driver serves (31)
        // and one with the colour pick.
        Program seed(TestPorts());
        // Index 0 is a placeholder, as buttons count from 1. After the two lines below, button 2
        // holds DEVICE_FUNC_HOST and button 6 the colour pick, which later tests look for by those
        // numbers.
        seed.profile.buttonFunctions = {0, 1, 2, 3, 5, 4, 6};
        seed.profile.buttonFunctions[2] = DEVICE_FUNC_HOST;
        seed.profile.buttonFunctions[6] = FUNC_COLOUR_PICK;
        const ProgramPaths paths = DeriveProgramPaths(m_temp.String());
        for (const int number : {2, 3})
            ASSERT_TRUE(SaveProfile(seed.profile, seed.ports, paths.configPath, number));
        ASSERT_TRUE(WriteIniString(RealFileSystem(), paths.configPath, "Init", "CurConfig", "2"));
        MakeSession();
    }

    // The order follows who points at whom: the session refers to the program, the program to the
    // transport, and the transport to the mouse. Each goes before what it uses, and the
    // transport's target is cleared before the mouse is destroyed.
    void TearDown() override
    {
        m_session.reset();
        m_program.reset();
        m_transport.target = nullptr;
        m_mouse.reset();
        m_temp.Remove();
    }

    // The new mouse has no change callback yet, so a MakeSession must follow before plugging or
    // unplugging it can reach a session.
    void UseMouse(const VirtualMouse::Options& options)
    {
        // The device is closed while the old mouse still exists. During SetUp there is no program
        // yet, hence the check.
        if (m_program)
            m_program->device.Close();
        m_mouse = std::make_unique<VirtualMouse>(options);
        m_transport.target = m_mouse.get();
    }

    // A fresh program and session on the ports, hearing every event; the
    // device node changes go to the session as the shell posts them.
    void MakeSession(FileSystem* files = nullptr)
    {
        // The old session refers to the old program, so it must be gone before the next line
        // replaces that program.
        m_session.reset();
        m_program = std::make_unique<Program>(
            TestPorts({.hid = &m_transport, .input = &m_input, .shell = &m_shell, .ui = &m_ui, .files = files}));
        m_program->paths = DeriveProgramPaths(m_temp.String());
        m_session = std::make_unique<DriverSession>(*m_program);
        // The recorder outlives the sessions: m_events is not cleared here, so events of an
        // earlier session stay until a test clears them.
        m_session->Subscribe([this](const SessionEvent& event) { m_events.push_back(event); });
        // The callback looks up m_session when it is called, so a mouse kept over several
        // MakeSession calls talks to the newest session.
        m_mouse->SetChangeCallback(
            [this](const std::string& path, bool arrived) { m_session->DeviceNodeChanged(path, arrived); });
    }

    // The kinds in the order they were sent, for tests where the sequence matters and not just the
    // number.
    std::vector<Kind> Kinds() const
    {
        std::vector<Kind> kinds;
        for (const SessionEvent& event : m_events)
            kinds.push_back(event.kind);
        return kinds;
    }
    int Count(Kind kind) const
    {
        int n = 0;
        for (const SessionEvent& event : m_events)
            n += event.kind == kind;
        return n;
    }
    // Searches from the newest event back. The pointer leads into m_events, so it is good only
    // until the next event arrives or the list is cleared; null when no such event was heard.
    const SessionEvent* Last(Kind kind) const
    {
        for (auto it = m_events.rbegin(); it != m_events.rend(); ++it)
            if (it->kind == kind)
                return &*it;
        return nullptr;
    }

    // Opened, and the start-up's profile sent.
    void StartUp()
    {
        m_session->LoadFiles();
        // ASSERT_EQ leaves with a bare return, which is why this helper returns void and hands no
        // result back.
        ASSERT_EQ(m_session->OpenMouse(false, "rule").outcome, MouseStartUp::Outcome::Present);
        m_session->FinishStartUp();
    }

    VirtualMouseModel& Model() { return m_mouse->Model(); }

    TempDir m_temp;
    // The program keeps a pointer to this one object while its target changes, which lets UseMouse
    // swap the mouse beneath it.
    ForwardingTransport m_transport;
    std::unique_ptr<VirtualMouse> m_mouse;
    RecordingInputSink m_input;
    FakeSystemShell m_shell;
    FakeUi m_ui;
    std::unique_ptr<Program> m_program;
    std::unique_ptr<DriverSession> m_session;
    std::vector<SessionEvent> m_events;
};

TEST_F(DriverSessionTest, TheStartUpOpensTheMouseOrAwaitsItOrSaysWhy)
{
    // Refused means the mouse is there but its feature node fails to open with EACCES. The outcome
    // equals that of a missing mouse, Missing or Awaited depending on waitForMouse; only the
    // denied path and message tell the two apart.
    struct Case {
        const char* what;
        bool unplugged;
        bool refused;
        bool waitForMouse;
        MouseStartUp::Outcome outcome;
        DriverPhase phase;
    } cases[] = {
        {"present", false, false, false, MouseStartUp::Outcome::Present, DriverPhase::Starting},
        {"present, in the background", false, false, true, MouseStartUp::Outcome::Present, DriverPhase::Starting},
        {"missing", true, false, false, MouseStartUp::Outcome::Missing, DriverPhase::Starting},
        {"missing, in the background", true, false, true, MouseStartUp::Outcome::Awaited, DriverPhase::AwaitingMouse},
        {"refused", false, true, false, MouseStartUp::Outcome::Missing, DriverPhase::Starting},
        {"refused, in the background", false, true, true, MouseStartUp::Outcome::Awaited, DriverPhase::AwaitingMouse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualMouse::Options options;
        options.failFeatureOpen = c.refused;
        options.failedOpenError = c.refused ? EACCES : 0;
        UseMouse(options);
        // Unplugged before MakeSession sets the callback on this new mouse, so no session hears of
        // it and OpenMouse has to find the absence itself.
        if (c.unplugged)
            Model().Unplug();
        MakeSession();
        m_events.clear();
        m_session->LoadFiles();
        EXPECT_EQ(m_program->profile.number, 2) << "the profile last applied is the one on screen";

        const MouseStartUp mouse = m_session->OpenMouse(c.waitForMouse, "/lib/udev/rules.d/60-kvo-tarvo.rules");
        EXPECT_EQ(mouse.outcome, c.outcome);
        EXPECT_EQ(m_session->Phase(), c.phase);
        // Both sides are booleans: a path must be given exactly when the open was refused, even in
        // the background row whose outcome is Awaited.
        EXPECT_EQ(mouse.deniedPath.empty(), !c.refused);
        EXPECT_EQ(mouse.refusedMessage.empty(), !c.refused);
        if (c.refused) {
            EXPECT_EQ(mouse.deniedError, EACCES);
            EXPECT_NE(mouse.refusedMessage.find(mouse.deniedPath), std::string::npos);
            EXPECT_NE(mouse.refusedMessage.find("60-kvo-tarvo.rules"), std::string::npos);
        }
        const bool present = c.outcome == MouseStartUp::Outcome::Present;
        // An awaited mouse counts as started but leaves nothing pending: its profile goes out on
        // arrival, so the FinishStartUp calls below must send nothing for it.
        EXPECT_EQ(m_session->StartUpPending(), present);
        EXPECT_EQ(m_session->MouseStarted(), c.outcome != MouseStartUp::Outcome::Missing);

        // The start-up's profile goes out once, at the first ask.
        const int before = Model().AcceptedCount();
        m_session->FinishStartUp();
        m_session->FinishStartUp();
        EXPECT_EQ(Count(Kind::ProfileApplied), present ? 1 : 0);
        if (present) {
            EXPECT_EQ(Model().DeviceFunction(2), DEVICE_FUNC_HOST);
            EXPECT_GT(Model().AcceptedCount(), before);
            EXPECT_EQ(m_session->Phase(), DriverPhase::Running);
            ASSERT_NE(Last(Kind::DriverStateChanged), nullptr);
            EXPECT_EQ(Last(Kind::DriverStateChanged)->phase, DriverPhase::Running);
        }
        // Holds for each row: either the first call used up the pending start-up, or there was
        // none.
        EXPECT_FALSE(m_session->StartUpPending());
    }
}

TEST_F(DriverSessionTest, TheStartUpAsksForTheRunClickOnlyWhereAViewShowsThePrompt)
{
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "prompt shown" : "hidden");
        MakeSession();
        m_session->SetPromptShown([shown] { return shown; });
        EXPECT_EQ(m_session->StartUpRunClick(), shown ? RunClick::Ask : RunClick::Keep);
    }
    // The last round's callback answers true and would give Ask; the new session starts without
    // one.
    MakeSession();
    EXPECT_EQ(m_session->StartUpRunClick(), RunClick::Keep) << "no view: nobody sees the prompt";
}

TEST_F(DriverSessionTest, AnAwaitedMouseGetsTheStartUpsProfileWhenItArrives)
{
    Model().Unplug();
    MakeSession();
    m_session->LoadFiles();
    ASSERT_EQ(m_session->OpenMouse(true, "rule").outcome, MouseStartUp::Outcome::Awaited);
    // Cleared after the wait began, so the counts below cover the arrival alone.
    m_events.clear();
    // Plugging in runs the whole chain before it returns: change callback, DeviceNodeChanged,
    // open, apply. No FinishStartUp is needed, and the checks can follow at once.
    ASSERT_TRUE(Model().Plug());
    EXPECT_EQ(Model().DeviceFunction(2), DEVICE_FUNC_HOST);
    EXPECT_EQ(m_session->Phase(), DriverPhase::Running);
    EXPECT_EQ(Count(Kind::ProfileApplied), 1);
    EXPECT_EQ(Count(Kind::MouseBack), 1);
    EXPECT_EQ(ReadIniString(RealFileSystem(), m_program->paths.configPath, "Init", "CurConfig"), "2");
}

TEST_F(DriverSessionTest, AMouseUnpluggedAndBackGetsTheProfileLastAppliedNotTheEditsSince)
{
    StartUp();
    // Changes only the profile in memory. If the resend took this one, button 2 of the mouse would
    // read 3 and not DEVICE_FUNC_HOST.
    m_program->profile.buttonFunctions[2] = 3;  // an edit nobody applied
    m_events.clear();

    ASSERT_TRUE(Model().Unplug());
    EXPECT_EQ(Count(Kind::MouseGone), 1);
    // Being unplugged does not undo the start; the session goes on waiting for the mouse to
    // return.
    EXPECT_TRUE(m_session->MouseStarted());

    m_events.clear();
    Model().ClearLog();
    ASSERT_TRUE(Model().Plug());
    EXPECT_EQ(Count(Kind::MouseBack), 1);
    EXPECT_EQ(Model().DeviceFunction(2), DEVICE_FUNC_HOST) << "the applied copy went out again";
    ASSERT_NE(Last(Kind::ProfileApplied), nullptr);
    // A real apply carries its profile's number here, 2 in this set-up, so views can tell the two
    // apart.
    EXPECT_EQ(Last(Kind::ProfileApplied)->apply.profile, 0) << "a resend, not an apply";
}

TEST_F(DriverSessionTest, AWakeUpAppliesTheProfileAgainUntilTheSessionEnded)
{
    StartUp();
    // The order is fixed: both rounds share one session, and End cannot be taken back.
    for (const bool ended : {false, true}) {
        SCOPED_TRACE(ended ? "ended" : "running");
        if (ended)
            m_session->End();
        // The clearing comes after End, so nothing that End itself sends or announces is counted
        // as the wake-up's work.
        m_events.clear();
        Model().ClearLog();
        m_session->ResumeAfterSleep();
        EXPECT_EQ(Count(Kind::ProfileApplied), ended ? 0 : 1);
        EXPECT_EQ(Model().AcceptedReports().empty(), ended);
    }
}

// Every caller of apply gets the same follow-up: the blink starts when the
// apply armed the run prompt, and the views hear the outcome once.
TEST_F(DriverSessionTest, EveryApplyStartsTheArmedBlinkOnceAndTellsTheViews)
{
    struct Case {
        const char* caller;
        std::function<void(DriverSession&)> apply;
    } cases[] = {
        {"the apply button", [](DriverSession& s) { s.Apply(RunClick::Ask); }},
        {"a script's profile",
            [](DriverSession& s) {
                RemoteRequest request;
                request.verb = RemoteVerb::Profile;
                request.profile = 2;
                CarryOutRequest(request, s.Parts(), {});
            }},
        {"the next-profile button", [](DriverSession& s) { RunNextProfile(s.Parts()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        // A fresh program for each caller, so a blink started in the previous row cannot make this
        // one pass. FinishStartUp is not called either, which leaves the caller's apply as the
        // only one counted.
        MakeSession();
        m_session->LoadFiles();
        ASSERT_EQ(m_session->OpenMouse(false, "rule").outcome, MouseStartUp::Outcome::Present);
        m_program->handover.driverRunning = false;  // waiting for the run click: every apply arms the prompt
        m_events.clear();
        c.apply(*m_session);
        ASSERT_EQ(Count(Kind::ProfileApplied), 1);
        // A reference into m_events, valid here because nothing below sends another event.
        const ApplyResult& outcome = Last(Kind::ProfileApplied)->apply;
        EXPECT_TRUE(outcome.startBlink);
        EXPECT_TRUE(outcome.blinkStarted);
        EXPECT_TRUE(m_program->animations.blink.started.load());
        EXPECT_FALSE(outcome.saveFailure);
        EXPECT_EQ(Count(Kind::SaveFailed), 0);
    }
}

TEST_F(DriverSessionTest, TheApplysOutcomeNamesTheColourPicksAndAFailedSave)
{
    CountingFileSystem files(DeriveProgramPaths(m_temp.String()).configPath);
    MakeSession(&files);
    m_session->LoadFiles();
    ASSERT_EQ(m_session->OpenMouse(false, "rule").outcome, MouseStartUp::Outcome::Present);
    const size_t messages = m_ui.Messages().size();
    // Set only after loading and opening, so the failure hits the save made by Apply.
    files.replaceError = ENOSPC;
    m_events.clear();
    const ApplyResult outcome = m_session->Apply(RunClick::Keep);
    EXPECT_EQ(outcome.profile, 2);
    // Button 6 from SetUp is the one colour pick in profile 2.
    EXPECT_EQ(outcome.colourPicksReplaced, 1);
    ASSERT_TRUE(outcome.saveFailure);
    EXPECT_EQ(outcome.saveFailure->error, ENOSPC);
    // The failed save does not hold back the apply: its event still comes, and comes first.
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::ProfileApplied, Kind::SaveFailed}));
    EXPECT_EQ(Last(Kind::SaveFailed)->path, m_program->paths.configPath);
    EXPECT_EQ(Last(Kind::SaveFailed)->error, ENOSPC);
    // The messages come once the reports are out: the colour pick's, then the save's.
    const std::vector<std::string> all = m_ui.Messages();
    ASSERT_EQ(all.size(), messages + 2);
    EXPECT_EQ(all[messages], "取色键无效,请设置为其他键");
    EXPECT_NE(all[messages + 1].find("config.ini"), std::string::npos);
}

TEST_F(DriverSessionTest, TheGoodbyeLetsGoOfKeysTellsTheMouseAndRunsOnce)
{
    StartUp();
    m_session->StartWorkers();
    m_events.clear();
    // The start-up may already have used the shell, so the check below looks only for what End
    // adds.
    const size_t actions = m_shell.Actions().size();
    m_session->End();
    // The second call must add no key-ups, no shell action and no event; the exact counts below
    // would show it.
    m_session->End();
    EXPECT_TRUE(Model().Goodbye());
    EXPECT_EQ(m_input.Calls().size(), 6u) << "six Alt key-ups";
    const std::vector<std::string> after = m_shell.Actions();
    ASSERT_EQ(after.size(), actions + 1);
    EXPECT_EQ(after.back(), "speed 10");
    EXPECT_TRUE(m_session->Ended());
    EXPECT_EQ(Kinds(), std::vector<Kind>{Kind::DriverStateChanged});
    EXPECT_EQ(m_events.back().phase, DriverPhase::Ended);
    // Nothing more after the end.
    m_session->FinishStartUp();
    m_session->StopWorkers();
    EXPECT_EQ(m_events.size(), 1u);
}

TEST_F(DriverSessionTest, AViewThatLeftHearsNothingMoreAndTheStatusTextIsToldWhenItChanges)
{
    // Two listeners are at work: this view and the fixture's recorder from MakeSession.
    std::vector<std::string> texts;
    const std::size_t view = m_session->Subscribe([&texts](const SessionEvent& event) {
        if (event.kind == Kind::StatusText)
            texts.push_back(event.text);
    });
    m_session->SetStatusText("held");
    // The same text again is no change and sends no event, while the empty text after it is one.
    // The recorder thus counts held, empty and again, which makes 3.
    m_session->SetStatusText("held");
    m_session->SetStatusText("");
    m_session->Unsubscribe(view);
    m_session->SetStatusText("again");
    EXPECT_EQ(texts, (std::vector<std::string>{"held", ""}));
    EXPECT_EQ(m_session->StatusText(), "again");
    EXPECT_EQ(Count(Kind::StatusText), 3) << "the other view still hears it";
}

}  // namespace
