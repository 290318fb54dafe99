#include "core/engine/wait.h"

#include <thread>

Clock::TimePoint EngineNow()
{
    if (Clock* clock = GetPorts().clock)
        return clock->Now();
    return std::chrono::steady_clock::now();
}

bool EngineSleepUntil(Clock::TimePoint deadline)
{
    if (Clock* clock = GetPorts().clock)
        return clock->SleepUntil(deadline);
    std::this_thread::sleep_until(deadline);
    return true;
}
