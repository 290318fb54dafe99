// The one table between the program's input keys and Linux input: the X key symbol
// an input key stands for, and the key's position on a US keyboard (Linux evdev
// code; X key code = evdev code + 8). XTest playback maps input keys to X key codes
// through it, uinput playback to evdev codes, and the recorder maps X key
// events back to input keys through the same table.
#pragma once

#include "core/input_key.h"

#include <cstdint>
#include <span>

struct _XDisplay;  // Display of Xlib, so that this header needs no X header

// How an entry may be used.
enum KeyMapUse : uint8_t {
    KEYMAP_SEND = 1,    // InputKey -> X key (playback)
    KEYMAP_RECORD = 2,  // X key -> InputKey (recording)
    KEYMAP_BOTH = KEYMAP_SEND | KEYMAP_RECORD,
    // Sent by its US position first (digits, punctuation), so that the key
    // sits where a US keyboard has it whatever layout the X server has;
    // other keys are found by their key symbol first.
    KEYMAP_POSITION = 4,
};

struct KeyMapEntry {
    InputKey key;
    uint32_t keysym;  // X key symbol, 0 when X has none
    uint16_t evdev;   // Linux key code of the US position, 0 when none fits X
    uint8_t use;      // KeyMapUse bits
};

// The whole table, for tests and tools.
std::span<const KeyMapEntry> KeyMapTable();

// InputKey -> what playback sends; 0 when the key has no X counterpart (and for
// InputKey::NoKey and values outside the enum).
uint32_t KeysymOfKey(InputKey key);
// X key code of the key's US position (evdev + 8), 0 when none.
uint8_t PositionKeycodeOfKey(InputKey key);
// The Linux evdev key code playback sends for the key through uinput, 0 when
// the key has no evdev counterpart.
uint16_t EvdevCodeOfKey(InputKey key);

// X -> InputKey, InputKey::NoKey when the table has no entry. Side-specific keys give
// the side-specific keys (Shift_L -> LeftShift).
InputKey KeyOfKeysym(uint32_t keysym);
// By US position only (the X key code of a key event), InputKey::NoKey when none.
InputKey KeyOfPositionKeycode(uint8_t keycode);

// With a live connection: the X key code to send for the key on this
// server's keymap (0 when the server has no key for it), and the input key of a
// key event's key code and modifier state (its unshifted key symbol first, the
// number pad's digits while Num Lock is on, then its position).
uint8_t XKeycodeOfKey(_XDisplay* display, InputKey key);
InputKey KeyOfXKeycode(_XDisplay* display, uint8_t keycode, unsigned int state);
