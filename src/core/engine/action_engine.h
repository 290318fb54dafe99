// The action thread: turns a pending button event into the button's action
// (DPI change, macro, shortcut, program, lock, next profile).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

class Animations;
class MacroTable;
class MouseConnection;

// The level a DPI action moves to from level current. action: -1 down, 1 up,
// any other value cycles. Only levels 0 to 3 with an enabled byte of 1 count;
// with none found the level stays. A current level outside 0 to 3 (only a
// hand-edited file gives one) counts as the nearest of 0 and 3.
int NextDpiLevel(int action, int current, const std::array<uint8_t, 4>& enabled);

// The DPI action of button i (1..6): new level, report to the mouse, redraw,
// "DPI_LEVEL" saved.
void RunDpiAction(MouseConnection& device, int button);

// Next profile: 1 after 5 (and after any number outside 1 to 4), load it,
// apply it (starting the blink of a run prompt it arms), redraw.
void RunNextProfile(MouseConnection& device, Animations& animations);

// One pass over buttons 1 to 6 for eventCode: the button whose code matches
// runs its DPI action, its macro or its function. A code that matches no
// button does nothing.
void RunActionPass(MouseConnection& device, Animations& animations, const MacroTable& macros, uint8_t eventCode);

// The mouse was unplugged: a macro being played stops now, also in the
// middle of a delay, and releases what it holds; the thread then waits for
// the next event.
void StopRunningMacro();

// Waits for button events and runs one pass per event until stop is set.
// Events raised during a pass are not queued; both flags are cleared after
// each pass.
void ActionThreadProc(MouseConnection& device, Animations& animations, const MacroTable& macros,
                      const std::atomic<bool>& stop);

// Runs ActionThreadProc on a thread of its own. Stop() wakes it, cuts a
// running macro short through the Clock port's Interrupt (a shutdown step)
// and joins it.
class ActionThread {
public:
    ActionThread(MouseConnection& device, Animations& animations, const MacroTable& macros)
        : m_device(device), m_animations(animations), m_macros(macros) {}
    ActionThread(const ActionThread&) = delete;
    ActionThread& operator=(const ActionThread&) = delete;
    ~ActionThread();
    void Start();
    void Stop();

private:
    MouseConnection& m_device;
    Animations& m_animations;
    const MacroTable& m_macros;  // the action thread reads only its published snapshots
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Nothing of the engine's own outlives a pass; kept so that tests reset
// every subsystem the same way. Clears the hand-over flags.
void ResetEngineState();
