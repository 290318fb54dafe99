// The main window: a frameless skinned window whose face is painted from the
// skin, worked with the pointer, hidden to the tray and closed through
// ShutDown, which ends the driver session. It is a view of the session, made
// when it is first asked for (window_on_demand.h): the threads, the mouse and
// the start-up (start_up.h) are the session's, the window loads only its
// skin into its own WindowModel; the tray icon is a view of its own
// (tray_icon.h).
#pragma once

#include "core/profile/profile.h"
#include "core/session/driver_session.h"
#include "core/window/pointer.h"
#include "core/window/window_model.h"
#include "shell/painting/skin_painter.h"

#include "shell/app/qt_ui.h"
#include "shell/controls/editable_list_box.h"
#include "shell/dialogs/picker_levels.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class AdvancedPage;
class QAction;
class QMenu;
class QtUi;
class SettingsItems;
class WindowKeys;
struct Program;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // session is the driver the window shows (its state the window works
    // on); ui is the Ui port the program uses (its owner window is set here).
    MainWindow(DriverSession& session, QtUi& ui, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The window's own start: its skin (layout, warning layout, outline and
    // painter). False, after a message, when a skin file is missing or
    // refused. The session's start-up is the program's (start_up.h).
    bool LoadSkin();
    // The profile the start-up sends the mouse (DriverSession::FinishStartUp).
    // The window asks for it after its first frame, so that it shows as soon
    // as it can, and before the first input reaches it.
    void FinishStartUp();
    bool StartUpFinished() const { return !m_session.StartUpPending(); }

    // The items the window menu shares with the tray menu (none: the menu
    // shows only its own).
    void SetSettingsItems(SettingsItems* items) { m_settings = items; }

    // Hidden to the tray (minimised where there is no tray to come back from).
    void HideToTray();
    // What a window made again shows as this one did: its place and what
    // the advanced page's boxes hold that the session does not (the name and
    // repeat count typed, the event line selected), and the status line's word.
    struct View {
        QPoint position;
        PointerState pointer;
        bool advancedControls = false;
        QString macroName;
        QString repeatCount;
        int eventRow = -1;
        int focusedControl = -1;  // of the advanced page's four, in the order they are made
    };
    View SaveView() const;
    // Before the first show of a window made again.
    void RestoreView(const View& view);
    // Nothing is open in the window that lives only in it: no dialog or menu
    // of its own, no picker, no event line in edit, no recording.
    bool CanBeFreed() const;
    // The session ended (goodbye to the mouse, pointer speed 10, workers
    // stopped and joined), window closed. Runs once; later calls do nothing.
    void ShutDown();
    bool IsShutDown() const { return m_shutDown; }
    void ExitFromTray();
    // Before something that would throw away the edits on screen (another
    // profile, the end): when there are any, asks once whether to save them.
    // True when the caller may go on (no edits, saved, or discarded); false
    // when the user keeps them (cancel, or a save that failed).
    bool SettleUnsavedEditsAskingFirst();
    // The window menu's close and the tray's exit: ShutDown, once the edits
    // on screen are settled.
    void CloseAfterAsking();
    // The tray menu's profile item: profile number chosen and applied, as the
    // script command does; edits on screen nobody saved are asked about first.
    void ApplyTrayProfile(int number);
    // A click or double click on the tray icon: hides a shown window, shows
    // a hidden or minimised one.
    void ToggleFromTray();
    // A second start of the program asked for the window.
    void ShowAndRestore();
    void ShowAbout();
    void ShowSystemMenu(const QPoint& globalPos);

    SkinPainter& Painter() { return *m_painter; }
    // The page as the next repaint shows it, composed anew.
    QImage RenderCanvas();
    // Brings the kept page image up to the current state and repaints what
    // changed only: at once, or (later) from the event loop.
    void RefreshFace(bool now = false);

    // Child controls of the advanced page (null while another page shows).
    QLineEdit* EditRepeat() const { return m_controlsShown ? m_editRepeat : nullptr; }
    QLineEdit* EditMacroName() const { return m_controlsShown ? m_editMacroName : nullptr; }
    QListWidget* ListMacros() const { return m_controlsShown ? m_listMacros : nullptr; }
    EditableListBox* ListEvents() const { return m_controlsShown ? m_listEvents : nullptr; }

    // The advanced page's macro editing.
    AdvancedPage& Advanced() { return *m_advanced; }

    // The pointer, page and picker state the pointer rules work on.
    PointerState& Pointer() { return m_pointer; }
    const PointerState& Pointer() const { return m_pointer; }
    // Carries out what a pointer rule returned, in order; a question's answer
    // goes to the rule's continuation and its commands run in its place.
    void Execute(const WindowCommands& commands);
    void Minimize();
    Program& State() { return m_program; }
    // The window's own state: the skin, the outline, the picker's and the warning's.
    WindowModel& Model() { return m_model; }
    const WindowModel& Model() const { return m_model; }
    PointerParts Parts();
    // A key's click on the entry at (x, y): the pointer's press and release
    // there, through the same rules as the mouse's.
    void ClickByKey(int32_t x, int32_t y);
    WindowKeys& Keys() { return *m_keys; }

signals:
    // The window is gone; exitCode 1 after a failed start-up.
    void finished(int exitCode);
    // The window goes to the tray: the icon must be there to bring it back.
    void hidingToTray();
    // The window went to the tray (it is hidden now).
    void hiddenToTray();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Hidden (to the tray), the window keeps no picture of its face: the
    // skin's images and the composed pages are read and made again when it
    // shows.
    void hideEvent(QHideEvent* event) override;

private:
    bool LoadWindowShape();
    void EndWindow(int exitCode);
    // What the session did, shown: the face, the tray, the start-up's end.
    void SessionChanged(const SessionEvent& event);
    void StyleControl(QWidget* control);
    void Invalidate(bool paintRegionOnly);
    void ExecuteOne(const WindowCommand& command);
    void BeginWindowDrag(int32_t x, int32_t y);
    // The advanced page's controls are made on its first visit and then
    // only shown and hidden: making them (their style sheets) cost a page
    // switch far more than its paint.
    void CreateChildControls();
    void HideChildControls();
    void DestroyChildControls();
    PopupPoint WindowOrigin();
    PickerContext Picker();
    // Save, discard or cancel: the question about the edits nobody saved.
    UnsavedAnswer AskAboutUnsavedEdits();

    DriverSession& m_session;
    std::size_t m_sessionListener = 0;
    Program& m_program;  // the session's state: the profile, the macros, the mouse
    QtUi& m_ui;
    WindowModel m_model;
    PointerState m_pointer;
    WindowKeys* m_keys = nullptr;  // a child object
    // The function picker this window opened, if it is still open.
    PickerWindows m_pickerWindows;
    std::unique_ptr<SkinPainter> m_painter;
    // The start-up's profile was asked for after the first frame.
    bool m_startApplyQueued = false;
    // The driver runs: the face showed it.
    bool m_startUpAnnounced = false;
    bool m_shutDown = false;
    bool m_startFailed = false;
    bool m_askingAboutEdits = false;  // the question is open: a second close waits for its answer

    SettingsItems* m_settings = nullptr;
    AdvancedPage* m_advanced = nullptr;

    QPointer<QLineEdit> m_editRepeat;
    QPointer<QLineEdit> m_editMacroName;
    QPointer<QListWidget> m_listMacros;
    QPointer<EditableListBox> m_listEvents;
    bool m_controlsShown = false;
    QPointer<QWidget> m_controlFocus;  // the page's control that had the focus when it was left
    bool m_layoutControls = false;     // shown since the last command list: lay them out before its paint

    // What RefreshFace asked Qt to repaint and no paint has drawn yet, and
    // the page the last request showed (a new page repaints everything).
    QRegion m_dirty;
    int m_facePage = -1;
    // The synchronous repaints a command list asks for are done once, at its end.
    int m_executeDepth = 0;
    bool m_faceRefreshQueued = false;  // a change of the advanced page waits for the next turn
    bool m_repaintNow = false;

    // Moving the window by hand where the platform cannot (no window manager).
    bool m_dragging = false;
    QPoint m_dragOffset;
};
