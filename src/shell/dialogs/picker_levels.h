// The two-level function picker: frameless windows painted from the skin's
// picker images. The first level lists ten rows under the clicked button
// label; hovering one of its group rows (7 to 10) opens the second level
// beside it. A choice goes into the profile in memory and closes both: the
// second level tells the first (its chosen signal), which closes and tells
// its owner (chosen again). Escape, and the owner's ClosePickerWindows, close
// it without a choice.
#pragma once

#include "core/window/picker.h"
#include "core/window/pointer.h"
#include "shell/painting/dialog_paint.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

class PickerLevel;
class PickerSubLevel;
class MacroTable;

// The open picker of one owner window (null when none) and its second level.
struct PickerWindows {
    QPointer<PickerLevel> menu;
    QPointer<PickerSubLevel> subMenu;
};

// What a picker works on: the skin's function names, the picker state, the
// owner's picker windows, the edited profile the choice goes into and the
// macros the macro group lists. All five outlive the picker's windows.
struct PickerContext {
    const SkinLayout& skin;
    PickerState& state;
    PickerWindows& windows;
    Profile& profile;
    const MacroTable& macros;
};

class PickerLevel : public QWidget {
    Q_OBJECT
public:
    // A frameless window owned by owner (the main window), painted from the
    // images in skinDir, choosing the function of main entry editEntry (17 to
    // 22). It frees itself when closed.
    PickerLevel(QWidget* owner, const QString& skinDir, PickerContext picker, int editEntry);
    ~PickerLevel() override;

    const PickerSize& Size() const { return m_size; }
    // The second level that is shown now, or null.
    PickerSubLevel* SubMenu() const;
    // What the window shows now.
    QImage Render() const;
    // Opened by a key: the row of the button's current function (or the
    // first) is highlighted, for the arrows to go on from.
    void StartWithKeys();
    // For assistive tools: the rows, their labels, the highlighted row and
    // the row of the button's current function (0 for none); ActivateRow
    // does what Enter on the row does.
    int RowCount() const { return kMenuRowCount; }
    std::string RowLabel(int row) const;
    int HoverRow() const { return m_picker.state.menuHover; }
    int CurrentRow() const;
    void ActivateRow(int row);

signals:
    // A row gave the edited button a function; the picker is closing.
    void chosen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void LoadSkin();
    // Shows the second level of the hovered group beside this level, or none.
    void UpdateSubMenu();
    void CloseSubMenu();
    void SubLevelChosen();
    // A move or release that Qt delivers here while the button is held but
    // that happened over the second level goes to it.
    void ForwardToSubMenu(QMouseEvent* event);
    // Up, Down, Left, Right, Enter and Space; false for other keys.
    bool WalkWithKeys(int key);
    void HighlightRow(int row);
    // Opens the highlighted group's second level with a row of it highlighted.
    void OpenSubMenuWithKeys();

    QString m_skinDir;
    PickerContext m_picker;
    PickerSize m_size;
    DialogImages m_images;  // decoded when the level opens
    SkinText m_text;
    int m_subMenuGroup = kPickerNoRow;  // group the shown second level lists
    int m_editEntry;
};

class PickerSubLevel : public QWidget {
    Q_OBJECT
public:
    // The second level of first-level row group (7 to 10), owned by the first
    // level, choosing the function of main entry editEntry.
    PickerSubLevel(QWidget* owner, const QString& skinDir, PickerContext picker, int group, int editEntry);

    const PickerSize& Size() const { return m_size; }
    int Group() const { return m_group; }
    int Rows() const { return m_rows; }
    int HoverRow() const { return m_hoverRow; }
    QImage Render() const;
    // The keys' highlight, as a pointer move onto row would set it.
    void SetHoverRow(int row);
    // What a release on the highlighted row does: true when it chose.
    bool ChooseHovered();
    // For assistive tools, as on the first level.
    std::string RowLabel(int row) const;
    int CurrentRow() const;

signals:
    // A row gave the edited button a function; the first level closes both.
    void chosen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LoadSkin(const QString& skinDir);

    PickerContext m_picker;
    int m_group;
    int m_editEntry;
    int m_rows = 0;
    PickerSize m_size;
    DialogImages m_images;  // decoded when the level opens
    SkinText m_text;
    int m_hoverRow = kPickerNoRow;
    bool m_pressed = false;
};

// Opens the first level for main entry editEntry at the screen point at,
// owned by owner, closing an open one of picker.windows first.
void OpenPickerAt(QWidget* owner, const QString& skinDir, PickerContext picker, int editEntry, PopupPoint at);
// Closes the picker if it is still open.
void ClosePickerWindows(PickerWindows& windows);
