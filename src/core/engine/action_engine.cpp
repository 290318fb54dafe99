#include "core/engine/action_engine.h"

#include "core/device/apply.h"
#include "core/device/driver_state.h"
#include "core/device/reports.h"
#include "core/engine/macro_player.h"
#include "core/engine/system_actions.h"
#include "core/macros/macro.h"
#include "core/ports.h"
#include "core/profile/function_codes.h"
#include "core/profile/paths.h"
#include "core/profile/profile.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace {

constexpr uint8_t EVENT_CODE_BASE = 0xF0;

bool Enabled(const std::array<uint8_t, 4>& enabled, int level)
{
    return level >= 0 && level < DPI_LEVEL_COUNT && enabled[level] == 1;
}

void InvalidateWindow(const Ports& ports)
{
    if (Ui* ui = ports.ui)
        ui->Invalidate();
}

// Without a window (benchmarks) there is no window state to follow.
void RunOnWindowThread(const Ports& ports, std::function<void()> work)
{
    if (Ui* ui = ports.ui)
        ui->RunOnWindowThread(std::move(work));
}

}  // namespace

int NextDpiLevel(int action, int current, const std::array<uint8_t, 4>& enabled)
{
    // A hand-edited level outside 0..3 counts as the nearest real level, so
    // every search stays inside the table and the result is a level the
    // mouse knows.
    const int c = std::clamp(current, 0, DPI_LEVEL_COUNT - 1);
    if (action == DPI_ACTION_DOWN) {
        for (int level = c - 1; level >= 0; --level)
            if (Enabled(enabled, level))
                return level;
    } else if (action == DPI_ACTION_UP) {
        for (int level = c + 1; level < DPI_LEVEL_COUNT; ++level)
            if (Enabled(enabled, level))
                return level;
    } else {
        // Four steps at most: the search comes back to c itself, and with no
        // level enabled at all it ends there too.
        for (int step = 1; step <= DPI_LEVEL_COUNT; ++step) {
            const int level = (c + step) % DPI_LEVEL_COUNT;
            if (Enabled(enabled, level))
                return level;
        }
    }
    return c;
}

namespace {

// Keeps the applied profile's level on the window thread, which owns the
// profile: the window shows it only while it shows that profile, and another
// profile chosen there since keeps its own level in the file too. save: the
// file gets it as well.
void KeepAppliedDpiLevel(const ApplyParts& parts, int number, int level, bool save)
{
    Profile& profile = parts.profile;
    if (number < 1 || number > PROFILE_COUNT || number == profile.number) {
        profile.dpiLevel = level;
        InvalidateWindow(parts.ports);
        if (save)
            SaveDpiLevel(profile, parts.ports, parts.paths.configPath, profile.number);
        return;
    }
    if (!save)
        return;
    Profile other;
    other.dpiLevel = level;
    SaveDpiLevel(other, parts.ports, parts.paths.configPath, number);
}

}  // namespace

void RunDpiAction(const ApplyParts& parts, int button)
{
    const auto applied = parts.applied.Get();
    std::array<uint8_t, 4> enabled{};
    for (size_t level = 0; level < DPI_LEVEL_COUNT; ++level)
        enabled[level] = applied->dpiEnabled[level] ? 1 : 0;
    const int level = NextDpiLevel(applied->dpiActions[static_cast<size_t>(button)], applied->dpiLevel, enabled);
    // The mouse is told at once, from this thread; the level is kept for the
    // next press before the report goes out.
    parts.applied.Update([level](AppliedProfile& copy) { copy.dpiLevel = level; });
    SendDpiLevel(parts.device, parts.applied, level);
    // The file gets the level once the window thread has taken every press
    // that was waiting for it.
    const int number = applied->number;
    parts.handover.dpiLevelsQueued.fetch_add(1);
    RunOnWindowThread(parts.ports, [parts, level, number] {
        const bool lastWaiting = parts.handover.dpiLevelsQueued.fetch_sub(1) == 1;
        KeepAppliedDpiLevel(parts, number, level, lastWaiting);
        if (parts.followUp)
            parts.followUp->AfterDpiLevel(level);
    });
}

void SaveQueuedDpiLevel(const ApplyParts& parts)
{
    if (parts.handover.dpiLevelsQueued.load() <= 0)
        return;
    const auto applied = parts.applied.Get();
    KeepAppliedDpiLevel(parts, applied->number, applied->dpiLevel, true);
}

void RunNextProfile(const ApplyParts& parts)
{
    // Loading and applying change the edited profile: all of it runs on the
    // window thread.
    RunOnWindowThread(parts.ports, [parts] {
        Profile& profile = parts.profile;
        const int current = profile.number;
        // 0 (nothing stored) and hand-edited numbers outside 1..4 go to profile 1,
        // never to a section that does not exist.
        const int next = (current >= 1 && current <= 4) ? current + 1 : 1;
        profile.number = next;
        LoadProfile(profile, parts.ports, parts.paths.configPath, next, 0);
        ApplyProfile(parts);
        InvalidateWindow(parts.ports);
    });
}

void RunActionPass(const ApplyParts& parts, uint8_t eventCode)
{
    const auto applied = parts.applied.Get();
    for (int i = 1; i <= BUTTON_COUNT; ++i) {
        if (eventCode != EVENT_CODE_BASE + kDeviceButtonCodes[i - 1])
            continue;
        const int f = applied->buttonFunctions[static_cast<size_t>(i)];
        const int macro = MacroIndexOfCode(f);
        LogLine(parts.ports.log, "action", LogLevel::Debug,
            "button " + std::to_string(i) + ": function " + std::to_string(f));
        if (applied->dpiActions[static_cast<size_t>(i)] != DPI_ACTION_NONE) {
            RunDpiAction(parts, i);
        } else if (macro >= 0 && macro < parts.macros.Published()->count) {
            PlayMacro(parts.ports, parts.handover, parts.macros, macro, applied->macroMode);
        } else if (f == FUNC_NEXT_PROFILE) {
            RunNextProfile(parts);
        } else {
            RunFixedFunction(parts.ports, f);
        }
    }
}

void StopRunningMacro(DriverHandover& handover, Clock* clock)
{
    // The stop request ends the action pass; the cut ends the playback's
    // current delay at once.
    handover.stopMacro.store(true, std::memory_order_release);
    CutRunningMacro(handover, clock);
}

void RunActionLoop(const ApplyParts& parts, const std::atomic<bool>& stop)
{
    for (;;) {
        // Idle: a stop request raised now belongs to no pass and is dropped.
        // Once an event is pending the request belongs to its pass (the
        // listener clears stale ones when it raises the event).
        DriverHandover& handover = parts.handover;
        if (!handover.buttonEvent.load(std::memory_order_acquire))
            handover.stopMacro.store(false, std::memory_order_release);
        if (!handover.WaitForButtonEvent(stop))
            return;
        const uint8_t code = handover.eventCode.load(std::memory_order_relaxed);
        RunActionPass(parts, code);
        handover.buttonEvent.store(false, std::memory_order_release);
        handover.stopMacro.store(false, std::memory_order_release);
    }
}

ActionThread::~ActionThread()
{
    Stop();
}

void ActionThread::Start()
{
    if (m_thread.joinable())
        return;
    m_stop = false;
    m_thread = std::thread([this] { RunActionLoop(m_parts, m_stop); });
}

void ActionThread::Stop()
{
    if (!m_thread.joinable())
        return;
    m_stop = true;
    m_parts.handover.NotifyButtonEvent();
    if (Clock* clock = m_parts.ports.clock)
        clock->Interrupt();
    m_thread.join();
}
