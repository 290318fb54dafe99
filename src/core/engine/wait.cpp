#include "core/engine/wait.h"

#include <thread>

Clock::TimePoint EngineNow()
{
    if (Clock* clock = GetPorts().clock)
        return clock->Now();
    return std::chrono::steady_clock::now();
}

bool EngineSleepUntilCancelled(Clock::TimePoint deadline, const std::atomic<uint8_t>& cancel)
{
    if (Clock* clock = GetPorts().clock)
        return clock->SleepUntilCancelled(deadline, cancel);
    if (cancel.load(std::memory_order_acquire) == 0)
        std::this_thread::sleep_until(deadline);
    return true;
}

bool EngineSleepUntil(Clock::TimePoint deadline)
{
    if (Clock* clock = GetPorts().clock)
        return clock->SleepUntil(deadline);
    std::this_thread::sleep_until(deadline);
    return true;
}
