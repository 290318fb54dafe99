// The macro player: turns a macro's events into key and mouse-button input
// with the recorded delays, on the action thread.
#pragma once

#include "core/input_key.h"

#include <cstdint>

class Clock;
struct DriverHandover;
class MacroTable;
struct Ports;

// Passes played in hold mode (play while the button is held).
constexpr int HOLD_MODE_PASSES = 100000;

// Plays macro m (0 <= m < the published count) of the table's latest
// published snapshot through the InputSink and Clock ports; each event is
// read from the snapshot published at the time it is played. macroMode is
// the applied profile's (nonzero: play while the button is held,
// HOLD_MODE_PASSES passes at most). Returns when every pass is done, when
// the hand-over's stopMacro was seen after an event or a pass, or when the
// clock is interrupted (shutdown). A playback
// that ends early releases the keys and mouse buttons it pressed and had not
// released yet, last pressed first, so nothing stays held down.
void PlayMacro(const Ports& ports, DriverHandover& handover, const MacroTable& macros, int m, int macroMode);
// Ends the playback running now at once, in the middle of a delay, releasing
// what it holds (the mouse went away). An ordinary stop request waits for
// the current delay; this one does not. A later playback starts afresh.
void CutRunningMacro(DriverHandover& handover, Clock* clock);

// What one macro event becomes (pure; used by the player and its tests).
// Whether the player sends a virtual key with the extended-key flag: for 18
// keys (the arrows and the six keys above them, the right Ctrl, Alt and
// Shift, the left Windows key, the menu key, Print Screen, Num Lock and the
// number pad's /).
bool MacroKeyIsExtended(uint8_t virtualKey);
// The input key a macro's virtual key is sent as; InputKey::NoKey (nothing
// is sent) for a code that stands for no key.
InputKey MacroKeyOf(uint8_t virtualKey);
// The mouse button of a mouse-button code (0xF0 and up): 0xF0 the left,
// 0xF1 the right, 0xF2 and every code above it the middle one.
MouseButton MacroMouseButton(uint8_t code);
