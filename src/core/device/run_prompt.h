// The two flags of the run prompt's blink. The animations own them; apply
// arms them and the listener clears them at the run click, so they live
// below both.
#pragma once

#include <atomic>

struct RunPromptBlink {
    // Blink phase: written by the blink thread, apply and the listener, read
    // by painting.
    std::atomic<bool> on{false};
    // A blink thread was started for the current run prompt: set by apply,
    // cleared by the listener at the run click.
    std::atomic<bool> started{false};
};
