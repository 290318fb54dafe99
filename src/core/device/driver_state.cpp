#include "core/device/driver_state.h"

#include <condition_variable>
#include <mutex>

std::atomic<uint8_t> g_bDriverRunning{1};
std::atomic<int> g_nRunButton{0};
std::atomic<int> g_bButtonEvent{0};
std::atomic<uint8_t> g_byButtonEventCode{0};
std::atomic<int> g_bStopMacro{0};

namespace {
std::mutex g_eventMutex;
std::condition_variable g_eventCv;
}  // namespace

void NotifyButtonEvent() {
    // Taking the lock between the flag store and the notify closes the gap in
    // which a waiter has tested the flag but not yet started to wait.
    { std::lock_guard<std::mutex> lock(g_eventMutex); }
    g_eventCv.notify_all();
}

bool WaitForButtonEvent(const std::atomic<bool>& stop) {
    std::unique_lock<std::mutex> lock(g_eventMutex);
    g_eventCv.wait(lock, [&] {
        return stop.load(std::memory_order_acquire) || g_bButtonEvent.load(std::memory_order_acquire) != 0;
    });
    return !stop.load(std::memory_order_acquire);
}

void ResetDriverState() {
    g_bDriverRunning = 1;
    g_nRunButton = 0;
    g_bButtonEvent = 0;
    g_byButtonEventCode = 0;
    g_bStopMacro = 0;
    for (auto& a : g_anDpiAction) a = 0;
}
