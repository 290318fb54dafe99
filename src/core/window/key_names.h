// Display names of the key codes a macro event can hold, as the event list
// shows them: the names printed on the keys, in the interface's language.
// The macro file keeps the codes, so the names never reach it.
#pragma once

#include <cstdint>
#include <string>

class Texts;

// UTF-8 name of a key code: virtual keys, the three mouse-button codes
// 0xF0..0xF2, and "不可录制" (not recordable) for every code without a name;
// in the language of texts (null: the source texts).
std::string GetKeyName(const Texts* texts, uint8_t code);
