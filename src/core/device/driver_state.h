// The flags that the listener, the action thread, apply and the animations
// share. Every one is an atomic: several threads read and write them.
#pragma once

#include "core/profile/profile.h"

#include <atomic>
#include <cstdint>

// 1 = button events are acted on; 0 = waiting for the run click. Starts at 1.
extern std::atomic<uint8_t> g_bDriverRunning;
// Button (1 to 6) named by the run prompt.
extern std::atomic<int> g_nRunButton;

// Listener -> action thread hand-over. The listener stores the code first and
// then the flag with release order; the reader loads the flag with acquire and
// only then the code. Only the listener sets the flags, only the action thread
// clears them.
extern std::atomic<int> g_bButtonEvent;
extern std::atomic<uint8_t> g_byButtonEventCode;
extern std::atomic<int> g_bStopMacro;

// g_anDpiAction (per button, set by apply) is declared with the profile
// variables in core/profile/profile.h, included here for the action thread.

// Called by the listener after it stored code and flag: wakes a thread blocked
// in WaitForButtonEvent. Also used to make such a thread look at its stop flag.
void NotifyButtonEvent();

// Blocks until g_bButtonEvent is set (returns true) or stop is true (returns
// false). Call NotifyButtonEvent() after setting stop. An event raised just
// before the call is seen at once, so none is lost.
bool WaitForButtonEvent(const std::atomic<bool>& stop);

// Back to the state of program start, for tests.
void ResetDriverState();
