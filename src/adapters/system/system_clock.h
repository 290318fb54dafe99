// The real Clock: steady time, and waits that shutdown can cut short.
#pragma once

#include "core/ports.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

class SystemClock : public Clock {
public:
    TimePoint Now() override;
    bool SleepUntil(TimePoint deadline) override;
    void Interrupt() override;
    void WakeSleepers() override;
    bool SleepUntilCancelled(TimePoint deadline, const std::atomic<uint8_t>& cancel) override;
    int64_t MillisecondsOfDay() override;

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_interrupted = false;
    uint64_t m_wakes = 0;  // grows with every WakeSleepers
};
