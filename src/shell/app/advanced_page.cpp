#include "shell/app/advanced_page.h"

#include "core/macros/macro_references.h"
#include "core/macros/recorder.h"
#include "core/ports.h"
#include "core/profile/paths.h"
#include "core/program.h"
#include "core/window/animation.h"
#include "core/window/event_lines.h"
#include "shell/app/dialogs.h"
#include "shell/app/key_recorder.h"
#include "shell/controls/editable_list_box.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>
#include <QWindow>

namespace {

QString ToQString(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

std::u16string ToU16(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

// The selected line of a list, or -1.
int CurSel(const QListWidget* list)
{
    if (!list)
        return -1;
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

// Selects a line; a line the list does not have leaves nothing selected.
void SelectRow(QListWidget* list, int row)
{
    if (!list)
        return;
    if (row >= 0 && row < list->count()) {
        list->setCurrentRow(row);
        return;
    }
    list->clearSelection();
    list->setCurrentItem(nullptr);
}

// Whether a list holds exactly these lines.
bool HasLines(const QListWidget* list, const QStringList& lines)
{
    if (list->count() != lines.size())
        return false;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() != lines[i])
            return false;
    }
    return true;
}

// Height of one line of the list; for an empty list the height a line of its
// font would have.
int LineHeight(const QListWidget* list)
{
    if (list->count() > 0) {
        const int h = list->visualItemRect(list->item(0)).height();
        if (h > 0)
            return h;
        return std::max(list->sizeHintForRow(0), 0);
    }
    return list->fontMetrics().height();
}

// Names the macro and, one line per profile, the buttons that play it.
QString DeleteMacroQuestion(const QString& macroName, const std::vector<ProfileButton>& buttons)
{
    //: Between the buttons of one profile.
    const QString separator = AdvancedPage::tr("、");
    QStringList lines;
    for (size_t i = 0; i < buttons.size();) {
        const int profile = buttons[i].profile;
        QStringList names;
        for (; i < buttons.size() && buttons[i].profile == profile; ++i)
            names << AdvancedPage::tr("按键 %1").arg(buttons[i].button);
        lines << AdvancedPage::tr("配置 %1：%2").arg(profile).arg(names.join(separator));
    }
    return AdvancedPage::tr("宏“%1”由这些按键播放：\n%2\n删除后它们改为“无功能”，其它宏的按键不变。\n是否删除？")
        .arg(macroName, lines.join(QLatin1Char('\n')));
}

}  // namespace

AdvancedPage::AdvancedPage(Program& program, QWidget* window, Dialogs& dialogs, QObject* parent)
    : QObject(parent), m_program(program), m_window(window), m_dialogs(dialogs),
      m_recorder(std::make_unique<KeyRecorder>(program, window))
{
    m_recorder->addEventLine = [this](int m, int j) { AddEventLine(m, j); };
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

AdvancedPage::~AdvancedPage() = default;

void AdvancedPage::AttachControls(
    QLineEdit* editRepeat, QLineEdit* editMacroName, QListWidget* listMacros, EditableListBox* listEvents)
{
    m_editRepeat = editRepeat;
    m_editMacroName = editMacroName;
    m_listMacros = listMacros;
    m_listEvents = listEvents;
    m_delayEditOpen = false;
    if (listMacros) {
        // A user's change of the selection only; the page's own selections
        // below block the list's signals. Once the selection has moved: a
        // click moves the current row first, while the old row is still the
        // selected one.
        connect(listMacros, &QListWidget::itemSelectionChanged, this, [this] { ShowSelectedMacro(); });
    }
    if (listEvents) {
        // The right-click row rule counts whole lines from the top line.
        listEvents->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        connect(listEvents, &EditableListBox::rowEditDone, this, [this] { FinishEventEdit(); });
    }
}

bool AdvancedPage::PageShows() const
{
    return m_program.animations.page.load() == kPageAdvanced && m_listEvents;
}

int AdvancedPage::MacroListSelection() const
{
    return CurSel(m_listMacros);
}

void AdvancedPage::SaveMacros()
{
    // The macro being recorded has lost its old events and does not hold
    // its new ones yet; the file keeps it as it was until the stop.
    if (m_program.recorder.recording)
        return;
    m_program.macros.Save(m_program.ports, m_program.paths.macroFile);
}

// ---------------------------------------------------------------- lists

void AdvancedPage::RefillMacroList()
{
    if (!m_listMacros)
        return;
    MacroTable& macros = m_program.macros;
    const int count = std::clamp(macros.Count(), 0, MAX_MACROS);
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << ToQString(macros.NameUtf8(i));
    if (!HasLines(m_listMacros, names)) {
        // Each entry of the page refills the list; made anew only when the
        // table changed, the page shows sooner.
        const QSignalBlocker quiet(m_listMacros);
        while (m_listMacros->count() > 0)
            delete m_listMacros->takeItem(m_listMacros->count() - 1);
        m_listMacros->addItems(names);
    } else {
        m_listMacros->scrollToTop();  // as a list made anew
    }
    if (count == 0)
        return;  // the name box, repeat box and event list stay as they are
    const int cur = ClampCurrentMacro(macros.Current(), m_listMacros->count());
    macros.SetCurrent(cur);
    {
        const QSignalBlocker quiet(m_listMacros);
        SelectRow(m_listMacros, cur);
    }
    if (QListWidgetItem* current = m_listMacros->currentItem())
        m_listMacros->scrollToItem(current);
    ShowSelectedMacro();
}

void AdvancedPage::ShowSelectedMacro()
{
    const int m = MacroListSelection();
    // A list without a selection names no macro.
    if (m < 0)
        return;
    m_program.macros.SetCurrent(m);
    if (m_editMacroName)
        m_editMacroName->setText(m_listMacros->item(m)->text());
    ShowMacroEvents(m);
}

void AdvancedPage::ShowMacroEvents(int m)
{
    m_program.macroEdit.keyUpCount = 0;
    m_program.macroEdit.keyDownCount = 0;
    const int n = m >= 0 && m < MAX_MACROS ? m_program.macros.Record(m).byEventCount : 0;
    QStringList lines;
    for (int k = 0; k < n; ++k) {
        const EventLines event = GetEventLines(m_program.ports.texts, m_program.macros.Record(m), k);
        if (event.counter == EventCounter::KeyDown)
            ++m_program.macroEdit.keyDownCount;
        else if (event.counter == EventCounter::KeyUp)
            ++m_program.macroEdit.keyUpCount;
        if (event.delayLine)
            lines << ToQString(*event.delayLine);
        lines << ToQString(event.eventLine);
    }
    if (n > 0)
        emit faceChanged();
    if (m_listEvents) {
        // The list shows the lines from its top, as if made anew; it is made
        // anew only when they differ (each entry of the page shows them again).
        if (m_listEvents->IsEditing() || !HasLines(m_listEvents, lines)) {
            m_listEvents->clear();
            m_listEvents->addItems(lines);
        } else {
            m_listEvents->scrollToTop();
        }
        if (n > 0) {
            SelectRow(
                m_listEvents, m_program.recorder.recording ? m_listEvents->count() - 1 : m_program.macroEdit.eventRow);
            if (QListWidgetItem* current = m_listEvents->currentItem())
                m_listEvents->scrollToItem(current);
        }
    }
    if (n == 0)
        return;  // the repeat box keeps its text and state
    if (m_editRepeat) {
        const RepeatBox box = RepeatBoxOf(m_program.macros, m);
        m_editRepeat->setText(ToQString(box.text));
        m_editRepeat->setEnabled(box.enabled);
    }
}

void AdvancedPage::AddEventLine(int m, int j)
{
    if (m < 0 || m >= MAX_MACROS)
        return;
    const EventLines lines = GetEventLines(m_program.ports.texts, m_program.macros.Record(m), j);
    // The counters are the recorder's press limit: they count also while the
    // page, and so the list, is not there.
    if (lines.counter == EventCounter::KeyDown)
        ++m_program.macroEdit.keyDownCount;
    else if (lines.counter == EventCounter::KeyUp)
        ++m_program.macroEdit.keyUpCount;
    emit faceChanged();
    if (!m_listEvents)
        return;
    if (lines.delayLine)
        m_listEvents->addItem(ToQString(*lines.delayLine));
    m_listEvents->addItem(ToQString(lines.eventLine));
    SelectRow(m_listEvents, m_program.recorder.recording ? m_listEvents->count() - 1 : m_program.macroEdit.eventRow);
}

// ---------------------------------------------------------------- page buttons

void AdvancedPage::AddMacro()
{
    if (!m_listMacros || !m_editMacroName)
        return;
    const std::u16string name = ToU16(m_editMacroName->text());
    m_listMacros->setFocus(Qt::OtherFocusReason);
    const std::optional<AddMacroResult> added = m_program.macros.Add(name);
    if (!added)
        return;  // 12 macros already, or no name
    if (!added->added) {
        // The name is taken: the list shows that macro, and the user learns
        // why nothing was added.
        {
            const QSignalBlocker quiet(m_listMacros);
            SelectRow(m_listMacros, added->index);
        }
        ShowSelectedMacro();
        if (Ui* ui = m_program.ports.ui)
            ui->MessageBox(tr("已有名为“%1”的宏，没有添加新宏；列表中已选中它。")
                               .arg(ToQString(m_program.macros.NameUtf8(added->index)))
                               .toStdString());
        return;
    }
    if (m_listEvents)
        m_listEvents->clear();
    // The counters count the lines of the event list, now empty.
    m_program.macroEdit.keyDownCount = 0;
    m_program.macroEdit.keyUpCount = 0;
    emit faceChanged();
    {
        const QSignalBlocker quiet(m_listMacros);
        // The line shows the name as the record holds it (at most 19 units).
        m_listMacros->addItem(ToQString(m_program.macros.NameUtf8(added->index)));
        SelectRow(m_listMacros, added->index);
    }
    SaveMacros();
}

void AdvancedPage::DeleteMacro()
{
    if (m_program.recorder.recording || !m_listMacros)
        return;
    const int j = MacroListSelection();
    if (m_listMacros->count() == 0 || j < 0)
        return;
    const std::vector<ProfileButton> users
        = ButtonsPlayingMacro(m_program.ports, m_program.paths.configPath, m_program.profile, j);
    if (!users.empty()) {
        const QString question = DeleteMacroQuestion(m_listMacros->item(j)->text(), users);
        if (!m_dialogs.ConfirmMacroDelete(m_window, question))
            return;
    }
    if (!DeleteMacroKeepingButtons(m_program.macros, m_program.profile, m_program.ports, m_program.paths, j))
        return;  // a file could not be written: the user was told, nothing changed
    // The driver plays the macros the buttons meant from the next press on.
    m_program.applied.Update([j](AppliedProfile& applied) { KeepButtonsAfterMacroDelete(applied.buttonFunctions, j); });
    const int i = SelectionAfterDelete(j);
    {
        const QSignalBlocker quiet(m_listMacros);
        delete m_listMacros->takeItem(j);
        SelectRow(m_listMacros, i);
    }
    m_program.macros.SetCurrent(i);
    if (m_listMacros->count() > 0) {
        if (m_editMacroName)
            m_editMacroName->setText(m_listMacros->item(i)->text());
    } else {
        if (m_editMacroName)
            m_editMacroName->clear();
        if (m_editRepeat) {
            m_editRepeat->setText(QStringLiteral("1"));
            m_editRepeat->setEnabled(false);
        }
    }
    ShowMacroEvents(i);
}

void AdvancedPage::ToggleRecording()
{
    if (m_listEvents)
        m_listEvents->setFocus(Qt::OtherFocusReason);
    const int count = m_listMacros ? m_listMacros->count() : 0;
    const int selection = MacroListSelection();
    const int k = selection < 0 ? 0 : selection;
    const QString name = (m_listMacros && k < count) ? m_listMacros->item(k)->text() : QString();
    const RecordingChange change = m_recorder->Toggle(count, selection, ToU16(name));
    if (change == RecordingChange::Started) {
        if (m_editRepeat) {
            m_editRepeat->setText(QStringLiteral("1"));
            m_editRepeat->setEnabled(false);
        }
        if (m_listEvents)
            m_listEvents->clear();
    }
    if (change == RecordingChange::Stopped)
        SaveMacros();
    if (change != RecordingChange::None)
        emit faceChanged();  // the record button reads "停止" or "录制" again
}

void AdvancedPage::StopRecording()
{
    if (m_program.recorder.recording)
        ToggleRecording();
}

void AdvancedPage::ApplyRepeatCount()
{
    const QString text = m_editRepeat ? m_editRepeat->text() : QString();
    const RepeatInput input = ParseRepeatCount(text.toStdString());
    if (input.correctedText && m_editRepeat)
        m_editRepeat->setText(ToQString(*input.correctedText));
    m_program.macros.SetRepeatCount(m_program.macros.Current(), input.value);
    SaveMacros();
}

void AdvancedPage::ToggleRepeatMode()
{
    const int m = m_program.macros.Current();
    m_program.macros.ToggleRepeatMode(m);
    SaveMacros();
    if (m_editRepeat) {
        const RepeatBox box = RepeatBoxOf(m_program.macros, m);
        m_editRepeat->setText(ToQString(box.text));
        m_editRepeat->setEnabled(box.enabled);
    }
    emit faceChanged();  // the button looks pressed while the mode is 1
}

// ---------------------------------------------------------------- context menu

void AdvancedPage::OpenEventContextMenu(const QPoint& globalPos)
{
    if (!m_listEvents)
        return;
    QWidget* area = m_listEvents->viewport();
    const QRect rect(area->mapToGlobal(QPoint(0, 0)), area->size());
    const int scrollPos = m_listEvents->verticalScrollBar()->value();
    const int count = m_listEvents->count();
    const bool show = BeginEventContextMenu(m_program.macroEdit, LineHeight(m_listEvents), scrollPos, globalPos.y(),
        rect.top(), rect.contains(globalPos), count);
    SelectRow(m_listEvents, m_program.macroEdit.eventRow);
    MenuCommand command = MenuCommand::None;
    if (show)
        command = m_dialogs.ChooseEventCommand(m_window, globalPos);
    // The page may have been left while the menu was open.
    EndEventContextMenu(m_program.macroEdit, m_listEvents ? m_listEvents->SelectedLine() : -1, MacroListSelection());
    if (command != MenuCommand::None)
        RunMenuCommand(command);
}

void AdvancedPage::RunMenuCommand(MenuCommand command)
{
    if (const std::optional<InsertCommand> insert = InsertCommandOf(command))
        InsertEvent(*insert);
    else if (command == MenuCommand::DeleteEvent)
        DeleteEvent();
    else if (command == MenuCommand::ModifyDelay)
        ModifyDelay();
}

void AdvancedPage::InsertEvent(const InsertCommand& command)
{
    const int lines = m_listEvents ? m_listEvents->count() : 0;
    MacroEditState& edit = m_program.macroEdit;
    switch (InsertContextEvent(
        edit, m_program.macros, command, m_program.recorder.recording, MacroListSelection() >= 0, lines)) {
    case EditOutcome::Ignored:
        return;
    case EditOutcome::Overflow:
        if (Ui* ui = m_program.ports.ui)
            ui->MessageBox("Overflow!!!");
        return;
    case EditOutcome::Done:
        SaveMacros();
        ShowMacroEvents(edit.contextMacro);
        return;
    }
}

void AdvancedPage::DeleteEvent()
{
    MacroEditState& edit = m_program.macroEdit;
    if (DeleteContextEvent(edit, m_program.macros, m_program.recorder.recording, MacroListSelection() >= 0)
        == EditOutcome::Done) {
        SaveMacros();
        ShowMacroEvents(edit.contextMacro);
    }
}

void AdvancedPage::ModifyDelay()
{
    if (!m_listEvents || !CanModifyDelay(m_program.macroEdit, m_program.recorder.recording))
        return;
    m_delayEditOpen = true;
    m_listEvents->TypeCharacter(1);
}

int AdvancedPage::FinishEventEdit()
{
    if (!m_delayEditOpen) {
        // An edit the user opened with Ctrl+A is not applied; the list shows
        // the macro as it is again (not while recording, whose counters a
        // refill would reset).
        if (!m_program.recorder.recording && m_listEvents && !m_listEvents->IsEditing())
            ShowMacroEvents(m_program.macros.Current());
        return 0;
    }
    // The list reports the end of one edit twice (Return, then the focus
    // leaving the editor); the first applies it.
    m_delayEditOpen = false;
    const MacroEditState& edit = m_program.macroEdit;
    if (!m_listEvents || edit.eventRow < 0 || edit.eventRow >= m_listEvents->count())
        return 0;
    ApplyEditedDelay(edit, m_program.macros, m_listEvents->item(edit.eventRow)->text().toStdString());
    SaveMacros();
    ShowMacroEvents(edit.contextMacro);
    return 0;
}

bool AdvancedPage::eventFilter(QObject* watched, QEvent* event)
{
    // The main window's filter of every right-button release, whichever of
    // its widgets it is for: taken at the window, so each release counts once.
    if (event->type() == QEvent::MouseButtonRelease && m_window && watched == m_window->windowHandle()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton && PageShows() && !m_program.recorder.recording)
            OpenEventContextMenu(mouse->globalPosition().toPoint());
    }
    return false;
}
