#include "shell/app/accessibility.h"

#include "core/device/device.h"
#include "core/device/driver_state.h"
#include "core/macros/macro.h"
#include "core/profile/profile.h"
#include "core/program.h"
#include "core/window/animation.h"
#include "core/window/keyboard.h"
#include "core/window/paint_plan.h"
#include "shell/app/dialog_accessibility.h"
#include "shell/app/main_window.h"
#include "shell/app/window_keys.h"
#include "shell/painting/skin_painter.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>
#include <QWindow>

#include <map>
#include <tuple>
#include <vector>

namespace {

QString Q(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

QAccessible::Role RoleOf(EntryRole role)
{
    switch (role) {
    case EntryRole::Button:
        return QAccessible::PushButton;
    case EntryRole::MenuButton:
        return QAccessible::ButtonMenu;
    case EntryRole::CheckBox:
        return QAccessible::CheckBox;
    case EntryRole::Radio:
        return QAccessible::RadioButton;
    case EntryRole::RadioGroup:
        return QAccessible::Grouping;
    case EntryRole::Slider:
        return QAccessible::Slider;
    case EntryRole::PageTab:
        return QAccessible::PageTab;
    case EntryRole::Label:
        return QAccessible::StaticText;
    case EntryRole::StatusLine:
        return QAccessible::StatusBar;
    case EntryRole::Edit:
        return QAccessible::EditableText;
    case EntryRole::List:
        return QAccessible::List;
    }
    return QAccessible::NoRole;
}

// The window's page as the keyboard rules number it.
int PageOf(MainWindow& window)
{
    return window.State().animations.page.load();
}

// Runs a click after the assistive tool's call returned: a click may open a
// modal question, which must not hold the tool's request open.
void ClickLater(MainWindow* window, int page, EntryTable table, int index)
{
    QPointer<MainWindow> guard = window;
    QMetaObject::invokeMethod(
        window,
        [guard, page, table, index] {
            if (!guard || guard->IsShutDown() || PageOf(*guard) != page)
                return;
            if (const auto at = ClickPointOf(guard->Model().skin, page, table, index))
                guard->ClickByKey(at->x, at->y);
        },
        Qt::QueuedConnection);
}

class MainWindowAccessible;

// One painted entry, or a group of them, of one page of the main window.
class EntryAccessible : public QAccessibleInterface,
                        public QAccessibleActionInterface,
                        public QAccessibleValueInterface {
public:
    EntryAccessible(MainWindow* window, int page, const PageItem& item, QAccessibleInterface* group)
        : m_window(window), m_page(page), m_item(item), m_group(group)
    { }

    bool isValid() const override { return m_window && !m_window->IsShutDown(); }
    // No QObject stands behind a painted entry, so Qt cannot find it through Factory;
    // MainWindowAccessible::Entry registers it instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_window ? m_window->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Only a radio group has children, so other entries fall through to null.
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* c = child(i);
            if (c && c->rect().contains(x, y))
                return c;
        }
        return nullptr;
    }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child)
                return i;
        return -1;
    }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const Program& program = m_window->State();
        const SkinLayout& skin = m_window->Model().skin;
        if (t == QAccessible::Name) {
            if (m_item.role == EntryRole::StatusLine)
                return Q(AccessibleStatusText(*m_window));
            if (m_item.role == EntryRole::Radio && m_group)
                return Q(MemberName(skin, m_item.table, m_item.first));
            return Q(ItemName(skin, m_item));
        }
        if (t == QAccessible::Value && m_item.role == EntryRole::Slider) {
            const int chosen = ChosenMember(m_item, program.profile);
            return chosen >= 0 ? Q(MemberName(skin, m_item.table, chosen)) : QString();
        }
        if (t == QAccessible::Description && m_item.role == EntryRole::MenuButton) {
            // The function the button has now, as the label shows it.
            const int code = program.profile.buttonFunctions[static_cast<size_t>(
                std::clamp(m_item.first - kMainButtonFunctionFirst + 1, 1, BUTTON_COUNT))];
            if (code >= FUNC_MACRO_FIRST && code - FUNC_MACRO_FIRST < MAX_MACROS)
                return Q(program.macros.NameUtf8(code - FUNC_MACRO_FIRST));
            return code >= 1 && code <= kFunNameCount ? Q(skin.functionNames[static_cast<size_t>(code - 1)])
                                                      : QString();
        }
        return {};
    }
    void setText(QAccessible::Text, const QString&) override { }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const SkinRect& a = m_item.area;
        // The area is in window coordinates while assistive tools expect screen coordinates.
        return QRect(m_window->mapToGlobal(QPoint(a.x, a.y)), QSize(a.width, a.height));
    }

    QAccessible::Role role() const override { return RoleOf(m_item.role); }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        Program& program = m_window->State();
        const int page = PageOf(*m_window);
        if (page != m_page || !m_window->isVisible())
            s.invisible = true;
        const bool clickable = m_item.role != EntryRole::Label && m_item.role != EntryRole::StatusLine;
        if (clickable && !m_item.focusable && !m_group)
            s.disabled = true;
        if (m_item.role == EntryRole::Radio || m_item.role == EntryRole::CheckBox) {
            s.checkable = true;
            const int cur = program.macros.Current();
            const int repeatMode = cur >= 0 && cur < MAX_MACROS ? program.macros.Record(cur).byRepeatMode : 0;
            s.checked = EntryChecked(m_item.table, m_item.first, program.profile, repeatMode);
            if (m_item.table == EntryTable::Main && m_item.first >= kMainDpiLevelFirst
                && m_item.first <= kMainDpiLevelLast
                && !program.profile.dpiEnabled[static_cast<size_t>(m_item.first - kMainDpiLevelFirst)])
                s.disabled = true;
        }
        if (m_item.role == EntryRole::PageTab) {
            s.selectable = true;
            s.selected = m_item.first - kMainTabMain == page;
        }
        if (m_item.focusable && !m_group) {
            s.focusable = true;
            const KeyboardState& keys = m_window->Keys().State();
            const std::vector<PageItem> order = FocusOrder(m_window->Model().skin, page);
            s.focused = m_window->hasFocus() && keys.page == page && keys.stop >= 0
                && keys.stop < static_cast<int>(order.size()) && order[static_cast<size_t>(keys.stop)] == m_item;
        }
        const PointerState& pointer = m_window->Pointer();
        if (pointer.pressed && m_item.table == EntryTable::Main && pointer.hoverMain == m_item.first)
            s.pressed = true;
        if (m_item.role == EntryRole::MenuButton)
            s.hasPopup = true;
        if (m_item.role == EntryRole::StatusLine)
            s.readOnly = true;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Each base has its own address inside the object, so the pointer is cast to the requested
        // base before it becomes void*.
        if (type == QAccessible::ActionInterface && !ActionNames().isEmpty())
            return static_cast<QAccessibleActionInterface*>(this);
        if (type == QAccessible::ValueInterface && m_item.role == EntryRole::Slider)
            return static_cast<QAccessibleValueInterface*>(this);
        return nullptr;
    }

    // ---------------------------------------------------------------- actions
    QStringList ActionNames() const
    {
        // The one source for what an entry can do: interface_cast offers the action interface only
        // if this list is not empty, and doAction ignores names outside it. A button that is
        // neither focusable nor in a group therefore has no action.
        switch (m_item.role) {
        case EntryRole::Button:
        case EntryRole::MenuButton:
        case EntryRole::PageTab:
        case EntryRole::Radio:
            return m_item.focusable || m_group ? QStringList{pressAction()} : QStringList{};
        case EntryRole::CheckBox:
            return {toggleAction()};
        case EntryRole::Slider:
            return {increaseAction(), decreaseAction()};
        default:
            return {};
        }
    }
    QStringList actionNames() const override { return ActionNames(); }
    void doAction(const QString& name) override
    {
        if (!isValid() || !ActionNames().contains(name))
            return;
        if (m_item.role == EntryRole::Slider) {
            const int chosen = ChosenMember(m_item, m_window->State().profile);
            // With members 10 to 14 and 12 chosen, increase clicks 13; at 14 the result 15 fails
            // the range test and nothing happens. With nothing chosen, either action clicks the
            // first member.
            const int next = chosen < 0 ? m_item.first : chosen + (name == increaseAction() ? 1 : -1);
            if (next >= m_item.first && next <= m_item.last)
                ClickLater(m_window, m_page, m_item.table, next);
            return;
        }
        ClickLater(m_window, m_page, m_item.table, m_item.first);
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name == pressAction() || name == toggleAction())
            return {QStringLiteral("Space")};
        if (name == increaseAction())
            return {QStringLiteral("Right")};
        if (name == decreaseAction())
            return {QStringLiteral("Left")};
        return {};
    }

    // ---------------------------------------------------------------- value: the slider's step 0 to 4
    QVariant currentValue() const override
    {
        if (!isValid())
            return {};
        const int chosen = ChosenMember(m_item, m_window->State().profile);
        // Steps are counted from the first member: member 12 of 10 to 14 is step 2. No choice
        // gives an invalid QVariant rather than step 0.
        return chosen < 0 ? QVariant() : QVariant(chosen - m_item.first);
    }
    void setCurrentValue(const QVariant& value) override
    {
        const int step = value.toInt();
        // A step outside the slider is ignored, not clamped. An accepted one goes through a queued
        // click, so currentValue may still give the old step right after this call.
        if (isValid() && step >= 0 && step <= m_item.last - m_item.first)
            ClickLater(m_window, m_page, m_item.table, m_item.first + step);
    }
    QVariant maximumValue() const override { return m_item.last - m_item.first; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

    const PageItem& Item() const { return m_item; }
    int Page() const { return m_page; }

private:
    QPointer<MainWindow> m_window;
    int m_page;
    PageItem m_item;
    QAccessibleInterface* m_group;  // the radio group this entry belongs to, or null
    friend class MainWindowAccessible;
};

