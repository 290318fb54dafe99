#include "core/session/driver_session.h"

#include "core/commands/remote_command.h"
#include "core/device/device.h"
#include "core/device/reports.h"
#include "core/engine/system_actions.h"
#include "core/files.h"
#include "core/ports.h"
#include "core/profile/ini_file.h"
#include "core/profile/paths.h"
#include "core/profile/profile.h"
#include "core/program.h"
#include "core/window/animation.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace {
// The parts of program with session told after each apply.
ApplyParts PartsTelling(Program& program, ApplyFollowUp* session)
{
    ApplyParts parts = ApplyPartsOf(program);
    parts.followUp = session;
    return parts;
}

SessionEvent EventOf(SessionEvent::Kind kind)
{
    SessionEvent event;
    event.kind = kind;
    return event;
}

// The mouse needs a moment after it was opened (or came back) before it takes reports.
void LetTheMouseSettle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}
}  // namespace

DriverSession::DriverSession(Program& program)
    : m_program(program), m_listener(ListenerPartsOf(program)), m_action(PartsTelling(program, this))
{
    m_program.applyFollowUp = this;
}

DriverSession::~DriverSession()
{
    StopWorkers();
    if (m_program.applyFollowUp == this)
        m_program.applyFollowUp = nullptr;
}

ApplyParts DriverSession::Parts()
{
    return PartsTelling(m_program, this);
}

std::size_t DriverSession::Subscribe(Listener listener)
{
    const std::size_t id = m_nextListener++;
    m_listeners.push_back({id, std::move(listener)});
    return id;
}

void DriverSession::Unsubscribe(std::size_t id)
{
    std::erase_if(m_listeners, [id](const Subscription& s) { return s.id == id; });
}

void DriverSession::Emit(const SessionEvent& event)
{
    // A view may subscribe or leave while it hears the event.
    const std::vector<Subscription> listeners = m_listeners;
    for (const Subscription& s : listeners) {
        if (std::any_of(m_listeners.begin(), m_listeners.end(), [&s](const Subscription& l) { return l.id == s.id; }))
            s.listener(event);
    }
}

void DriverSession::EmitPhase()
{
    SessionEvent event = EventOf(SessionEvent::Kind::DriverStateChanged);
    event.phase = m_phase;
    Emit(event);
}

// ---------------------------------------------------------------- threads

void DriverSession::StartWorkers()
{
    if (m_workersStarted || Ended())
        return;
    // The workers start before the mouse is opened; until then the listener
    // waits for a discovery and the action thread for an event.
    m_listener.Start();
    m_action.Start();
    m_workersStarted = true;
    m_program.animations.StartBlink(m_program.handover);
}

void DriverSession::StopWorkers()
{
    if (Ui* ui = m_program.ports.ui)
        ui->ReleaseWaiters();
    if (Clock* clock = m_program.ports.clock)
        clock->Interrupt();
    if (m_workersStarted) {
        m_listener.Stop();
        m_action.Stop();
        m_workersStarted = false;
    }
    m_program.animations.Stop();
}

// ---------------------------------------------------------------- start-up

void DriverSession::LoadFiles()
{
    Program& p = m_program;
    RemoveStaleSaveFiles(*p.ports.files, p.paths.appDir);  // left by a save that a kill interrupted
    LoadStartProfile(p.profile, p.ports, p.paths);
    // A macro file the first start could not copy was named with the reason.
    Ports macroPorts = p.ports;
    if (std::count(p.uncopiedFiles.begin(), p.uncopiedFiles.end(), p.paths.macroFile))
        macroPorts.ui = nullptr;
    p.macros.Load(macroPorts, p.paths.macroFile);
}

MouseStartUp DriverSession::OpenMouse(bool waitForMouse, const std::string& udevRulePath)
{
    MouseStartUp startUp;
    if (m_program.device.Open()) {
        startUp.outcome = MouseStartUp::Outcome::Present;
        m_startApplyPending = true;
        return startUp;
    }
    // A mouse that is there but refuses this user is not to be plugged in:
    // the user hears which node, why, and how to let it open.
    const auto state = m_program.device.Snapshot();
    if (!state->deniedPath.empty()) {
        startUp.deniedPath = state->deniedPath;
        startUp.deniedError = state->deniedError;
        startUp.refusedMessage = MouseRefusedMessage(
            m_program.ports.texts, state->deniedPath, std::strerror(state->deniedError), udevRulePath);
    }
    if (!waitForMouse)
        return startUp;
    // Started at login before the mouse was plugged in: nobody is there to
    // answer a message box, so the driver waits (a refused mouse opens once
    // the rule is in and it is plugged in again).
    m_program.device.AwaitArrival();
    startUp.outcome = MouseStartUp::Outcome::Awaited;
    m_phase = DriverPhase::AwaitingMouse;
    EmitPhase();
    return startUp;
}

bool DriverSession::MouseStarted() const
{
    const MouseConnection& device = m_program.device;
    return device.IsPresent() || device.IsUnplugged() || device.IsAwaited();
}

