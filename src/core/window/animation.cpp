#include "core/window/animation.h"

#include "core/device/applied_profile.h"
#include "core/device/driver_state.h"
#include "core/ports.h"
#include "core/profile/profile.h"

#include <memory>
#include <mutex>
#include <utility>

namespace {

void Invalidate(Ui* ui)
{
    if (ui)
        ui->Invalidate();
}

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
    blinkRunning.store(false);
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

void Animations::SetScheduler(PhaseScheduler* scheduler)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_scheduler = scheduler;
}

Animations::~Animations()
{
    Stop();
}

void Animations::Start(std::atomic<bool>& running, std::function<int()> phase, std::function<void()> done)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_stopping || !m_scheduler)
        return;
    bool idle = false;
    if (!running.compare_exchange_strong(idle, true))
        return;
    m_scheduler->Start(std::move(phase), std::move(done));
}

void Animations::StartBlink(const DriverHandover& handover)
{
    auto run = std::make_shared<BlinkRun>();
    Start(
        blinkRunning, [this, &handover, run] { return BlinkPhase(handover, *run); }, [this] { EndBlink(); });
}

void Animations::StartLedPreview(const AppliedProfileStore& applied)
{
    auto run = std::make_shared<LedRun>();
    Start(
        ledRunning, [this, &applied, run] { return LedPhase(applied, *run); }, [this] { ledRunning.store(false); });
}

void Animations::Stop()
{
    PhaseScheduler* scheduler = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopping = true;
        scheduler = std::exchange(m_scheduler, nullptr);
    }
    if (!scheduler)
        return;
    // Its runs end without their last step; the flags say what that step would.
    scheduler->Stop();
    if (blinkRunning.load())
        EndBlink();
    ledRunning.store(false);
}
