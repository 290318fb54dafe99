// Display names of the key codes a macro event can hold, as the event list
// shows them.
#pragma once

#include <cstdint>
#include <string>

// UTF-8 name of a key code: virtual keys, the three mouse-button codes
// 0xF0..0xF2, and "不可录制" for every code without a name.
std::string GetKeyName(uint8_t code);
