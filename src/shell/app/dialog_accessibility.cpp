// The accessible objects of the skin's dialogs: the picker's levels are
// menus whose rows are menu items, and the warning's answers are buttons.
// Each acts the way its keys do.
#include "shell/app/dialog_accessibility.h"

#include "core/window/keyboard.h"
#include "core/window/picker.h"
#include "shell/dialogs/picker_levels.h"
#include "shell/dialogs/warning_dialog.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include <vector>

namespace {

// The labels are UTF-8, which is what fromStdString decodes.
QString Q(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// ---------------------------------------------------------------- picker

class PickerRowAccessible;

// One level of the picker: a pop-up menu of its rows.
class PickerLevelAccessible : public QAccessibleWidget {
public:
    PickerLevelAccessible(QWidget* level) : QAccessibleWidget(level, QAccessible::PopupMenu) { }
    ~PickerLevelAccessible() override
    {
        for (QAccessible::Id id : m_rows)
            QAccessible::deleteAccessibleInterface(id);
    }
    int Rows() const
    {
        if (auto* menu = qobject_cast<PickerLevel*>(object()))
            return menu->RowCount();
        if (auto* sub = qobject_cast<PickerSubLevel*>(object()))
            return sub->Rows();
        return 0;
    }
    int childCount() const override { return Rows(); }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* focusChild() const override;

private:
    // Ids of the rows made so far: index i holds row i + 1. Mutable because the const child()
    // fills it on demand.
    mutable std::vector<QAccessible::Id> m_rows;
};

// A part painted inside a dialog window: it has no children and no object of
// its own, and its window and parent are the dialog's. The dialog may close
// while a screen reader still holds the part, so it is watched.
template <class Dialog> class DialogPartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The dialog is watched, not owned.
    explicit DialogPartAccessible(Dialog* dialog) : m_dialog(dialog) { }
    bool isValid() const override { return m_dialog; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_dialog ? m_dialog->windowHandle() : nullptr; }
    // Goes through Qt's lookup, so a part gets the same cached object for its dialog that other
    // callers get.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_dialog.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    // The base class requires this method; the text belongs to the skin, so a request to change it
    // is ignored.
    void setText(QAccessible::Text, const QString&) override { }
    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {QStringLiteral("Return")}; }

protected:
    QPointer<Dialog> m_dialog;
};

class PickerRowAccessible : public DialogPartAccessible<QWidget> {
public:
    PickerRowAccessible(QWidget* level, int row) : DialogPartAccessible(level), m_row(row) { }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !m_dialog)
            return {};
        if (auto* menu = qobject_cast<PickerLevel*>(m_dialog.data()))
            return Q(menu->RowLabel(m_row));
        if (auto* sub = qobject_cast<PickerSubLevel*>(m_dialog.data()))
            return Q(sub->RowLabel(m_row));
        return {};
    }
    QRect rect() const override
    {
        if (!m_dialog)
            return {};
        const PickerSize size = Size();
        return QRect(m_dialog->mapToGlobal(QPoint(0, (m_row - 1) * size.rowHeight)), QSize(size.width, size.rowHeight));
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!m_dialog) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.checkable = true;
        int hover = kPickerNoRow, current = 0;
        if (auto* menu = qobject_cast<PickerLevel*>(m_dialog.data())) {
            hover = menu->HoverRow();
            current = menu->CurrentRow();
            s.hasPopup = IsSubMenuGroup(m_row);
        } else if (auto* sub = qobject_cast<PickerSubLevel*>(m_dialog.data())) {
            hover = sub->HoverRow();
            current = sub->CurrentRow();
        }
        s.focused = hover == m_row;
        s.hotTracked = hover == m_row;
        s.checked = current == m_row;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    void doAction(const QString& name) override
    {
        if (name != pressAction() || !m_dialog)
            return;
        QPointer<QWidget> level = m_dialog;
        const int row = m_row;
        QMetaObject::invokeMethod(
            m_dialog.data(),
            [level, row] {
                if (auto* menu = qobject_cast<PickerLevel*>(level.data())) {
                    menu->ActivateRow(row);
                } else if (auto* sub = qobject_cast<PickerSubLevel*>(level.data())) {
                    sub->SetHoverRow(row);
                    sub->ChooseHovered();
                }
            },
            Qt::QueuedConnection);
    }

private:
    PickerSize Size() const
    {
        if (auto* menu = qobject_cast<PickerLevel*>(m_dialog.data()))
            return menu->Size();
        if (auto* sub = qobject_cast<PickerSubLevel*>(m_dialog.data()))
            return sub->Size();
        return {};
    }

    // Counts from 1, unlike the child index.
    int m_row;
};

