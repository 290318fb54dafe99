// The Dialogs port with Qt's modal boxes, in the program's dark style.
#pragma once

#include "shell/app/dialogs.h"

#include <memory>

class PopupMenu;

class QtDialogs : public Dialogs {
public:
    QtDialogs();
    ~QtDialogs() override;

    void ShowMessage(QWidget* parent, const QString& text) override;
    std::optional<QString> ChooseFile(QWidget* parent, const FileQuestion& question) override;
    bool ConfirmReset(QWidget* parent) override;
    UnsavedAnswer AskAboutUnsavedEdits(QWidget* parent, int number) override;
    bool ConfirmMacroDelete(QWidget* parent, const QString& question) override;
    MenuCommand ChooseEventCommand(QWidget* parent, const QPoint& globalPos) override;

private:
    std::unique_ptr<PopupMenu> m_eventMenu;  // loaded on first use
};
