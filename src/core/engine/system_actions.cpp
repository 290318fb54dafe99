#include "core/engine/system_actions.h"

#include "core/engine/wait.h"
#include "core/ports.h"
#include "core/profile/function_codes.h"

#include <chrono>

namespace {

// How long a shortcut's letter is held.
constexpr std::chrono::milliseconds SHORTCUT_HOLD{20};

void Send(InputSink* sink, InputKey key, InputAction action)
{
    if (sink)
        sink->SendKey(key, action);
}

// Ctrl + letter, the letter held for 20 ms.
void ControlShortcut(InputSink* sink, Clock* clock, InputKey letter)
{
    Send(sink, InputKey::LeftControl, InputAction::Press);
    Send(sink, letter, InputAction::Press);
    // The key-ups go out even when shutdown cuts the hold short, so Ctrl
    // never stays down.
    EngineSleepUntil(clock, EngineNow(clock) + SHORTCUT_HOLD);
    Send(sink, letter, InputAction::Release);
    Send(sink, InputKey::LeftControl, InputAction::Release);
}

}  // namespace

bool RunFixedFunction(const Ports& ports, int f)
{
    InputSink* sink = ports.input;
    SystemShell* shell = ports.shell;
    switch (f) {
    case FUNC_MUTE:
        // A key left down on X keeps a desktop's passive grab on the keyboard
        // active, so the mute key is released right after its press.
        Send(sink, InputKey::VolumeMute, InputAction::Press);
        Send(sink, InputKey::VolumeMute, InputAction::Release);
        return true;
    case FUNC_COPY:
        ControlShortcut(sink, ports.clock, InputKey::C);
        return true;
    case FUNC_PASTE:
        ControlShortcut(sink, ports.clock, InputKey::V);
        return true;
    case FUNC_SELECT_ALL:
        ControlShortcut(sink, ports.clock, InputKey::A);
        return true;
    case FUNC_UNDO:
        ControlShortcut(sink, ports.clock, InputKey::Z);
        return true;
    case FUNC_CLOSE_WINDOW:
        Send(sink, InputKey::LeftAlt, InputAction::Press);
        Send(sink, InputKey::F4, InputAction::Press);
        Send(sink, InputKey::F4, InputAction::Release);
        Send(sink, InputKey::LeftAlt, InputAction::Release);
        return true;
    case FUNC_OPEN_COMPUTER:
        if (shell)
            shell->OpenComputerFolder();
        return true;
    case FUNC_LOCK_WORKSTATION:
        if (shell)
            shell->LockSession();
        return true;
    case FUNC_CALCULATOR:
        if (shell)
            shell->StartCalculator();
        return true;
    case FUNC_COMMAND_PROMPT:
        if (shell)
            shell->StartTerminal();
        return true;
    default:
        return false;
    }
}

void SendShutdownKeyUps(InputSink* sink)
{
    for (int i = 0; i < 6; ++i)
        Send(sink, InputKey::LeftAlt, InputAction::Release);
}
