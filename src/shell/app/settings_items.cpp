/*
 * Adds the login start switch and the program rules entry to a menu. The switch keeps no flag of
 * its own: its state is whether the autostart entry is present. Until the two setters supply a
 * path and an editor, choosing either item does nothing.
 */
#include "shell/app/settings_items.h"

#include "adapters/files/user_folders.h"
#include "core/ports.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>

SettingsItems::SettingsItems(Ui* ui, QObject* parent) : QObject(parent), m_ui(ui)
{ }

void SettingsItems::SetLoginStart(std::string path, std::string entryText)
{
    m_loginStartPath = std::move(path);
    m_loginStartText = std::move(entryText);
}

bool SettingsItems::LoginStartEnabled() const
{
    return !m_loginStartPath.empty() && AutostartEntryPresent(m_loginStartPath);
}

void SettingsItems::SetLoginStartEnabled(bool enabled)
{
    if (m_loginStartPath.empty())
        return;
    const std::string problem
        = enabled ? WriteAutostartEntry(m_loginStartPath, m_loginStartText) : RemoveAutostartEntry(m_loginStartPath);
    if (!problem.empty() && m_ui)
        m_ui->MessageBox(problem);
}

void SettingsItems::SetProgramRulesEditor(std::function<void(QWidget* parent)> edit)
{
    m_editProgramRules = std::move(edit);
}

QAction* SettingsItems::AddTo(QMenu& menu, QWidget* dialogParent)
{
    // The window's texts: their translations are kept under its name.
    QAction* loginStart = menu.addAction(QCoreApplication::translate("MainWindow", "登录时启动(&L)"));
    loginStart->setCheckable(true);
    // setChecked emits toggled but not triggered, so showing the present state does not write or
    // remove the entry.
    loginStart->setChecked(LoginStartEnabled());
    // Queued, so the file work and a possible message box run from the event loop, not inside the
    // menu's click.
    connect(loginStart, &QAction::triggered, this, &SettingsItems::SetLoginStartEnabled, Qt::QueuedConnection);
    // The queued call may come after the widget is destroyed; the QPointer is then null and the
    // editor gets no parent.
    QPointer<QWidget> parent(dialogParent);
    menu.addAction(
        QCoreApplication::translate("MainWindow", "按程序切换配置(&P)..."), this,
        [this, parent] {
            if (m_editProgramRules)
                m_editProgramRules(parent.data());
        },
        Qt::QueuedConnection);
    return loginStart;
}
