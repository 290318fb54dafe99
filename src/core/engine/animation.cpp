#include "core/engine/animation.h"

#include "core/device/apply.h"
#include "core/device/driver_state.h"
#include "core/ports.h"
#include "core/profile/profile.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

std::atomic<int> g_nPage{kPageMain};
std::atomic<uint8_t> g_bBlinkThreadRunning{0};
std::atomic<uint8_t> g_bLedThreadRunning{0};
std::atomic<uint8_t> g_bLedPreviewDark{0};
std::atomic<int> g_nLedPreviewLevel{0};

namespace {

std::mutex g_threadsMutex;
std::thread g_blinkThread;
std::thread g_ledThread;
bool g_stopping = false;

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

void Start(std::thread& slot, std::atomic<uint8_t>& running, std::function<void()> body)
{
    std::lock_guard<std::mutex> lock(g_threadsMutex);
    if (g_stopping)
        return;
    uint8_t idle = 0;
    if (!running.compare_exchange_strong(idle, 1))
        return;
    // The flag was 0, so an earlier thread in this slot has finished or is
    // returning after clearing it: joining it is quick.
    if (slot.joinable())
        slot.join();
    try {
        slot = std::thread(std::move(body));
    } catch (const std::system_error&) {
        // Not reported, as any failed thread start; the next starter may try again.
        running.store(0);
    }
}

void JoinAll()
{
    std::thread blink;
    std::thread led;
    {
        std::lock_guard<std::mutex> lock(g_threadsMutex);
        blink = std::move(g_blinkThread);
        led = std::move(g_ledThread);
    }
    if (blink.joinable())
        blink.join();
    if (led.joinable())
        led.join();
}

}  // namespace

void BlinkThreadProc(const DriverHandover& handover)
{
    PhaseTimer timer;
    bool alive = true;
    while (alive && g_nPage.load() == kPageMain && !handover.driverRunning.load()) {
        for (int i = 0; i < kBlinkPhasesPerCheck && alive; ++i) {
            g_bBlinkOn.store(g_bBlinkOn.load() == 0 ? 1 : 0);
            Invalidate();
            alive = timer.Sleep(kBlinkPhaseMs);
        }
    }
    g_bBlinkOn.store(1);
    g_bBlinkThreadRunning.store(0);
}

void LedPreviewThreadProc(const AppliedProfileStore& applied)
{
    PhaseTimer timer;
    int lastLevel = applied.Get()->dpiLevel;
    g_nLedPreviewLevel.store(lastLevel);
    bool alive = true;
    while (alive && g_nPage.load() == kPageColour) {
        const auto current = applied.Get();
        const int lighting = current->lighting;
        const int level = current->dpiLevel;
        if (lighting == 3) {
            g_bLedPreviewDark.store(1);
            g_nLedPreviewLevel.store(level);
        } else if (lighting == 2) {
            g_bLedPreviewDark.store(0);
            g_nLedPreviewLevel.store(level);
        } else if (level != lastLevel) {
            // A new level's colour is held lit for a while before the cycle
            // goes on from it.
            g_nLedPreviewLevel.store(level);
            g_bLedPreviewDark.store(0);
            lastLevel = level;
            Invalidate();
            alive = timer.Sleep(kLedLevelHoldMs);
            if (!alive)
                break;
        } else if (g_bLedPreviewDark.load() != 0) {
            g_bLedPreviewDark.store(0);
        } else {
            g_bLedPreviewDark.store(1);
            g_nLedPreviewLevel.store(g_nLedPreviewLevel.load() >= 3 ? 0 : g_nLedPreviewLevel.load() + 1);
        }
        Invalidate();
        alive = timer.Sleep(applied.Get()->lighting == 1 ? kLedTickStatus1Ms : kLedTickMs);
    }
    g_bLedThreadRunning.store(0);
}

void StartBlinkThread(const DriverHandover& handover)
{
    Start(g_blinkThread, g_bBlinkThreadRunning, [&handover] { BlinkThreadProc(handover); });
}

void StartLedPreviewThread(const AppliedProfileStore& applied)
{
    Start(g_ledThread, g_bLedThreadRunning, [&applied] { LedPreviewThreadProc(applied); });
}

void StopAnimationThreads()
{
    {
        std::lock_guard<std::mutex> lock(g_threadsMutex);
        g_stopping = true;
    }
    JoinAll();
}

void ResetAnimationState()
{
    JoinAll();
    std::lock_guard<std::mutex> lock(g_threadsMutex);
    g_stopping = false;
    g_nPage.store(kPageMain);
    g_bBlinkThreadRunning.store(0);
    g_bLedThreadRunning.store(0);
    g_bLedPreviewDark.store(0);
    g_nLedPreviewLevel.store(0);
}