QAccessibleInterface* PickerLevelAccessible::child(int index) const
{
    if (index < 0 || index >= Rows())
        return nullptr;
    // Fills the gap up to the wanted index, which keeps index and row in step: if the first
    // request is for index 2, rows 1, 2 and 3 are made and row 3 is returned. Later requests find
    // the same objects by id.
    while (static_cast<int>(m_rows.size()) <= index)
        m_rows.push_back(QAccessible::registerAccessibleInterface(
            new PickerRowAccessible(widget(), static_cast<int>(m_rows.size()) + 1)));
    return QAccessible::accessibleInterface(m_rows[static_cast<size_t>(index)]);
}

int PickerLevelAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // Comparing pointers works because child() returns the same registered object for an index
    // each time. The search makes rows that don't exist yet.
    for (int i = 0; i < childCount(); ++i)
        if (this->child(i) == child)
            return i;
    return -1;
}

QAccessibleInterface* PickerLevelAccessible::focusChild() const
{
    // Null when no row is highlighted.
    for (int i = 0; i < childCount(); ++i)
        if (QAccessibleInterface* c = child(i); c && c->state().focused)
            return c;
    return nullptr;
}

// ---------------------------------------------------------------- warning

class WarningPartAccessible : public DialogPartAccessible<WarningDialog> {
public:
    WarningPartAccessible(WarningDialog* dialog, int entry) : DialogPartAccessible(dialog), m_entry(entry) { }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && m_dialog ? Q(m_dialog->Skin().warningLabels[static_cast<size_t>(m_entry)])
                                                  : QString();
    }
    QRect rect() const override
    {
        if (!m_dialog)
            return {};
        const SkinRect& r = m_dialog->Skin().warningRects[static_cast<size_t>(m_entry)];
        return QRect(m_dialog->mapToGlobal(QPoint(r.x, r.y)), QSize(r.width, r.height));
    }
    QAccessible::Role role() const override
    {
        return m_entry == kWarnOk || m_entry == kWarnCancel ? QAccessible::PushButton : QAccessible::StaticText;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!m_dialog) {
            s.invalid = true;
            return s;
        }
        if (role() == QAccessible::PushButton) {
            s.focusable = true;
            s.focused = m_dialog->Highlighted() == m_entry + 1;
        }
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface && role() == QAccessible::PushButton
            ? static_cast<QAccessibleActionInterface*>(this)
            : nullptr;
    }
    void doAction(const QString& name) override
    {
        if (name != pressAction() || !m_dialog)
            return;
        QPointer<WarningDialog> dialog = m_dialog;
        const int hover = m_entry + 1;
        QMetaObject::invokeMethod(
            m_dialog.data(),
            [dialog, hover] {
                if (dialog)
                    dialog->Answer(hover);
            },
            Qt::QueuedConnection);
    }

private:
    int m_entry;
};

class WarningAccessible : public QAccessibleWidget {
public:
    explicit WarningAccessible(WarningDialog* dialog)
        : QAccessibleWidget(dialog, QAccessible::AlertMessage), m_dlg(dialog)
    {
        for (int e = 0; e < kWarnEntryCount; ++e)
            m_parts.push_back(QAccessible::registerAccessibleInterface(new WarningPartAccessible(dialog, e)));
    }
    ~WarningAccessible() override
    {
        for (QAccessible::Id id : m_parts)
            QAccessible::deleteAccessibleInterface(id);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && m_dlg)
            return Q(m_dlg->Skin().warningLabels[2]);
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return static_cast<int>(m_parts.size()); }
    QAccessibleInterface* child(int index) const override
    {
        return index >= 0 && index < childCount()
            ? QAccessible::accessibleInterface(m_parts[static_cast<size_t>(index)])
            : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child)
                return i;
        return -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* c = child(i); c && c->state().focused)
                return c;
        return nullptr;
    }

private:
    QPointer<WarningDialog> m_dlg;
    std::vector<QAccessible::Id> m_parts;
};

}  // namespace

QAccessibleInterface* DialogAccessibleFor(const QString& className, QObject* object)
{
    if (className == QLatin1String("PickerLevel") || className == QLatin1String("PickerSubLevel"))
        if (auto* w = qobject_cast<QWidget*>(object))
            return new PickerLevelAccessible(w);
    if (className == QLatin1String("WarningDialog"))
        if (auto* w = qobject_cast<WarningDialog*>(object))
            return new WarningAccessible(w);
    return nullptr;
}
