// Time for the action engine: the Clock port when one is set, else a plain
// steady-clock wait (tests and tools that set no clock).
#pragma once

#include "core/ports.h"

Clock::TimePoint EngineNow();
// False when the clock was interrupted (shutdown): the caller ends its work.
bool EngineSleepUntil(Clock::TimePoint deadline);
// The same, ending early once cancel is nonzero.
bool EngineSleepUntilCancelled(Clock::TimePoint deadline, const std::atomic<uint8_t>& cancel);
