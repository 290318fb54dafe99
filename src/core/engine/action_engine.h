// The action thread: turns a pending button event into the button's action
// (DPI change, macro, shortcut, program, lock, next profile).
#pragma once

#include "core/device/apply.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

class Animations;
class Clock;
struct DriverHandover;

// The level a DPI action moves to from level current. action: -1 down, 1 up,
// any other value cycles. Only levels 0 to 3 with an enabled byte of 1 count;
// with none found the level stays. A current level outside 0 to 3 (only a
// hand-edited file gives one) counts as the nearest of 0 and 3.
int NextDpiLevel(int action, int current, const std::array<uint8_t, 4>& enabled);

// The DPI action of button i (1..6) of the applied profile: new level and
// report to the mouse at once; then, on the window thread, the edited
// profile takes the level, the window redraws and "DPI_LEVEL" is saved by
// the last of the presses waiting there (one save for a flood of them).
void RunDpiAction(const ApplyParts& parts, int button);
// At exit, on the window thread once the action thread has stopped: a level
// of presses the window thread never took is saved now (the level the mouse
// was told, into the profile on screen).
void SaveQueuedDpiLevel(const ApplyParts& parts);

// Next profile, on the window thread: 1 after 5 (and after any number
// outside 1 to 4), load it, apply it (the apply's follow-up starts the blink
// of a run prompt it arms), redraw.
void RunNextProfile(const ApplyParts& parts);

// One pass over buttons 1 to 6 of the applied profile (never the edited one)
// for eventCode: the button whose code matches
// runs its DPI action, its macro or its function. A code that matches no
// button does nothing.
void RunActionPass(const ApplyParts& parts, uint8_t eventCode);

// The mouse was unplugged: a macro being played stops now, also in the
// middle of a delay, and releases what it holds; the thread then waits for
// the next event.
void StopRunningMacro(DriverHandover& handover, Clock* clock);

// Waits for button events and runs one pass per event until stop is set.
// Events raised during a pass are not queued; both flags are cleared after
// each pass.
void RunActionLoop(const ApplyParts& parts, const std::atomic<bool>& stop);

// Runs RunActionLoop on a thread of its own. Stop() wakes it, cuts a
// running macro short through the Clock port's Interrupt (a shutdown step)
// and joins it.
class ActionThread {
public:
    explicit ActionThread(const ApplyParts& parts) : m_parts(parts) { }
    ActionThread(const ActionThread&) = delete;
    ActionThread& operator=(const ActionThread&) = delete;
    ~ActionThread();
    void Start();
    void Stop();

private:
    ApplyParts m_parts;  // the action thread reads only the macro table's published snapshots
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
