#include "core/engine/system_actions.h"

#include "core/engine/wait.h"
#include "core/ports.h"

#include <chrono>

namespace {

constexpr uint8_t VK_CONTROL = 0x11;
constexpr uint8_t VK_MENU = 0x12;
constexpr uint8_t VK_F4 = 0x73;
constexpr uint8_t VK_VOLUME_MUTE = 0xAD;
// How long a shortcut's letter is held.
constexpr std::chrono::milliseconds SHORTCUT_HOLD{20};

void Key(InputSink* sink, uint8_t vk, uint8_t scan, uint32_t flags)
{
    if (sink)
        sink->KeyEvent(vk, scan, flags);
}

uint8_t ScanOf(InputSink* sink, uint8_t vk) { return sink ? sink->ScanCodeOf(vk) : 0; }

// Ctrl + letter, the letter held for 20 ms.
void ControlShortcut(uint8_t letter)
{
    InputSink* sink = GetPorts().input;
    Key(sink, VK_CONTROL, 0, 0);
    Key(sink, letter, ScanOf(sink, letter), 0);
    // The key-ups go out even when shutdown cuts the hold short, so Ctrl
    // never stays down.
    EngineSleepUntil(EngineNow() + SHORTCUT_HOLD);
    Key(sink, letter, ScanOf(sink, letter), KEYEVENTF_KEYUP);
    Key(sink, VK_CONTROL, 0, KEYEVENTF_KEYUP);
}

}  // namespace

bool RunFixedFunction(int f)
{
    InputSink* sink = GetPorts().input;
    SystemShell* shell = GetPorts().shell;
    switch (f) {
    case 26:
        // A key left down on X keeps a desktop's passive grab on the keyboard
        // active, so the mute key is released right after its press.
        Key(sink, VK_VOLUME_MUTE, 0, 0);
        Key(sink, VK_VOLUME_MUTE, 0, KEYEVENTF_KEYUP);
        return true;
    case 31:
        ControlShortcut('C');
        return true;
    case 32:
        ControlShortcut('V');
        return true;
    case 33:
        ControlShortcut('A');
        return true;
    case 34:
        ControlShortcut('Z');
        return true;
    case 35:
        Key(sink, VK_MENU, 0, 0);
        Key(sink, VK_F4, ScanOf(sink, VK_F4), 0);
        Key(sink, VK_F4, ScanOf(sink, VK_F4), KEYEVENTF_KEYUP);
        Key(sink, VK_MENU, 0, KEYEVENTF_KEYUP);
        return true;
    case 36:
        if (shell)
            shell->OpenComputerFolder();
        return true;
    case 37:
        if (shell)
            shell->LockSession();
        return true;
    case 38:
        if (shell)
            shell->StartCalculator();
        return true;
    case 39:
        if (shell)
            shell->StartTerminal();
        return true;
    default:
        return false;
    }
}

void SendShutdownKeyUps()
{
    InputSink* sink = GetPorts().input;
    for (int i = 0; i < 6; ++i)
        Key(sink, VK_MENU, 0, KEYEVENTF_KEYUP);
}
