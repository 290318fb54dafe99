// EditableListBox: a list whose lines can be edited in place. On the
// character code 1 (Ctrl+A, or TypeCharacter(1) from the program) a small editor
// opens over the selected line; Return keeps the typed text, Escape cancels,
// and losing the focus, scrolling or resizing the list keep it. The list is
// generic: it knows nothing about what its lines mean.
//
// Signals, in the order they come:
//   rowEditChanged(index, oldText)  a line's text was replaced (notify style only)
//   rowEditDone()                   an edit ended, kept, unchanged or cancelled
// Ending an edit with Return or Escape (or by scrolling or resizing while the
// editor has the focus) takes the focus from the editor, which asks for a
// second end; that one changes nothing but sends rowEditDone() again, so a
// handler of rowEditDone() must be repeatable.
#pragma once

#include <QLineEdit>
#include <QListWidget>
#include <QString>

class EditableListBox;

// The in-place editor. It exists for the list's whole life and is shown only
// while an edit is open.
class RowEditor : public QLineEdit {
    Q_OBJECT
public:
    explicit RowEditor(QWidget* parent);

signals:
    // End the edit: keepText true keeps the typed text, false cancels.
    void rowEditEnd(bool keepText);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

class EditableListBox : public QListWidget {
    Q_OBJECT
public:
    // notifyChanges: report replaced lines through rowEditChanged. sorted: lines
    // added with AddLine, and edited lines, take their sorted place.
    explicit EditableListBox(QWidget* parent = nullptr, bool notifyChanges = true, bool sorted = false);
    ~EditableListBox() override;

    // A character typed into the list (a key press carrying text arrives
    // here too). Code 1 opens the editor over the selected line.
    void TypeCharacter(int character);

    // Opens the editor over the selected line when the last character was 1.
    void BeginEdit();
    // Closes the editor; with keepText the typed text replaces the line when it
    // differs. Does nothing when no edit is open.
    void EndEdit(bool keepText);

    // Adds a line at the end, or at its sorted place in a sorted list; returns
    // its index.
    int AddLine(const QString& text);
    // The selected line, or -1.
    int SelectedLine() const;

    bool IsEditing() const { return m_editOpen; }
    int EditItem() const { return m_editItem; }
    RowEditor* Editor() const { return m_edit; }
    bool HasSortStyle() const { return m_sort; }
    bool HasNotifyStyle() const { return m_notify; }

signals:
    void rowEditChanged(int row, const QString& oldText);
    void rowEditDone();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CloseEditor();

    RowEditor* m_edit = nullptr;  // child of the viewport, owned by Qt
    int m_editItem = -1;
    int m_pendingChar = 0;
    bool m_editOpen = false;
    bool m_notify = true;
    bool m_sort = false;
};
