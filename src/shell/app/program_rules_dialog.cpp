/*
 * Builds the form that edits the rules and saves nothing itself. The tree list is the working
 * store: column 0 holds the program name, column 1 the profile, as text to show and as a number
 * under Qt::UserRole. Both add buttons and the Enter key go through AddAndSelect() to AddRule().
 * The profile box and the current row keep each other in step through two connected signals. Once
 * the dialog is accepted, the caller takes the result from Rules(), which reads it back from the
 * widgets.
 */
#include "shell/app/program_rules_dialog.h"

#include "shell/app/dark_style.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Each entry carries its profile number as data, and 0 stands for leaving the profile as it is.
// Code has to go by that data and not by the index: profile 3 sits at index 2 in the plain box and
// at index 3 when the extra entry comes first.
QComboBox* ProfileBox(QWidget* parent, bool withLeave)
{
    auto* box = new QComboBox(parent);
    if (withLeave)
        box->addItem(QCoreApplication::translate("ProgramRulesDialog", "保持不变"), 0);
    for (int n = 1; n <= 5; ++n)
        box->addItem(QCoreApplication::translate("ProgramRulesDialog", "配置 %1").arg(n), n);
    return box;
}

// The name a rule takes for a running program: its executable's file name,
// else the WM_CLASS class.
QString RuleNameOf(const ActiveProgram& program)
{
    // /usr/bin/firefox becomes firefox. When the executable and the class are both empty the
    // WM_CLASS instance is used, and if that is empty too, AddRule() refuses the blank name.
    if (!program.executable.empty())
        return QFileInfo(QString::fromStdString(program.executable)).fileName();
    return QString::fromStdString(program.wmClass.empty() ? program.wmInstance : program.wmClass);
}

}  // namespace

ProgramRulesDialog::ProgramRulesDialog(
    const ProgramRules& rules, const std::string& unavailable, std::vector<ActiveProgram> running, QWidget* parent)
    : QDialog(parent), m_programs(std::move(running))
{
    setObjectName("ProgramRulesDlg");
    StyleWindow(*this, tr("按程序切换配置"));
    auto* layout = new QVBoxLayout(this);

    m_enabled = new QCheckBox(tr("前台程序切换时自动切换配置(&E)"), this);
    // With a reason against the feature the box starts unticked whatever the rules say, and it is
    // disabled below, so Rules() then reports enabled as false. A caller that wants to keep the
    // stored flag has to put it back.
    m_enabled->setChecked(rules.enabled && unavailable.empty());
    layout->addWidget(m_enabled);
    if (!unavailable.empty()) {
        auto* note = new QLabel(QString::fromStdString(unavailable), this);
        note->setObjectName("Unavailable");
        note->setWordWrap(true);
        layout->addWidget(note);
        m_enabled->setEnabled(false);
    }

    m_list = new QTreeWidget(this);
    m_list->setObjectName("Rules");
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({tr("程序"), tr("配置")});
    m_list->setRootIsDecorated(false);
    // The last column would otherwise take the spare width; it is to go to the program names
    // instead.
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->setAccessibleName(tr("规则"));
    layout->addWidget(m_list);
    // Loaded rules pass the same checks as added ones and keep their order.
    for (const ProgramRule& rule : rules.rules)
        AddRule(QString::fromStdString(rule.program), rule.profile);

    auto* grid = new QGridLayout;
    m_running = new QComboBox(this);
    m_running->setObjectName("Running");
    for (const ActiveProgram& program : m_programs) {
        const QString name = RuleNameOf(program);
        const QString title = QString::fromStdString(program.title);
        // The text is for the user, such as "Inbox — mail", while the data holds the bare rule
        // name that AddRunning() reads. Giving both values to one arg() call keeps a %2 inside a
        // window title from being taken for a placeholder.
        m_running->addItem(title.isEmpty() ? name : QString("%1 — %2").arg(title, name), name);
    }
    // A long window title must not push the buttons beside it out of the dialog.
    m_running->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_running->setMinimumContentsLength(16);
    m_running->setEnabled(m_running->count() > 0);
    auto* addRunning = new QPushButton(tr("添加运行中的程序(&R)"), this);
    addRunning->setEnabled(m_running->count() > 0);
    m_name = new QLineEdit(this);
    m_name->setObjectName("ProgramName");
    m_name->setPlaceholderText(tr("程序名，如 firefox"));
    auto* addTyped = new QPushButton(tr("添加(&A)"), this);
    m_profile = ProfileBox(this, false);
    m_profile->setObjectName("Profile");
    auto* remove = new QPushButton(tr("删除(&D)"), this);
    m_other = ProfileBox(this, true);
    m_other->setObjectName("Other");
    // A number the box does not hold gives index -1, an empty choice, which Rules() reads as 0,
    // the same as 保持不变.
    m_other->setCurrentIndex(m_other->findData(rules.otherProfile));

    // The letter after & is a keyboard shortcut that moves to the label's buddy. E, R, A, D, U, N,
    // P and O are each used once in this dialog; a repeated letter would be ambiguous.
    auto* runningLabel = new QLabel(tr("运行中(&U)："), this);
    runningLabel->setBuddy(m_running);
    auto* nameLabel = new QLabel(tr("程序名(&N)："), this);
    nameLabel->setBuddy(m_name);
    auto* profileLabel = new QLabel(tr("使用(&P)："), this);
    profileLabel->setBuddy(m_profile);
    auto* otherLabel = new QLabel(tr("其他程序(&O)："), this);
    otherLabel->setBuddy(m_other);
    grid->addWidget(runningLabel, 0, 0);
    grid->addWidget(m_running, 0, 1);
    grid->addWidget(addRunning, 0, 2);
    grid->addWidget(nameLabel, 1, 0);
    grid->addWidget(m_name, 1, 1);
    grid->addWidget(addTyped, 1, 2);
    grid->addWidget(profileLabel, 2, 0);
    grid->addWidget(m_profile, 2, 1);
    grid->addWidget(remove, 2, 2);
    grid->addWidget(otherLabel, 3, 0);
    grid->addWidget(m_other, 3, 1);
    layout->addLayout(grid);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
    layout->addWidget(buttons);

    connect(addRunning, &QPushButton::clicked, this, &ProgramRulesDialog::AddRunning);
    connect(addTyped, &QPushButton::clicked, this, &ProgramRulesDialog::AddTyped);
    // Enter in the name adds it; it must not also close the dialog.
    m_name->installEventFilter(this);
    connect(remove, &QPushButton::clicked, this, &ProgramRulesDialog::RemoveSelected);
    // The profile box edits the selected rule, or sets the profile of the next one.
    connect(m_profile, &QComboBox::currentIndexChanged, this, [this] {
        // Also runs when selecting a row moves the box. It then writes back the profile just read
        // from that row, which changes nothing, so the two handlers do not chase each other.
        // Without a current row the box keeps its value for the next rule.
        if (QTreeWidgetItem* item = m_list->currentItem()) {
            item->setData(1, Qt::UserRole, m_profile->currentData());
            item->setText(1, m_profile->currentText());
        }
    });
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // There is no item once the last row is gone; the box then stays as it is.
        if (item)
            m_profile->setCurrentIndex(m_profile->findData(item->data(1, Qt::UserRole)));
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(std::max(460, sizeHint().width()), 420);
}