// The main window: its children are the painted entries of the page shown
// and its child controls, in the keyboard's order, then the labels.
class MainWindowAccessible : public QAccessibleWidget {
public:
    explicit MainWindowAccessible(MainWindow* window)
        : QAccessibleWidget(window, QAccessible::Window), m_dlg(window) { }
    ~MainWindowAccessible() override
    {
        for (const auto& [key, id] : m_entries)
            QAccessible::deleteAccessibleInterface(id);
    }

    // The entry's interface, made once and kept while the window lives.
    QAccessibleInterface* Entry(int page, const PageItem& item, QAccessibleInterface* group = nullptr)
    {
        // The entry copies its PageItem when made, so focusable is part of the key: when it
        // changes, another object with the new flag is used.
        const auto key = std::make_tuple(
            page, static_cast<int>(item.table), item.first, item.last, static_cast<int>(item.role), item.focusable);
        // Returning the same object for the same entry matters, because indexOfChild compares
        // pointers and tools keep them between calls.
        if (const auto found = m_entries.find(key); found != m_entries.end())
            return QAccessible::accessibleInterface(found->second);
        auto* entry = new EntryAccessible(m_dlg, page, item, group);
        m_entries[key] = QAccessible::registerAccessibleInterface(entry);
        return entry;
    }

