// Connects the main window's picker and warning entry points to the dialogs.
#pragma once

class CKVO_TarvoDlg;

// The picker opens under the clicked label owned by window, closes when the
// window asks, and the warning runs before the last primary click changes;
// all drawn from the skins folder of the running program.
void InstallPickerDialogs(CKVO_TarvoDlg& window);
