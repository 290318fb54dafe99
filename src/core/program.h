// Everything the program keeps while it runs, grouped by the thread that owns
// it. The application builds one Program and every test builds a fresh one;
// code that needs a part of it gets that part by reference. Nothing of it
// lives in a process-wide variable.
#pragma once

#include "core/device/device.h"
#include "core/engine/animation.h"

struct Program {
    // The mouse connection and the animations: written by the window thread
    // (discovery, page) and their own threads, read from any thread through
    // their locks and atomics.
    MouseConnection device;
    Animations animations;
};
