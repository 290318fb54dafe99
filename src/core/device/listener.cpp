#include "core/device/listener.h"

#include "core/device/applied_profile.h"
#include "core/device/device.h"
#include "core/device/driver_state.h"
#include "core/device/reaction_times.h"
#include "core/device/reports.h"
#include "core/device/run_prompt.h"
#include "core/ports.h"
#include "core/profile/profile.h"

#include <vector>

namespace {
constexpr uint8_t EVENT_RELEASE = 0x00;
constexpr uint8_t EVENT_PRESS_BASE = 0xF0;
}  // namespace

ListenerAction DecideListenerAction(
    const uint8_t* report, size_t length, bool driverRunning, bool eventPending, int macroMode)
{
    if (!report || length < 2)
        return ListenerAction::None;
    const uint8_t event = report[1];
    if (!driverRunning) {
        // Only the release report of the run click starts the driver.
        return report[0] == INPUT_REPORT_ID && event == EVENT_RELEASE ? ListenerAction::StartDriver
                                                                      : ListenerAction::None;
    }
    if (event > EVENT_PRESS_BASE) {
        if (!eventPending)
            return ListenerAction::RaiseEvent;
        return macroMode == 0 ? ListenerAction::StopMacro : ListenerAction::None;
    }
    if (event == EVENT_RELEASE)
        return macroMode != 0 ? ListenerAction::StopMacro : ListenerAction::None;
    return ListenerAction::None;
}

ListenerAction HandleInputReport(const ListenerParts& parts, const uint8_t* report, size_t length,
    std::optional<std::chrono::steady_clock::time_point> readAt)
{
    DriverHandover& handover = parts.handover;
    const ListenerAction action = DecideListenerAction(report, length, handover.driverRunning.load(),
        handover.buttonEvent.load(std::memory_order_acquire), parts.applied.Get()->macroMode);
    switch (action) {
    case ListenerAction::None:
        break;
    case ListenerAction::RaiseEvent:
        // No pass runs now, so a stop request still standing is stale (a
        // hold-mode release after a short action); it must not stop the
        // macro this event starts. A release that follows this press still
        // counts, however soon the action thread wakes.
        handover.stopMacro.store(false, std::memory_order_relaxed);
        if (readAt)
            parts.reactionTimes.PassStarted(*readAt);
        handover.eventCode.store(report[1], std::memory_order_relaxed);
        handover.buttonEvent.store(true, std::memory_order_release);
        handover.NotifyButtonEvent();
        break;
    case ListenerAction::StopMacro:
        handover.stopMacro.store(true, std::memory_order_release);
        break;
    case ListenerAction::StartDriver:
        handover.driverRunning = true;
        parts.blink.started = false;
        parts.blink.on = false;
        if (Ui* ui = parts.ports.ui)
            ui->Invalidate();
        break;
    }
    return action;
}

void RunListener(const ListenerParts& parts, const std::atomic<bool>& stop)
{
    MouseConnection& device = parts.device;
    std::vector<uint8_t> buffer;
    while (!stop.load()) {
        const auto state = device.Snapshot();
        const size_t length = state->inputCollection.inputReportByteLength;
        if (!state->readHandle || length == 0) {
            // No mouse: sleep until a discovery publishes a new state.
            device.WaitForChange(state->generation, stop);
            continue;
        }
        buffer.assign(length, 0);
        const HidReadResult result = state->readHandle->ReadInputReport(buffer.data(), buffer.size());
        switch (result.status) {
        case HidReadStatus::Ok: {
            std::optional<std::chrono::steady_clock::time_point> readAt;
            if (Clock* clock = parts.ports.clock)
                readAt = clock->Now();
            if (LogWants(parts.ports.log, "report", LogLevel::Debug))
                LogLine(
                    parts.ports.log, "report", LogLevel::Debug, "received " + HexBytes(buffer.data(), result.length));
            HandleInputReport(parts, buffer.data(), result.length, readAt);
            break;
        }
        case HidReadStatus::Woken:
            break;  // a new state or a stop request: look again
        case HidReadStatus::Gone:
        case HidReadStatus::Error:
            // The handle is of no more use; wait for the next discovery
            // instead of failing the same read again and again.
            device.WaitForChange(state->generation, stop);
            break;
        }
    }
}

ListenerThread::~ListenerThread()
{
    Stop();
}

void ListenerThread::Start()
{
    if (m_thread.joinable())
        return;
    m_stop = false;
    m_thread = std::thread([this] { RunListener(m_parts, m_stop); });
}

void ListenerThread::Stop()
{
    if (!m_thread.joinable())
        return;
    m_stop = true;
    m_parts.device.WakeWaiters();
    m_thread.join();
}
