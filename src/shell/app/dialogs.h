// The questions and dialogs the window and its pages put to the user: one
// port, carried out with Qt's modal boxes in the program (QtDialogs) and
// answered from a script in the tests (tests/support/fake_dialogs.h). Each
// runs on the window's thread, owned by parent, and returns the answer.
#pragma once

#include "core/macros/menu_command.h"
#include "core/window/pointer.h"

#include <QPoint>
#include <QString>

#include <optional>

class QWidget;

// A file dialog: an existing file to open, or a name to save under.
struct FileQuestion {
    bool save = false;
    QString filter;         // translated, Qt-style: "宏文件 (*.dat)"
    QString defaultSuffix;  // added to a name typed without one
    QString fileName;       // offered by a save dialog
    QString folder;         // where the dialog starts
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message with an OK button.
    virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
    // The path of the file chosen; nullopt when the user cancels.
    virtual std::optional<QString> ChooseFile(QWidget* parent, const FileQuestion& question) = 0;
    // Before the factory reset overwrites every profile and the macro file:
    // true goes on.
    virtual bool ConfirmReset(QWidget* parent) = 0;
    // Profile number holds edits nobody saved: save, discard or cancel.
    virtual UnsavedAnswer AskAboutUnsavedEdits(QWidget* parent, int number) = 0;
    // Before a macro that buttons play is deleted; question names them.
    // True deletes.
    virtual bool ConfirmMacroDelete(QWidget* parent, const QString& question) = 0;
    // The event list's context menu at globalPos: the command chosen, None
    // when the menu closed without one.
    virtual MenuCommand ChooseEventCommand(QWidget* parent, const QPoint& globalPos) = 0;
};
