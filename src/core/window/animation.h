// The two small animations of the main window: the blinking run prompt of the
// main page and the LED preview swatch of the colour page. Each runs while
// its page shows, changes flags and asks for a repaint; painting draws what
// the flags say. The animations run on the phase scheduler the shell
// installs (its window thread's timers), where a phase wakes the one thread
// that paints it; without a scheduler nothing animates.
#pragma once

#include "core/device/run_prompt.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class AppliedProfileStore;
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

// The page shown, the animation flags and the two animations. The flags are
// atomics: the window thread, apply, the action thread and the listener all
// touch them.
class Animations {
public:
    // ui gets the repaints.
    explicit Animations(Ui* ui) : m_ui(ui) { }
    Animations(const Animations&) = delete;
    Animations& operator=(const Animations&) = delete;
    // Stops the scheduler's runs (when one is still set).
    ~Animations();

    // The page shown. Written by the window's thread, read by the phases to
    // know when to stop.
    std::atomic<int> page{kPageMain};
    // The run prompt's blink phase.
    RunPromptBlink blink;
    // Set by the starter before a run starts, cleared when it ends.
    std::atomic<bool> blinkRunning{false};
    std::atomic<bool> ledRunning{false};
    // The preview swatch is drawn dark or lit in the colour of
    // ledPreviewLevel (0 to 3); written by the LED preview, read by painting.
    std::atomic<bool> ledPreviewDark{false};
    std::atomic<int> ledPreviewLevel{0};

    // The animations run on scheduler from now on (null: none runs). Set it
    // before the first start; Stop stops it, and it must outlive that call
    // or be unset first.
    void SetScheduler(PhaseScheduler* scheduler);

    // Start rule: an animation starts only when its running flag is clear and
    // a scheduler is set; the flag is set before its run starts and clears
    // when the run ends. Safe from any thread. Nothing starts once Stop has
    // run. What a run reads must outlive this object (Program declares it
    // before the animations). The blink runs while the driver waits for the
    // run click; the preview shows the applied lighting and level.
    void StartBlink(const DriverHandover& handover);
    void StartLedPreview(const AppliedProfileStore& applied);

    // Shutdown: refuses new starts and stops the scheduler's runs, leaving
    // the flags as the runs' ends would.
    void Stop();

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

    void Start(std::atomic<bool>& running, std::function<int()> phase, std::function<void()> done);

    Ui* const m_ui;

    // Guards the scheduler and stopping.
    std::mutex m_lock;
    bool m_stopping = false;
    PhaseScheduler* m_scheduler = nullptr;
};
