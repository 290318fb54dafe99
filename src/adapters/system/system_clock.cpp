#include "adapters/system/system_clock.h"

#include <ctime>

Clock::TimePoint SystemClock::Now()
{
    return std::chrono::steady_clock::now();
}

bool SystemClock::SleepUntil(TimePoint deadline)
{
    std::unique_lock lock(m_mutex);
    // wait_until on a steady_clock time point waits on CLOCK_MONOTONIC, so a
    // change of the wall clock neither shortens nor stretches a delay.
    const uint64_t wakes = m_wakes;
    m_wake.wait_until(lock, deadline, [&] { return m_interrupted || m_wakes != wakes; });
    return !m_interrupted;
}

bool SystemClock::SleepUntilCancelled(TimePoint deadline, const std::atomic<uint8_t>& cancel)
{
    std::unique_lock lock(m_mutex);
    const uint64_t wakes = m_wakes;
    m_wake.wait_until(lock, deadline,
        [&] { return m_interrupted || m_wakes != wakes || cancel.load(std::memory_order_acquire) != 0; });
    return !m_interrupted;
}

void SystemClock::WakeSleepers()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_wakes;
    }
    m_wake.notify_all();
}

void SystemClock::Interrupt()
{
    {
        std::lock_guard lock(m_mutex);
        m_interrupted = true;
    }
    m_wake.notify_all();
}

int64_t SystemClock::MillisecondsOfDay()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // UTC has no summer-time jumps, so a gap measured across such a change
    // stays the real gap.
    const time_t seconds = now.tv_sec;
    tm utc{};
    gmtime_r(&seconds, &utc);
    return (static_cast<int64_t>(utc.tm_hour) * 3600 + utc.tm_min * 60 + utc.tm_sec) * 1000 + now.tv_nsec / 1000000;
}
