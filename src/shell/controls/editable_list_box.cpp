#include "shell/controls/editable_list_box.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>

namespace {

// The character a key press types, the way the keyboard turns Ctrl+letter
// into a control character (Ctrl+A is 1); -1 when it types none.
int CharCodeOf(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods == Qt::ControlModifier && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
        return event->key() - Qt::Key_A + 1;
    if (mods & (Qt::AltModifier | Qt::MetaModifier))
        return -1;
    const QString text = event->text();
    if (text.isEmpty())
        return -1;
    return text.at(0).unicode();
}

bool IsReturn(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

// ---------------------------------------------------------------- RowEditor

RowEditor::RowEditor(QWidget* parent) : QLineEdit(parent)
{ }

void RowEditor::keyPressEvent(QKeyEvent* event)
{
    // Return and Escape act on release; their presses must not travel on to
    // the window, where they would close a dialog.
    if (IsReturn(event->key()) || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void RowEditor::keyReleaseEvent(QKeyEvent* event)
{
    if (!event->isAutoRepeat()) {
        if (IsReturn(event->key()))
            emit rowEditEnd(true);
        else if (event->key() == Qt::Key_Escape)
            emit rowEditEnd(false);
    }
    QLineEdit::keyReleaseEvent(event);
}

void RowEditor::focusOutEvent(QFocusEvent* event)
{
    // An opening pop-up menu takes no focus from the editor on other systems
    // either; every other focus loss keeps the typed text.
    if (event->reason() != Qt::PopupFocusReason)
        emit rowEditEnd(true);
    QLineEdit::focusOutEvent(event);
}

// ---------------------------------------------------------------- EditableListBox

EditableListBox::EditableListBox(QWidget* parent, bool notifyChanges, bool sorted)
    : QListWidget(parent), m_notify(notifyChanges), m_sort(sorted)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Only our own editor edits lines.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);

    m_edit = new RowEditor(viewport());
    m_edit->hide();
    connect(m_edit, &RowEditor::rowEditEnd, this, &EditableListBox::EndEdit);

    // Scrolling by the user (scroll bar, wheel) keeps the typed text; the
    // list's own scrolling to a selected line does not count.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { EndEdit(true); });
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { EndEdit(true); });
}

EditableListBox::~EditableListBox()
{
    // No signals from the editor while the list is half destroyed.
    m_edit->disconnect(this);
}

void EditableListBox::keyPressEvent(QKeyEvent* event)
{
    const int code = CharCodeOf(event);
    if (code >= 0)
        TypeCharacter(code);
    QListWidget::keyPressEvent(event);
}

void EditableListBox::TypeCharacter(int character)
{
    m_pendingChar = character;
    BeginEdit();
}

void EditableListBox::BeginEdit()
{
    if (m_pendingChar != 1)
        return;
    m_pendingChar = 0;
    // A second request while editing ends the open edit first (kept), so
    // that one editor stands over one line.
    EndEdit(true);

    const int i = SelectedLine();
    QRect r(0, 0, 0, 0);
    if (i >= 0)
        r = visualItemRect(item(i));
    // The editor stands 2 pixels above and below the line.
    r = QRect(r.left(), r.top() - 2, r.width(), r.height() + 4);

    m_edit->setGeometry(r);
    m_edit->setFont(font());
    m_edit->setText(i >= 0 ? item(i)->text() : QString());
    m_edit->selectAll();
    m_editOpen = true;
    m_editItem = i;
    m_edit->show();
    m_edit->raise();
    m_edit->setFocus(Qt::OtherFocusReason);
}

void EditableListBox::EndEdit(bool keepText)
{
    if (!m_editOpen)
        return;
    // The owner may have removed lines while the editor was open.
    if (keepText && m_editItem >= 0 && m_editItem < count()) {
        const QString oldText = item(m_editItem)->text();
        const QString newText = m_edit->text();
        if (oldText != newText) {
            delete takeItem(m_editItem);
            if (m_sort) {
                m_editItem = AddLine(newText);
            } else {
                insertItem(m_editItem, newText);
            }
            setCurrentRow(m_editItem);
            if (m_notify)
                emit rowEditChanged(m_editItem, oldText);
        }
    }
    m_editItem = -1;
    CloseEditor();
    emit rowEditDone();
}

void EditableListBox::CloseEditor()
{
    if (!m_editOpen)
        return;
    // Closing a focused editor takes the focus from it first; the editor
    // then asks for an end of its own, which finds no line to change but
    // still reports the end (the second rowEditDone()).
    if (m_edit->hasFocus())
        setFocus(Qt::OtherFocusReason);
    m_editOpen = false;
    m_edit->hide();
}

void EditableListBox::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    EndEdit(true);
}

int EditableListBox::AddLine(const QString& text)
{
    int at = count();
    if (m_sort) {
        // A sorted list compares without regard to case; a line goes after
        // the lines equal to it.
        at = 0;
        while (at < count() && QString::compare(item(at)->text(), text, Qt::CaseInsensitive) <= 0)
            ++at;
    }
    insertItem(at, text);
    return at;
}

int EditableListBox::SelectedLine() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}
