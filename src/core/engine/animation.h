// The two small animations of the main window: the blinking run prompt of the
// main page and the LED preview swatch of the colour page. Each runs while
// its page shows, changes flags and asks for a repaint; painting draws what
// the flags say. An animation runs on a thread of its own, or on the phase
// scheduler the shell installs (its window thread's timers), where a phase
// wakes one thread instead of two.
#pragma once

#include "core/device/run_prompt.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class AppliedProfileStore;
class Clock;
struct DriverHandover;
class Ui;

// The window's three pages.
constexpr int kPageMain = 0;
constexpr int kPageAdvanced = 1;  // the macros
constexpr int kPageColour = 2;

// Phase lengths in milliseconds.
constexpr int kBlinkPhaseMs = 500;
constexpr int kBlinkPhasesPerCheck = 6;
constexpr int kLedTickStatus1Ms = 800;
constexpr int kLedTickMs = 1200;
constexpr int kLedLevelHoldMs = 2000;

// Runs animation phases on a thread of the scheduler's choosing: Start calls
// phase at once (or soon) and again after each delay in milliseconds it
// returns, until it returns a negative delay, and then calls done. Start is
// safe from any thread. Stop, called on the thread the phases run on, ends
// every run without calling done and refuses later starts.
class PhaseScheduler {
public:
    virtual ~PhaseScheduler() = default;
    virtual void Start(std::function<int()> phase, std::function<void()> done) = 0;
    virtual void Stop() = 0;
};

// The page shown, the animation flags and the two animation threads. The
// flags are atomics: the window thread, the animation threads, apply and the
// listener all touch them.
class Animations {
public:
    // ui gets the repaints, clock paces the phases (without one the threads
    // end at once).
    Animations(Ui* ui, Clock* clock) : m_ui(ui), m_clock(clock) { }
    Animations(const Animations&) = delete;
    Animations& operator=(const Animations&) = delete;
    // Joins the threads; interrupt the clock first if one may be sleeping.
    ~Animations();

    // The page shown. Written by the window's thread, read by the animation
    // threads to know when to stop.
    std::atomic<int> page{kPageMain};
    // The run prompt's blink phase and whether its thread was started.
    RunPromptBlink blink;
    // Set by the starter before a thread starts, cleared by the thread as its
    // last action.
    std::atomic<bool> blinkThreadRunning{false};
    std::atomic<bool> ledThreadRunning{false};
    // The preview swatch is drawn dark or lit in the colour of
    // ledPreviewLevel (0 to 3); written by the LED thread, read by painting.
    std::atomic<bool> ledPreviewDark{false};
    std::atomic<int> ledPreviewLevel{0};

    // The thread bodies, run on the calling thread (tests call them directly).
    // They sleep through the Clock port and end early when its sleep is
    // interrupted (shutdown). Each clears its running flag as its last action.
    // The blink runs while the driver waits for the run click; the preview
    // shows the applied lighting and level.
    void RunBlink(const DriverHandover& handover);
    void RunLedPreview(const AppliedProfileStore& applied);

    // From now on the animations run on scheduler (null: threads again).
    // Set it before the first start; StopThreads stops it, and it must
    // outlive that call.
    void SetScheduler(PhaseScheduler* scheduler);

    // Start rule: a thread starts only when its running flag is clear; the
    // flag is set before the thread starts. With a scheduler, "thread" means
    // the animation's run there and its flag clears when the run ends. Safe from any thread. Nothing
    // starts once StopThreads has run. What a thread reads must outlive this
    // object (Program declares it before the animations).
    void StartBlinkThread(const DriverHandover& handover);
    void StartLedPreviewThread(const AppliedProfileStore& applied);

    // Shutdown: refuses new starts and joins the running threads. Interrupt
    // the clock first so that their sleeps end.
    void StopThreads();

private:
    // One phase of each animation: what it changes now, and the milliseconds
    // until its next phase (negative: the animation has ended).
    struct BlinkRun {
        int phase = 0;
    };
    struct LedRun {
        bool started = false;
        int lastLevel = 0;
        bool afterHold = false;
    };
    int BlinkPhase(const DriverHandover& handover, BlinkRun& run);
    int LedPhase(const AppliedProfileStore& applied, LedRun& run);
    void EndBlink();

    void Start(std::thread& slot, std::atomic<bool>& running, std::function<void()> body, std::function<int()> phase,
        std::function<void()> done);
    void JoinAll();

    Ui* const m_ui;
    Clock* const m_clock;

    // Guards the two thread objects and stopping; the threads themselves
    // touch only the atomics above.
    std::mutex m_threadsLock;
    std::thread m_blinkThread;
    std::thread m_ledThread;
    bool m_stopping = false;
    PhaseScheduler* m_scheduler = nullptr;
};
