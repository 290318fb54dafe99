#include "core/engine/system_actions.h"

#include "core/engine/wait.h"
#include "core/macros/virtual_keys.h"
#include "core/ports.h"
#include "core/profile/function_codes.h"

#include <chrono>

namespace {

// How long a shortcut's letter is held.
constexpr std::chrono::milliseconds SHORTCUT_HOLD{20};

void Key(InputSink* sink, uint8_t vk, uint8_t scan, uint32_t flags)
{
    if (sink)
        sink->KeyEvent(vk, scan, flags);
}

uint8_t ScanOf(InputSink* sink, uint8_t vk)
{
    return sink ? sink->ScanCodeOf(vk) : 0;
}

// Ctrl + letter, the letter held for 20 ms.
void ControlShortcut(InputSink* sink, Clock* clock, uint8_t letter)
{
    Key(sink, VK_CONTROL, 0, 0);
    Key(sink, letter, ScanOf(sink, letter), 0);
    // The key-ups go out even when shutdown cuts the hold short, so Ctrl
    // never stays down.
    EngineSleepUntil(clock, EngineNow(clock) + SHORTCUT_HOLD);
    Key(sink, letter, ScanOf(sink, letter), KEYEVENTF_KEYUP);
    Key(sink, VK_CONTROL, 0, KEYEVENTF_KEYUP);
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
        Key(sink, VK_VOLUME_MUTE, 0, 0);
        Key(sink, VK_VOLUME_MUTE, 0, KEYEVENTF_KEYUP);
        return true;
    case FUNC_COPY:
        ControlShortcut(sink, ports.clock, VK_C);
        return true;
    case FUNC_PASTE:
        ControlShortcut(sink, ports.clock, VK_V);
        return true;
    case FUNC_SELECT_ALL:
        ControlShortcut(sink, ports.clock, 'A');
        return true;
    case FUNC_UNDO:
        ControlShortcut(sink, ports.clock, 'Z');
        return true;
    case FUNC_CLOSE_WINDOW:
        Key(sink, VK_MENU, 0, 0);
        Key(sink, VK_F4, ScanOf(sink, VK_F4), 0);
        Key(sink, VK_F4, ScanOf(sink, VK_F4), KEYEVENTF_KEYUP);
        Key(sink, VK_MENU, 0, KEYEVENTF_KEYUP);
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
        Key(sink, VK_MENU, 0, KEYEVENTF_KEYUP);
}
