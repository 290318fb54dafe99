// The driver session: what the program is while it drives the mouse, with or
// without a window. It owns the listener and action threads and the run
// prompt's blink, opens the mouse at start-up and follows it when it goes,
// comes back or wakes up, carries out every apply and says goodbye to the
// mouse at the end. Its views (the window, the tray, the script channel, the
// per-program follower) ask it for these and hear what happened as
// SessionEvents; none of them reaches into another.
//
// Threads: every member function runs on the window thread (the thread that
// made the session), the listener and action threads only run what the
// session started, and the events are delivered on the window thread.
#pragma once

#include "core/device/apply.h"
#include "core/device/listener.h"
#include "core/engine/action_engine.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct Program;

// Where the driver is.
enum class DriverPhase {
    Starting,       // the start-up's profile is still to be sent
    AwaitingMouse,  // started without the mouse: its first arrival gets the profile
    Running,        // the mouse has the start-up's profile (or an awaited one arrived)
    Ended,          // goodbye said, threads stopped
};

// What happened, for the views to carry out.
struct SessionEvent {
    enum class Kind {
        ProfileApplied,      // apply: what an apply or resend did
        DriverStateChanged,  // phase: where the driver is now (also after a device node changed)
        MouseGone,           // unplugged; the listener waits for the next discovery
        MouseBack,           // plugged in again (or an awaited mouse arrived)
        SaveFailed,          // path, error: a file the session wrote was not replaced
        StatusText,          // text: the status line's note (empty: none)
    };
    Kind kind = Kind::StatusText;
    ApplyResult apply;
    DriverPhase phase = DriverPhase::Starting;
    std::string path;
    int error = 0;
    std::string text;
};

// How the start-up found the mouse.
struct MouseStartUp {
    enum class Outcome {
        Present,  // opened: the start-up's profile follows (FinishStartUp)
        Awaited,  // not there (or refused): its arrival is awaited
        Missing,  // not there (or refused) and not to be awaited
    };
    Outcome outcome = Outcome::Missing;
    // A mouse that is there but refuses this user: its node and errno, and
    // the message that says how to let it open (empty when none refused).
    std::string deniedPath;
    int deniedError = 0;
    std::string refusedMessage;
};

class DriverSession final : public ApplyFollowUp {
public:
    using Listener = std::function<void(const SessionEvent&)>;

    // program is the state the session drives; it must outlive the session.
    explicit DriverSession(Program& program);
    ~DriverSession() override;
    DriverSession(const DriverSession&) = delete;
    DriverSession& operator=(const DriverSession&) = delete;

    Program& State() { return m_program; }
    // The parts an apply works on, with this session told after it.
    ApplyParts Parts();

    // A view hears every event from now on, in the order of subscription;
    // the number given back ends it (Unsubscribe). Window thread.
    std::size_t Subscribe(Listener listener);
    void Unsubscribe(std::size_t id);

    // ---- threads
    // Starts the listener and the action thread (they wait for the mouse and
    // for events) and the run prompt's blink. Once.
    void StartWorkers();
    // Releases waiters of the Ui port, interrupts the clock's sleeps, stops
    // and joins the workers and the animations. Safe to call again.
    void StopWorkers();

    // ---- start-up: one path for the window program and the command line
    // The user's files: save files a killed save left removed, the start
    // profile loaded, the macros loaded (a macro file the first start could
    // not copy, and so already named, without its messages).
    void LoadFiles();
    // Opens the mouse. Without it: with waitForMouse its arrival is awaited
    // (the driver starts then), else the outcome is Missing. udevRulePath
    // names the rule the refused-mouse message tells the user to install.
    MouseStartUp OpenMouse(bool waitForMouse, const std::string& udevRulePath);
    // The profile the start-up sends the mouse: at the latest before the
    // first input, command or device change is handled. Later calls (and
    // calls after a start-up without the mouse) do nothing.
    void FinishStartUp();
    bool StartUpPending() const { return m_startApplyPending; }
    DriverPhase Phase() const { return m_phase; }
    // A mouse was present, unplugged since or awaited: the start-up got that far.
    bool MouseStarted() const;

    // The run prompt tells the user at the window that the driver is ready:
    // the start-up's apply asks for the run click only while a view shows
    // it (promptShown answers; none: nobody sees it).
    void SetPromptShown(std::function<bool()> promptShown);
    RunClick StartUpRunClick() const;

    // ---- the mouse connection (window thread)
    // A device node came or went: the connection follows it; a mouse back
    // gets the profile last applied, an awaited one the start-up's.
    void DeviceNodeChanged(const std::string& path, bool arrived);
    // The machine woke up: the mouse lost its profile and gets it again.
    void ResumeAfterSleep();

    // ---- apply
    // The profile on screen to the mouse and config.ini; the blink starts
    // when the apply armed it and the views hear the outcome.
    ApplyResult Apply(RunClick runClick = RunClick::Keep);
    void AfterApply(const ApplyParts& parts, ApplyResult& result) override;
    // A profile chosen by its number (the tray menu's items): loaded and
    // applied as the script command's switch does, after the start-up's
    // profile; a refusal (no mouse, a file that cannot be read) and what the
    // switch has to say go to the Ui port. Edits on screen are the caller's
    // to settle first.
    void ApplyProfileNumber(int number);
    // A DPI button's level: the views hear that the driver's state changed.
    void AfterDpiLevel(int level) override;
    // The profile last applied, as config.ini names it ("CurConfig"); none
    // when the file names none.
    std::optional<int> AppliedProfileNumber() const;

    // The status line's note (why the program in front did not get its
    // profile); the views hear it when it changed.
    void SetStatusText(const std::string& text);
    const std::string& StatusText() const;

    // ---- the end
    // Goodbye to the mouse: keys a shortcut may hold let go, CMD_HOST_EXIT,
    // pointer speed 10; the workers stopped and joined; a DPI level the
    // window thread never took saved. Once; later calls do nothing.
    void End();
    bool Ended() const { return m_phase == DriverPhase::Ended; }

private:
    void Emit(const SessionEvent& event);
    void EmitPhase();
    void SendStartUpProfile();
    void MouseRemoved();
    void MouseArrived();
    void AwaitedMouseArrived();

    Program& m_program;
    ListenerThread m_listener;
    ActionThread m_action;
    bool m_workersStarted = false;
    bool m_startApplyPending = false;
    DriverPhase m_phase = DriverPhase::Starting;
    std::function<bool()> m_promptShown;
    struct Subscription {
        std::size_t id;
        Listener listener;
    };
    std::vector<Subscription> m_listeners;
    std::size_t m_nextListener = 1;
};