    // The children as they are now: painted entries, or a control's own
    // interface (a control that is not there is left out).
    std::vector<QAccessibleInterface*> Children()
    {
        std::vector<QAccessibleInterface*> out;
        if (!m_dlg || m_dlg->IsShutDown())
            return out;
        const int page = PageOf(*m_dlg);
        QWidget* controls[] = {m_dlg->EditRepeat(), m_dlg->EditMacroName(), m_dlg->ListMacros(), m_dlg->ListEvents()};
        for (const PageItem& item : PageItems(m_dlg->Model().skin, page)) {
            if (item.table == EntryTable::Control) {
                QWidget* control = item.first >= 0 && item.first < 4 ? controls[item.first] : nullptr;
                if (QAccessibleInterface* c = control ? QAccessible::queryAccessibleInterface(control) : nullptr)
                    out.push_back(c);
                continue;
            }
            out.push_back(Entry(page, item));
        }
        return out;
    }

    // The count is taken from a fresh list, so it follows page changes and leaves out controls
    // without an interface.
    int childCount() const override { return static_cast<int>(Self()->Children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<QAccessibleInterface*> all = Self()->Children();
        return index >= 0 && index < static_cast<int>(all.size()) ? all[static_cast<size_t>(index)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<QAccessibleInterface*> all = Self()->Children();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == child)
                return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (QAccessibleInterface* c : Self()->Children())
            if (c->rect().contains(x, y))
                return c;
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        if (!m_dlg)
            return nullptr;
        // A child control with the Qt focus comes first. Painted entries are searched only when
        // the focus is on the window itself or outside it.
        if (QWidget* focus = QApplication::focusWidget(); focus && focus != m_dlg.data() && m_dlg->isAncestorOf(focus))
            return QAccessible::queryAccessibleInterface(focus);
        for (QAccessibleInterface* c : Self()->Children())
            if (c->state().focused)
                return c;
        return nullptr;
    }

    // The status line's interface on the page shown.
    QAccessibleInterface* StatusLine()
    {
        // Found by role, so the result is null on a page that has no status entry.
        for (QAccessibleInterface* c : Children())
            if (c->role() == QAccessible::StatusBar)
                return c;
        return nullptr;
    }

    // What AnnounceWindowChanges last reported, kept here so that the memory lasts as long as this
    // interface.
    std::string lastStatus;
    int lastFocusStop = -2;
    int lastFocusPage = -1;

private:
    // Qt's query methods are const, but Children may add entries to the cache.
    MainWindowAccessible* Self() const { return const_cast<MainWindowAccessible*>(this); }

    QPointer<MainWindow> m_dlg;
    std::map<std::tuple<int, int, int, int, int, bool>, QAccessible::Id> m_entries;
};

// A radio member reports its group as parent, matching the group's child list; other entries hang
// directly under the window.
QAccessibleInterface* EntryAccessible::parent() const
{
    if (m_group)
        return m_group;
    return m_window ? QAccessible::queryAccessibleInterface(m_window.data()) : nullptr;
}

int EntryAccessible::childCount() const
{
    // Both ends belong to the group: first 5 and last 9 make 5 children.
    return m_item.role == EntryRole::RadioGroup ? m_item.last - m_item.first + 1 : 0;
}

QAccessibleInterface* EntryAccessible::child(int index) const
{
    if (m_item.role != EntryRole::RadioGroup || index < 0 || index > m_item.last - m_item.first || !m_window)
        return nullptr;
    auto* main = static_cast<MainWindowAccessible*>(QAccessible::queryAccessibleInterface(m_window.data()));
    const int e = m_item.first + index;
    SkinRect area;
    if (m_item.table == EntryTable::Main)
        area = m_window->Model().skin.mainRects[static_cast<size_t>(e)];
    else if (m_item.table == EntryTable::Advanced)
        area = m_window->Model().skin.advancedRects[static_cast<size_t>(e)];
    else
        area = m_window->Model().skin.colorRects[static_cast<size_t>(e)];
    const PageItem member{m_item.table, e, e, EntryRole::Radio, false, area};
    return main->Entry(m_page, member, const_cast<EntryAccessible*>(this));
}

QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    if (className == QLatin1String("MainWindow"))
        if (auto* w = qobject_cast<MainWindow*>(object))
            return new MainWindowAccessible(w);
    return DialogAccessibleFor(className, object);
}

}  // namespace

