// The virtual-key codes the program names itself, and the table between
// virtual keys and the program's input keys. Macros store keys by these
// codes: the recorder turns the input keys it sees into them, and the player
// turns them into the input keys it sends.
#pragma once

#include "core/input_key.h"

#include <cstdint>

constexpr uint8_t VK_TAB = 0x09;
constexpr uint8_t VK_RETURN = 0x0D;
constexpr uint8_t VK_CONTROL = 0x11;
constexpr uint8_t VK_MENU = 0x12;  // Alt
constexpr uint8_t VK_ESCAPE = 0x1B;
constexpr uint8_t VK_C = 0x43;
constexpr uint8_t VK_V = 0x56;
constexpr uint8_t VK_F10 = 0x79;
constexpr uint8_t VK_LMENU = 0xA4;
constexpr uint8_t VK_RMENU = 0xA5;

// ---------------------------------------------------------------- keys
// The one table between virtual keys and the program's input keys. Macros
// store virtual keys; they become input keys here before they reach an input
// sink, and the recorder and a sink that speaks virtual keys map input keys
// back.

// How a key is sent on Windows: its virtual key, whether the program sends
// it with the extended-key flag, and its scan code on a US keyboard (0 when
// none).
struct WindowsKey {
    uint8_t virtualKey = 0;
    bool extended = false;
    uint8_t scanCode = 0;
    bool operator==(const WindowsKey&) const = default;
};

// The input key a virtual key sent with or without the extended-key flag
// stands for; InputKey::NoKey when it stands for no key (nothing is sent). The flag
// matters only where it tells two keys apart (Enter, Ctrl, Alt, the arrows
// and the keys above them); elsewhere either value gives the same key.
InputKey KeyOfVirtualKey(uint8_t virtualKey, bool extended);

// The inverse: how an input key is sent as a virtual key, the side-specific
// virtual key for Shift, Ctrl and Alt (as a keyboard hook reports them). All
// zero for InputKey::NoKey and for values outside the table.
WindowsKey WindowsKeyOf(InputKey key);
