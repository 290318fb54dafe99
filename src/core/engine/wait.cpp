/*
 * Tells the time and waits for the action engine through the given clock, or through the steady
 * clock when the pointer is null.
 */
#include "core/engine/wait.h"
#include "core/ports.h"

#include <thread>

Clock::TimePoint EngineNow(Clock* clock)
{
    if (clock)
        return clock->Now();
    return std::chrono::steady_clock::now();
}

bool EngineSleepUntilCancelled(Clock* clock, Clock::TimePoint deadline, const std::atomic<uint8_t>& cancel)
{
    if (clock)
        return clock->SleepUntilCancelled(deadline, cancel);
    // A cancel that is already set skips the sleep.
    if (cancel.load(std::memory_order_acquire) == 0)
        std::this_thread::sleep_until(deadline);
    return true;
}

bool EngineSleepUntil(Clock* clock, Clock::TimePoint deadline)
{
    if (clock)
        return clock->SleepUntil(deadline);
    std::this_thread::sleep_until(deadline);
    return true;
}
