// What the main window holds of its own while it exists: the skin's tables
// and window outline (loaded when the window is made), the function picker's
// and the warning dialog's state. The window owns it and it goes with the
// window; a window made again starts from the skin. The driver's state (the
// profile, the macros, the mouse) is the session's Program, not this.
#pragma once

#include "core/window/picker.h"
#include "core/window/skin_files.h"
#include "core/window/window_shape.h"

// Window thread only.
struct WindowModel {
    SkinLayout skin;
    WindowShape shape;
    PickerState picker;
    WarningState warning;
};
