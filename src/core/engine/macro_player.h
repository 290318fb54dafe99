// The macro player: turns a macro's events into key and mouse-button input
// with the recorded delays, on the action thread.
#pragma once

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
// KEYEVENTF_EXTENDEDKEY for the 18 extended virtual keys, else 0.
uint32_t MacroKeyExtendedFlag(uint8_t virtualKey);
// The three fixed scan codes (PrintScreen, Pause, left Windows key), else
// mapped, the keyboard map's scan code.
uint8_t MacroKeyScanCode(uint8_t virtualKey, uint8_t mapped);
// mouse_event flag of a mouse-button code (0xF0 and up) for a press or a
// release.
uint32_t MacroMouseFlag(uint8_t key, bool press);