void InstallAccessibility()
{
    // Qt keeps one list of factories and adds one only once.
    QAccessible::installFactory(Factory);
}

void NameChildControls(
    const SkinLayout& skin, QWidget* repeatEdit, QWidget* nameEdit, QWidget* macroList, QWidget* eventList)
{
    QWidget* controls[] = {repeatEdit, nameEdit, macroList, eventList};
    for (int k = 0; k < 4; ++k) {
        if (!controls[k])
            continue;
        // Index 0 and 1 are the edit boxes, 2 and 3 the lists. The area stays empty, as only the
        // name is wanted.
        PageItem item{EntryTable::Control, k, k, k < 2 ? EntryRole::Edit : EntryRole::List, true, {}};
        controls[k]->setAccessibleName(Q(ItemName(skin, item)));
    }
}

std::string AccessibleStatusText(MainWindow& window)
{
    const PaintState s = CapturePaintState(window.State(), window.Pointer());
    return s.statusNotice.empty() ? StatusText(s.texts, s.driverRunning, s.runButton, true) : s.statusNotice;
}

void AnnounceWindowChanges(MainWindow& window)
{
    if (!QAccessible::isActive())
        return;
    auto* main = static_cast<MainWindowAccessible*>(QAccessible::queryAccessibleInterface(&window));
    if (!main)
        return;
    const std::string status = AccessibleStatusText(window);
    if (status != main->lastStatus) {
        main->lastStatus = status;
        if (QAccessibleInterface* line = main->StatusLine()) {
            QAccessibleEvent changed(line, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&changed);
        }
    }
    const KeyboardState& keys = window.Keys().State();
    const int page = PageOf(window);
    if (window.hasFocus() && keys.ring && (keys.stop != main->lastFocusStop || page != main->lastFocusPage)) {
        main->lastFocusStop = keys.stop;
        main->lastFocusPage = page;
        if (QAccessibleInterface* focused = main->focusChild()) {
            QAccessibleEvent focus(focused, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }
}
