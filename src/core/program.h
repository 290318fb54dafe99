// Everything the program keeps while it runs, grouped by the thread that owns
// it. The application builds one Program and every test builds a fresh one;
// code that needs a part of it gets that part by reference. Nothing of it
// lives in a process-wide variable.
#pragma once

#include "core/device/device.h"
#include "core/engine/animation.h"
#include "core/macros/macro.h"
#include "core/macros/macro_edit.h"
#include "core/macros/recorder.h"
#include "core/skin/picker.h"
#include "core/skin/skin_files.h"
#include "core/skin/window_shape.h"

struct Program {
    // The mouse connection and the animations: written by the window thread
    // (discovery, page) and their own threads, read from any thread through
    // their locks and atomics.
    MouseConnection device;
    Animations animations;

    // Window thread: the skin's tables and window shape (loaded at start-up),
    // and the state of the function picker and the warning dialog.
    SkinLayout skin;
    WindowShape shape;
    PickerState picker;
    WarningState warning;

    // Macros: the window thread edits and records; the action thread plays
    // the table's published snapshots.
    MacroTable macros;
    MacroRecorder recorder;
    MacroEditState macroEdit;
};
