// The advanced page's macro editing: the macro list and the event list kept
// in step with the macro table, the page's macro buttons (add, delete, repeat
// count, repeat mode, record), and the event list's context menu with its
// insert, delete and modify-delay commands. The rules are the core's
// (core/macros/macro_edit.h, core/macros/recorder.h); this drives the Qt controls.
//
// The main window owns the four child controls and creates them when the
// page is first entered; it hands them over with AttachControls and calls the
// handlers below for the page's buttons. Everything runs on the window's
// thread.
#pragma once

#include "core/macros/macro_edit.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <memory>

class Dialogs;
class EditableListBox;
class KeyRecorder;
class QLineEdit;
class QListWidget;
class QWidget;
struct Program;

class AdvancedPage : public QObject {
    Q_OBJECT
public:
    // program holds the macro table, the recorder and the editor state the
    // page works on. window is the main window: it owns the page's questions
    // and context menu (asked through dialogs), its key events are the
    // recorder's and its right-button releases open the menu.
    AdvancedPage(Program& program, QWidget* window, Dialogs& dialogs, QObject* parent = nullptr);
    ~AdvancedPage() override;

    // The page's controls were created (null ones: the page is left).
    void AttachControls(
        QLineEdit* editRepeat, QLineEdit* editMacroName, QListWidget* listMacros, EditableListBox* listEvents);
    // The page was left: its controls stay, hidden, and a delay edit that was
    // open is dropped unapplied.
    void PageLeft() { m_delayEditOpen = false; }
    // Page entered, macro file loaded, factory reset.
    void RefillMacroList();
    // The macro list's selection changed.
    void ShowSelectedMacro();
    // The event list shows macro m.
    void ShowMacroEvents(int m);
    // Appends the lines of event j of macro m to the event list.
    void AddEventLine(int m, int j);

    // The page's buttons 2 to 6.
    void AddMacro();
    void DeleteMacro();
    void ToggleRecording();
    // Stops a recording that runs (the program ends), keeping what it recorded.
    void StopRecording();
    void ApplyRepeatCount();
    void ToggleRepeatMode();

    // A right-button release anywhere in the main window while the page
    // shows and no recording runs (globalPos: the pointer on the screen).
    void OpenEventContextMenu(const QPoint& globalPos);
    // A command of the context menu.
    void RunMenuCommand(MenuCommand command);
    void InsertEvent(const InsertCommand& command);
    void DeleteEvent();
    void ModifyDelay();
    // The event list's in-place edit ended (kept or cancelled).
    int FinishEventEdit();

    KeyRecorder& Recorder() { return *m_recorder; }

signals:
    // The window's face may show something else now (the key counters, the
    // record and repeat-mode buttons); the main window repaints what changed.
    void faceChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int MacroListSelection() const;
    bool PageShows() const;
    // Every completed change of the table goes to the working macro file at
    // once; while a recording runs, its stop saves them all.
    void SaveMacros();

    Program& m_program;
    QPointer<QWidget> m_window;
    Dialogs& m_dialogs;
    QPointer<QLineEdit> m_editRepeat;
    QPointer<QLineEdit> m_editMacroName;
    QPointer<QListWidget> m_listMacros;
    QPointer<EditableListBox> m_listEvents;
    std::unique_ptr<KeyRecorder> m_recorder;
    // An edit of a delay line opened by the modify-delay command is open;
    // edits opened otherwise (Ctrl+A typed into the list) are not applied.
    bool m_delayEditOpen = false;
};
