/*
 * Gives the main window three callbacks that open and close the menu dialog and run the warning
 * dialog; the skin folder is read at each call, not when the callbacks are installed.
 */
#include "shell/app/picker_hooks.h"

#include "shell/app/main_dialog.h"
#include "shell/dialogs/menu_dlg.h"
#include "shell/dialogs/warning_dlg.h"
#include "core/profile/paths.h"
#include "core/program.h"

namespace {

QString SkinDir() { return QString::fromStdString(g_strSkinDir); }

}  // namespace

void InstallPickerDialogs(CKVO_TarvoDlg& window)
{
    // The window comes in as owner, so the callback captures no reference to it.
    window.functionPickerOpener = [](CKVO_TarvoDlg& owner) {
        OpenMenuDlg(owner.State().macros, &owner, SkinDir(), owner.Pointer().editEntry, owner.Pointer().popup);
    };
    window.functionPickerCloser = [] { CloseMenuDlg(); };
    window.warningDialog = [](CKVO_TarvoDlg& owner) { return RunWarningDlg(SkinDir(), owner.Pointer().popup); };
}
