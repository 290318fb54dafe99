/*
 * Connects the main window's picker and warning hooks to the dialogs; the skin folder is read when
 * a dialog opens, not when the hooks are installed.
 */
#include "dialogs/picker_hooks.h"

#include "app/main_dialog.h"
#include "dialogs/menu_dlg.h"
#include "dialogs/warning_dlg.h"
#include "profile/paths.h"

namespace {

QString SkinDir() { return QString::fromStdString(g_strSkinDir); }

}  // namespace

void InstallPickerDialogs(CKVO_TarvoDlg& window)
{
    window.functionPickerOpener = [](CKVO_TarvoDlg& owner) { OpenMenuDlg(&owner, SkinDir()); };
    window.functionPickerCloser = [] { CloseMenuDlg(); };
    window.warningDialog = [](CKVO_TarvoDlg&) { return RunWarningDlg(SkinDir()); };
}
