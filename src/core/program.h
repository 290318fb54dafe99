// Everything the program keeps while it runs, grouped by the thread that owns
// it. The application builds one Program and every test builds a fresh one;
// code that needs a part of it gets that part by reference. Nothing of it
// lives in a process-wide variable.
#pragma once

#include "core/macros/macro.h"
#include "core/macros/macro_edit.h"
#include "core/macros/recorder.h"

struct Program {
    // Macros: the window thread edits and records; the action thread plays
    // the table's published snapshots.
    MacroTable macros;
    MacroRecorder recorder;
    MacroEditState macroEdit;
};