void DriverSession::SetPromptShown(std::function<bool()> promptShown)
{
    m_promptShown = std::move(promptShown);
}

RunClick DriverSession::StartUpRunClick() const
{
    // A hidden window (a start at login) shows the prompt to nobody, and its
    // click would only swallow the first press.
    return m_promptShown && m_promptShown() ? RunClick::Ask : RunClick::Keep;
}

void DriverSession::SendStartUpProfile()
{
    LetTheMouseSettle();
    Apply(StartUpRunClick());
    m_phase = DriverPhase::Running;
    EmitPhase();
}

void DriverSession::FinishStartUp()
{
    if (!m_startApplyPending || Ended())
        return;
    m_startApplyPending = false;
    SendStartUpProfile();
}

// ---------------------------------------------------------------- the mouse connection

void DriverSession::DeviceNodeChanged(const std::string& path, bool arrived)
{
    FinishStartUp();
    switch (m_program.device.DeviceNodeChanged(path, arrived)) {
    case DeviceChange::None:
        break;
    case DeviceChange::Removed:
        MouseRemoved();
        break;
    case DeviceChange::Back:
        MouseArrived();
        break;
    case DeviceChange::Arrived:
        AwaitedMouseArrived();
        break;
    }
    // What can be done with the mouse may have changed (the tray's profiles).
    if (!Ended())
        EmitPhase();
}

void DriverSession::MouseRemoved()
{
    // Every unsaved edit stays; the listener waits for the next discovery,
    // and a macro being played lets go of what it holds.
    if (Ended())
        return;
    StopRunningMacro(m_program.handover, m_program.ports.clock);
    Emit(EventOf(SessionEvent::Kind::MouseGone));
}

void DriverSession::MouseArrived()
{
    // The mouse forgot its profile: it gets the one last applied, not the
    // edits made since; a driver that ran goes on running.
    if (Ended())
        return;
    LetTheMouseSettle();
    ResendAppliedProfile(Parts());
    Emit(EventOf(SessionEvent::Kind::MouseBack));
}

void DriverSession::AwaitedMouseArrived()
{
    // The mouse a background start waited for: it gets what the start-up
    // would have sent it, the profile on screen.
    if (Ended())
        return;
    SendStartUpProfile();
    Emit(EventOf(SessionEvent::Kind::MouseBack));
}

void DriverSession::ResumeAfterSleep()
{
    if (!Ended())
        Apply();
}

// ---------------------------------------------------------------- apply

ApplyResult DriverSession::Apply(RunClick runClick)
{
    return ApplyProfile(Parts(), runClick);
}

void DriverSession::ApplyProfileNumber(int number)
{
    if (Ended())
        return;
    FinishStartUp();
    RemoteRequest request;
    request.verb = RemoteVerb::Profile;
    request.profile = number;
    const RemoteOutcome outcome = CarryOutRequest(request, Parts(), {});
    if ((!outcome.answer.ok || !outcome.answer.text.empty()) && m_program.ports.ui)
        m_program.ports.ui->MessageBox(outcome.answer.text);
}

void DriverSession::AfterApply(const ApplyParts&, ApplyResult& result)
{
    if (result.startBlink) {
        m_program.animations.StartBlink(m_program.handover);
        result.blinkStarted = true;
    }
    SessionEvent applied = EventOf(SessionEvent::Kind::ProfileApplied);
    applied.apply = result;
    Emit(applied);
    if (result.saveFailure) {
        SessionEvent failed = EventOf(SessionEvent::Kind::SaveFailed);
        failed.path = result.saveFailure->path;
        failed.error = result.saveFailure->error;
        Emit(failed);
    }
}

void DriverSession::AfterDpiLevel(int)
{
    EmitPhase();
}

std::optional<int> DriverSession::AppliedProfileNumber() const
{
    const std::string current
        = ReadIniString(*m_program.ports.files, m_program.paths.configPath, "Init", "CurConfig", "", 5);
    return NumberIn(current);
}

void DriverSession::SetStatusText(const std::string& text)
{
    if (text == m_program.followNotice)
        return;
    m_program.followNotice = text;
    SessionEvent status = EventOf(SessionEvent::Kind::StatusText);
    status.text = text;
    Emit(status);
}

const std::string& DriverSession::StatusText() const
{
    return m_program.followNotice;
}

// ---------------------------------------------------------------- the end

void DriverSession::End()
{
    if (Ended())
        return;
    m_phase = DriverPhase::Ended;
    m_startApplyPending = false;
    // Alt may be held by a shortcut the driver was sending.
    SendShutdownKeyUps(m_program.ports.input);
    if (m_program.device.IsWriteHandleOpen())
        SendFeatureReport(m_program.device, CMD_HOST_EXIT, 0, 0);
    if (SystemShell* shell = m_program.ports.shell) {
        if (shell->GetPointerSpeed())
            shell->SetPointerSpeed(10);
    }
    StopWorkers();
    SaveQueuedDpiLevel(Parts());
    EmitPhase();
}
