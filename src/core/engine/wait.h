// Time for the action engine: the given clock, or without one (tests and
// tools that have none) a plain steady-clock wait.
#pragma once

#include "core/ports.h"

Clock::TimePoint EngineNow(Clock* clock);
// False when the clock was interrupted (shutdown): the caller ends its work.
bool EngineSleepUntil(Clock* clock, Clock::TimePoint deadline);
// The same, ending early once cancel is nonzero.
bool EngineSleepUntilCancelled(Clock* clock, Clock::TimePoint deadline, const std::atomic<uint8_t>& cancel);