// Returns null when the trimmed name is blank or the list already holds kMaxProgramRules rows.
// Otherwise the row is appended and belongs to the list, so callers must not keep the pointer past
// its removal. Names are not compared, and adding one twice makes two rows.
QTreeWidgetItem* ProgramRulesDialog::AddRule(const QString& program, int profile)
{
    const QString name = program.trimmed();
    if (name.isEmpty() || m_list->topLevelItemCount() >= kMaxProgramRules)
        return nullptr;
    auto* item = new QTreeWidgetItem(m_list, {name, tr("配置 %1").arg(profile)});
    // Rules() reads this number; the text beside it is translated and only for display.
    item->setData(1, Qt::UserRole, profile);
    return item;
}

void ProgramRulesDialog::AddAndSelect(const QString& program)
{
    // The new rule is the one the profile box and 删除 work on next.
    if (QTreeWidgetItem* item = AddRule(program, m_profile->currentData().toInt()))
        m_list->setCurrentItem(item);
}

bool ProgramRulesDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_name && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main key and Key_Enter the one on the keypad. Returning true ends the
        // event here, before the line edit or the dialog can act on it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            AddTyped();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ProgramRulesDialog::AddTyped()
{
    AddAndSelect(m_name->text());
    m_name->clear();
}

void ProgramRulesDialog::AddRunning()
{
    AddAndSelect(m_running->currentData().toString());
}

void ProgramRulesDialog::RemoveSelected()
{
    // Deleting an item takes it out of the tree, and deleting null when no row is current does
    // nothing. If another row becomes current, the profile box follows it.
    delete m_list->currentItem();
}

ProgramRules ProgramRulesDialog::Rules() const
{
    ProgramRules rules;
    rules.enabled = m_enabled->isChecked();
    rules.otherProfile = m_other->currentData().toInt();
    // Walks the rows from top to bottom, so the rules come out in the order shown; an empty list
    // gives no rules.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_list->topLevelItem(i);
        rules.rules.push_back({item->text(0).toStdString(), item->data(1, Qt::UserRole).toInt()});
    }
    return rules;
}
