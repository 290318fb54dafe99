// The one table between Windows virtual keys and Linux input: the X key
// symbol a virtual key stands for, the key's position on a US keyboard (Linux
// evdev code; X key code = evdev code + 8) and the scan code Windows gives it
// on a US layout. XTest playback maps virtual keys to X key codes through it,
// uinput playback to evdev codes, and the recorder maps X key events back to
// virtual keys through the same table.
#pragma once

#include <cstdint>
#include <span>

struct _XDisplay;  // Display of Xlib, so that this header needs no X header

// How an entry may be used.
enum VkKeyUse : uint8_t {
    VK_USE_SEND = 1,    // virtual key -> X key (playback)
    VK_USE_RECORD = 2,  // X key -> virtual key (recording)
    VK_USE_BOTH = VK_USE_SEND | VK_USE_RECORD,
    // Sent by its US position first (digits, punctuation), so that the key
    // sits where Windows puts it whatever layout the X server has; other
    // keys are found by their key symbol first.
    VK_USE_POSITION = 4,
};

struct VkKeyEntry {
    uint8_t vk;
    uint32_t keysym;  // X key symbol, 0 when X has none
    uint16_t evdev;   // Linux key code of the US position, 0 when none fits X
    uint8_t scan;     // MapVirtualKey(vk, 0) on a US keyboard, 0 when none
    uint8_t use;      // VkKeyUse bits
};

// The whole table, for tests and tools.
std::span<const VkKeyEntry> VkKeyTable();

// Virtual key -> what playback sends. 0 when the key has no X counterpart.
uint32_t KeysymOfVirtualKey(uint8_t vk);
// X key code of the key's US position (evdev + 8), 0 when none.
uint8_t PositionKeycodeOfVirtualKey(uint8_t vk);
// The Linux evdev key code playback sends for vk through uinput, 0 when the
// key has no evdev counterpart.
uint16_t EvdevCodeOfVirtualKey(uint8_t vk);
// The Windows scan code of the key on a US keyboard (what MapVirtualKey with
// map type 0 gives), 0 when Windows gives none.
uint8_t WindowsScanCodeOf(uint8_t vk);

// X -> virtual key, 0 when the table has no entry. Side-specific keys give
// the side-specific virtual keys (Shift_L -> VK_LSHIFT), as a Windows
// low-level keyboard hook reports them.
uint8_t VirtualKeyOfKeysym(uint32_t keysym);
// By US position only (the X key code of a key event), 0 when none.
uint8_t VirtualKeyOfPositionKeycode(uint8_t keycode);

// With a live connection: the X key code to send for vk on this server's
// keymap (0 when the server has no key for it), and the virtual key of a key
// event's key code (its unshifted key symbol first, then its position).
uint8_t XKeycodeOfVirtualKey(_XDisplay* display, uint8_t vk);
uint8_t VirtualKeyOfXKeycode(_XDisplay* display, uint8_t keycode);
