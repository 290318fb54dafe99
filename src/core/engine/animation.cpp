#include "core/engine/animation.h"

#include "core/device/applied_profile.h"
#include "core/device/driver_state.h"
#include "core/ports.h"
#include "core/profile/profile.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace {

void Invalidate(Ui* ui)
{
    if (ui)
        ui->Invalidate();
}

// A phase of the animation. False when the clock was interrupted: the thread
// must end.
class PhaseTimer {
public:
    explicit PhaseTimer(Clock* clock) : m_clock(clock)
    {
        if (m_clock)
            m_next = m_clock->Now();
    }
    bool Sleep(int ms)
    {
        if (!m_clock)
            return false;
        // Deadlines follow one another, so the phases do not drift.
        m_next += std::chrono::milliseconds(ms);
        return m_clock->SleepUntil(m_next);
    }

private:
    Clock* m_clock;
    std::chrono::steady_clock::time_point m_next{};
};

}  // namespace

int Animations::BlinkPhase(const DriverHandover& handover, BlinkRun& run)
{
    // Whether the prompt is still wanted is looked at once a round of phases.
    if (run.phase % kBlinkPhasesPerCheck == 0 && (page.load() != kPageMain || handover.driverRunning.load()))
        return -1;
    ++run.phase;
    blink.on.store(!blink.on.load());
    Invalidate(m_ui);
    return kBlinkPhaseMs;
}

void Animations::EndBlink()
{
    blink.on.store(true);
    blinkThreadRunning.store(false);
}

void Animations::RunBlink(const DriverHandover& handover)
{
    PhaseTimer timer(m_clock);
    BlinkRun run;
    for (int ms = BlinkPhase(handover, run); ms >= 0 && timer.Sleep(ms); ms = BlinkPhase(handover, run)) {
    }
    EndBlink();
}

int Animations::LedPhase(const AppliedProfileStore& applied, LedRun& run)
{
    auto tick = [&] { return applied.Get()->lighting == 1 ? kLedTickStatus1Ms : kLedTickMs; };
    if (!run.started) {
        run.started = true;
        run.lastLevel = applied.Get()->dpiLevel;
        ledPreviewLevel.store(run.lastLevel);
    }
    if (run.afterHold) {
        // The held colour was shown long enough; the cycle goes on from it.
        run.afterHold = false;
        Invalidate(m_ui);
        return tick();
    }
    if (page.load() != kPageColour)
        return -1;
    const auto current = applied.Get();
    const int lighting = current->lighting;
    const int level = current->dpiLevel;
    if (lighting == 3) {
        ledPreviewDark.store(true);
        ledPreviewLevel.store(level);
    } else if (lighting == 2) {
        ledPreviewDark.store(false);
        ledPreviewLevel.store(level);
    } else if (level != run.lastLevel) {
        // A new level's colour is held lit for a while before the cycle
        // goes on from it.
        ledPreviewLevel.store(level);
        ledPreviewDark.store(false);
        run.lastLevel = level;
        run.afterHold = true;
        Invalidate(m_ui);
        return kLedLevelHoldMs;
    } else if (ledPreviewDark.load()) {
        ledPreviewDark.store(false);
    } else {
        ledPreviewDark.store(true);
        ledPreviewLevel.store(ledPreviewLevel.load() >= 3 ? 0 : ledPreviewLevel.load() + 1);
    }
    Invalidate(m_ui);
    return tick();
}

void Animations::RunLedPreview(const AppliedProfileStore& applied)
{
    PhaseTimer timer(m_clock);
    LedRun run;
    for (int ms = LedPhase(applied, run); ms >= 0 && timer.Sleep(ms); ms = LedPhase(applied, run)) {
    }
    ledThreadRunning.store(false);
}

void Animations::SetScheduler(PhaseScheduler* scheduler)
{
    std::lock_guard<std::mutex> lock(m_threadsLock);
    m_scheduler = scheduler;
}

Animations::~Animations()
{
    StopThreads();
}

void Animations::Start(std::thread& slot, std::atomic<bool>& running, std::function<void()> body,
    std::function<int()> phase, std::function<void()> done)
{
    std::lock_guard<std::mutex> lock(m_threadsLock);
    if (m_stopping)
        return;
    bool idle = false;
    if (!running.compare_exchange_strong(idle, true))
        return;
    if (m_scheduler) {
        m_scheduler->Start(std::move(phase), std::move(done));
        return;
    }
    // The flag was clear, so an earlier thread in this slot has finished or
    // is returning after clearing it: joining it is quick.
    if (slot.joinable())
        slot.join();
    try {
        slot = std::thread(std::move(body));
    } catch (const std::system_error&) {
        // Not reported, as any failed thread start; the next starter may try again.
        running.store(false);
    }
}

void Animations::JoinAll()
{
    std::thread blinkThread;
    std::thread ledThread;
    {
        std::lock_guard<std::mutex> lock(m_threadsLock);
        blinkThread = std::move(m_blinkThread);
        ledThread = std::move(m_ledThread);
    }
    if (blinkThread.joinable())
        blinkThread.join();
    if (ledThread.joinable())
        ledThread.join();
}

void Animations::StartBlinkThread(const DriverHandover& handover)
{
    auto run = std::make_shared<BlinkRun>();
    Start(
        m_blinkThread, blinkThreadRunning, [this, &handover] { RunBlink(handover); },
        [this, &handover, run] { return BlinkPhase(handover, *run); }, [this] { EndBlink(); });
}

void Animations::StartLedPreviewThread(const AppliedProfileStore& applied)
{
    auto run = std::make_shared<LedRun>();
    Start(
        m_ledThread, ledThreadRunning, [this, &applied] { RunLedPreview(applied); },
        [this, &applied, run] { return LedPhase(applied, *run); }, [this] { ledThreadRunning.store(false); });
}

void Animations::StopThreads()
{
    PhaseScheduler* scheduler = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_threadsLock);
        m_stopping = true;
        scheduler = m_scheduler;
    }
    if (scheduler) {
        // Its runs end without their last step; the flags say what that step would.
        scheduler->Stop();
        if (blinkThreadRunning.load())
            EndBlink();
        ledThreadRunning.store(false);
    }
    JoinAll();
}
