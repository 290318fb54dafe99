// Everything the program keeps while it runs, grouped by the thread that owns
// it. The application builds one Program and every test builds a fresh one;
// code that needs a part of it gets that part by reference. Nothing of it
// lives in a process-wide variable.
#pragma once

#include "core/device/applied_profile.h"
#include "core/device/driver_state.h"
#include "core/profile/paths.h"
#include "core/profile/profile.h"

struct Program {
    // Set once at start-up, before any worker thread starts; read-only after.
    ProgramPaths paths;

    // Window thread: the profile the user edits.
    Profile profile;

    // Published by apply (window thread) and by DPI buttons (action thread);
    // read as immutable copies by the action thread, the listener and the
    // LED preview.
    AppliedProfileStore applied;

    // Listener, action thread, apply and the blink thread: atomics only.
    DriverHandover handover;
};
