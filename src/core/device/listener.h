// The input-report listener: turns the mouse's vendor input reports into a
// pending button event, a stop request or the start of the driver.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <thread>

struct Ports;

class AppliedProfileStore;
class MouseConnection;
class ReactionTimes;
struct DriverHandover;
struct RunPromptBlink;

enum class ListenerAction {
    None,
    RaiseEvent,   // store the code, then raise the hand-over's buttonEvent
    StopMacro,    // set the hand-over's stopMacro
    StartDriver,  // the run click: driver running, blink flags cleared, redraw
};

// The pure decision. A nonzero macro mode other than 1 (only a hand-edited
// file gives one) behaves as hold mode on press and release, so a repeating
// macro can always be stopped. Reports shorter than two bytes do nothing.
ListenerAction DecideListenerAction(
    const uint8_t* report, size_t length, bool driverRunning, bool eventPending, int macroMode);

// The parts of the program the listener reads and changes; the window fills
// it from its Program. A struct of references, so a const one still lets the
// listener change what it refers to.
struct ListenerParts {
    const Ports& ports;
    MouseConnection& device;
    DriverHandover& handover;
    RunPromptBlink& blink;
    const AppliedProfileStore& applied;
    ReactionTimes& reactionTimes;
};

// Decides on one report with the hand-over and the applied macro mode, and
// carries the decision out on the hand-over and the blink flags. readAt,
// when the report's read returned, times the reaction to a press.
ListenerAction HandleInputReport(const ListenerParts& parts, const uint8_t* report, size_t length,
    std::optional<std::chrono::steady_clock::time_point> readAt = std::nullopt);

// Reads reports until stop is set: blocks in the read while the mouse is open
// and waits for the next discovery while it is not, so it never spins.
void RunListener(const ListenerParts& parts, const std::atomic<bool>& stop);

// Runs RunListener on a thread of its own; Stop() (or the destructor)
// wakes it and joins it.
class ListenerThread {
public:
    explicit ListenerThread(const ListenerParts& parts) : m_parts(parts) { }
    ListenerThread(const ListenerThread&) = delete;
    ListenerThread& operator=(const ListenerThread&) = delete;
    ~ListenerThread();
    void Start();
    void Stop();

private:
    ListenerParts m_parts;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
