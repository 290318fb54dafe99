// The listener -> action thread hand-over and the driver's run state, which
// the listener, the action thread, apply and the animations share. Program
// owns one DriverHandover; every member is an atomic, as several threads
// read and write them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

struct DriverHandover {
    // Button events are acted on (true) or the driver waits for the run
    // click (false). Cleared by apply (window thread) when a button reports
    // to the host, set by the listener on the run click; read by painting
    // and the blink thread.
    std::atomic<bool> driverRunning{true};
    // Button (1 to 6) named by the run prompt; written by apply.
    std::atomic<int> runButton{0};

    // Listener -> action thread. The listener stores the code first and
    // then the flag with release order; the reader loads the flag with
    // acquire and only then the code. Only the listener sets the flags,
    // only the action thread clears them.
    std::atomic<bool> buttonEvent{false};
    std::atomic<uint8_t> eventCode{0};
    std::atomic<bool> stopMacro{false};
    // Raised when the mouse goes away: the macro playing now ends at once,
    // in the middle of a delay. Cleared when a playback starts.
    std::atomic<uint8_t> cutPlayback{0};
    // True while the action thread plays a macro; the window thread then
    // holds back a profile switch for the program in front.
    std::atomic<bool> macroPlaying{false};
    // DPI presses whose new level the window thread has not taken yet: the
    // last of them it takes saves the level, so a flood of presses writes
    // config.ini once per batch instead of once per press.
    std::atomic<int> dpiLevelsQueued{0};

    // Called by the listener after it stored code and flag: wakes a thread
    // blocked in WaitForButtonEvent. Also used to make such a thread look at
    // its stop flag.
    void NotifyButtonEvent();

    // Blocks until buttonEvent is set (returns true) or stop is true
    // (returns false). Call NotifyButtonEvent() after setting stop. An event
    // raised just before the call is seen at once, so none is lost.
    bool WaitForButtonEvent(const std::atomic<bool>& stop);

private:
    // Guard only the sleep, so that a notify cannot fall between a waiter's
    // test of the flags and its wait.
    std::mutex m_eventMutex;
    std::condition_variable m_eventCv;
};
