#include "core/engine/animation.h"

#include "core/device/applied_profile.h"
#include "core/device/driver_state.h"
#include "core/ports.h"
#include "core/profile/profile.h"

#include <chrono>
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

void Animations::RunBlink(const DriverHandover& handover)
{
    PhaseTimer timer(m_clock);
    bool alive = true;
    while (alive && page.load() == kPageMain && !handover.driverRunning.load()) {
        for (int i = 0; i < kBlinkPhasesPerCheck && alive; ++i) {
            blink.on.store(!blink.on.load());
            Invalidate(m_ui);
            alive = timer.Sleep(kBlinkPhaseMs);
        }
    }
    blink.on.store(true);
    blinkThreadRunning.store(false);
}

void Animations::RunLedPreview(const AppliedProfileStore& applied)
{
    PhaseTimer timer(m_clock);
    int lastLevel = applied.Get()->dpiLevel;
    ledPreviewLevel.store(lastLevel);
    bool alive = true;
    while (alive && page.load() == kPageColour) {
        const auto current = applied.Get();
        const int lighting = current->lighting;
        const int level = current->dpiLevel;
        if (lighting == 3) {
            ledPreviewDark.store(true);
            ledPreviewLevel.store(level);
        } else if (lighting == 2) {
            ledPreviewDark.store(false);
            ledPreviewLevel.store(level);
        } else if (level != lastLevel) {
            // A new level's colour is held lit for a while before the cycle
            // goes on from it.
            ledPreviewLevel.store(level);
            ledPreviewDark.store(false);
            lastLevel = level;
            Invalidate(m_ui);
            alive = timer.Sleep(kLedLevelHoldMs);
            if (!alive)
                break;
        } else if (ledPreviewDark.load()) {
            ledPreviewDark.store(false);
        } else {
            ledPreviewDark.store(true);
            ledPreviewLevel.store(ledPreviewLevel.load() >= 3 ? 0 : ledPreviewLevel.load() + 1);
        }
        Invalidate(m_ui);
        alive = timer.Sleep(applied.Get()->lighting == 1 ? kLedTickStatus1Ms : kLedTickMs);
    }
    ledThreadRunning.store(false);
}

Animations::~Animations()
{
    StopThreads();
}

void Animations::Start(std::thread& slot, std::atomic<bool>& running, std::function<void()> body)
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
    Start(m_blinkThread, blinkThreadRunning, [this, &handover] { RunBlink(handover); });
}

void Animations::StartLedPreviewThread(const AppliedProfileStore& applied)
{
    Start(m_ledThread, ledThreadRunning, [this, &applied] { RunLedPreview(applied); });
}

void Animations::StopThreads()
{
    {
        std::lock_guard<std::mutex> lock(m_threadsLock);
        m_stopping = true;
    }
    JoinAll();
}
