#include "core/device/driver_state.h"

void DriverHandover::NotifyButtonEvent()
{
    // Taking the lock between the flag store and the notify closes the gap in
    // which a waiter has tested the flag but not yet started to wait.
    {
        std::lock_guard<std::mutex> lock(m_eventMutex);
    }
    m_eventCv.notify_all();
}

bool DriverHandover::WaitForButtonEvent(const std::atomic<bool>& stop)
{
    std::unique_lock<std::mutex> lock(m_eventMutex);
    m_eventCv.wait(
        lock, [&] { return stop.load(std::memory_order_acquire) || buttonEvent.load(std::memory_order_acquire); });
    return !stop.load(std::memory_order_acquire);
}
