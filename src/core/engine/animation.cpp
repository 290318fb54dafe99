#include "core/engine/animation.h"

#include "core/device/driver_state.h"
#include "core/ports.h"
#include "core/profile/profile.h"

#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

void Invalidate()
{
    if (Ui* ui = GetPorts().ui)
        ui->Invalidate();
}

// A phase of the animation. False when the clock was interrupted: the thread
// must end.
class PhaseTimer {
public:
    PhaseTimer()
    {
        if (Clock* clock = GetPorts().clock)
            m_next = clock->Now();
    }
    bool Sleep(int ms)
    {
        Clock* clock = GetPorts().clock;
        if (!clock)
            return false;
        // Deadlines follow one another, so the phases do not drift.
        m_next += std::chrono::milliseconds(ms);
        return clock->SleepUntil(m_next);
    }

private:
    std::chrono::steady_clock::time_point m_next{};
};

}  // namespace

void Animations::RunBlink()
{
    PhaseTimer timer;
    bool alive = true;
    while (alive && page.load() == kPageMain && g_bDriverRunning.load() == 0) {
        for (int i = 0; i < kBlinkPhasesPerCheck && alive; ++i) {
            blink.on.store(!blink.on.load());
            Invalidate();
            alive = timer.Sleep(kBlinkPhaseMs);
        }
    }
    blink.on.store(true);
    blinkThreadRunning.store(false);
}

void Animations::RunLedPreview()
{
    PhaseTimer timer;
    int lastLevel = g_nDpiLevel.load();
    ledPreviewLevel.store(lastLevel);
    bool alive = true;
    while (alive && page.load() == kPageColour) {
        const int applied = g_byLedApplied.load();
        const int level = g_nDpiLevel.load();
        if (applied == 3) {
            ledPreviewDark.store(true);
            ledPreviewLevel.store(level);
        } else if (applied == 2) {
            ledPreviewDark.store(false);
            ledPreviewLevel.store(level);
        } else if (level != lastLevel) {
            // A new level's colour is held lit for a while before the cycle
            // goes on from it.
            ledPreviewLevel.store(level);
            ledPreviewDark.store(false);
            lastLevel = level;
            Invalidate();
            alive = timer.Sleep(kLedLevelHoldMs);
            if (!alive)
                break;
        } else if (ledPreviewDark.load()) {
            ledPreviewDark.store(false);
        } else {
            ledPreviewDark.store(true);
            ledPreviewLevel.store(ledPreviewLevel.load() >= 3 ? 0 : ledPreviewLevel.load() + 1);
        }
        Invalidate();
        alive = timer.Sleep(g_byLedApplied.load() == 1 ? kLedTickStatus1Ms : kLedTickMs);
    }
    ledThreadRunning.store(false);
}

Animations::~Animations()
{
    StopThreads();
}

void Animations::Start(std::thread& slot, std::atomic<bool>& running, void (Animations::*body)())
{
    std::lock_guard<std::mutex> lock(m_threadsLock);
    if (m_stopping)
        return;
    bool idle = false;
    if (!running.compare_exchange_strong(idle, true))
        return;
    // The flag was clear, so an earlier thread in this slot has finished or
    // is returning after clearing it: joining it is quick.
    if (slot.joinable())
        slot.join();
    try {
        slot = std::thread(body, this);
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

void Animations::StartBlinkThread()
{
    Start(m_blinkThread, blinkThreadRunning, &Animations::RunBlink);
}

void Animations::StartLedPreviewThread()
{
    Start(m_ledThread, ledThreadRunning, &Animations::RunLedPreview);
}

void Animations::StopThreads()
{
    {
        std::lock_guard<std::mutex> lock(m_threadsLock);
        m_stopping = true;
    }
    JoinAll();
}
