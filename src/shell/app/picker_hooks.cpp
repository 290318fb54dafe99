#include "shell/app/picker_hooks.h"

#include "shell/app/main_dialog.h"
#include "shell/dialogs/menu_dlg.h"
#include "shell/dialogs/warning_dlg.h"
#include "core/program.h"

namespace {

QString SkinDir(CKVO_TarvoDlg& owner) { return QString::fromStdString(owner.State().paths.skinDir); }

}  // namespace

void InstallPickerDialogs(CKVO_TarvoDlg& window)
{
    window.functionPickerOpener = [](CKVO_TarvoDlg& owner) {
        OpenMenuDlg(&owner, owner.State().profile, SkinDir(owner), owner.Pointer().editEntry, owner.Pointer().popup);
    };
    window.functionPickerCloser = [] { CloseMenuDlg(); };
    window.warningDialog = [](CKVO_TarvoDlg& owner) { return RunWarningDlg(SkinDir(owner), owner.Pointer().popup); };
}
