// The input-report listener: turns the mouse's vendor input reports into a
// pending button event, a stop request or the start of the driver.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

class MouseConnection;
struct RunPromptBlink;

enum class ListenerAction {
    None,
    RaiseEvent,   // store the code, then raise g_bButtonEvent
    StopMacro,    // set g_bStopMacro
    StartDriver,  // the run click: driver running, blink flags cleared, redraw
};

// The pure decision. A nonzero macro mode other than 1 (only a hand-edited
// file gives one) behaves as hold mode on press and release, so a repeating
// macro can always be stopped. Reports shorter than two bytes do nothing.
ListenerAction DecideListenerAction(const uint8_t* report, size_t length, bool driverRunning,
                                    bool eventPending, int macroMode);

// Decides on one report with the shared state and carries the decision out.
ListenerAction HandleInputReport(RunPromptBlink& blink, const uint8_t* report, size_t length);

// Reads reports until stop is set: blocks in the read while the mouse is open
// and waits for the next discovery while it is not, so it never spins.
void ListenerThreadProc(MouseConnection& device, RunPromptBlink& blink, const std::atomic<bool>& stop);

// Runs ListenerThreadProc on a thread of its own; Stop() (or the destructor)
// wakes it and joins it.
class ListenerThread {
public:
    ListenerThread(MouseConnection& device, RunPromptBlink& blink) : m_device(device), m_blink(blink) {}
    ListenerThread(const ListenerThread&) = delete;
    ListenerThread& operator=(const ListenerThread&) = delete;
    ~ListenerThread();
    void Start();
    void Stop();

private:
    MouseConnection& m_device;
    RunPromptBlink& m_blink;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
