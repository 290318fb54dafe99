/*
 * Runs an ActiveWindowWatcher while the rules are enabled outside Wayland, and applies the rules
 * to each program it reports. Start() and SetRules() both end in Watch(), which stops the old
 * watcher before it decides on a new one. Reports reach the rules and the session through a queued
 * call, not on the watcher's thread. The reason for a failed start stays in m_problem until the
 * next Watch().
 */
#include "shell/app/profile_follower.h"

#include "adapters/x11/active_window_watcher.h"
#include "core/profile/save_report.h"
#include "core/program.h"
#include "core/session/driver_session.h"
#include "core/session/profile_follow.h"
#include "shell/app/program_rules_dialog.h"
#include "shell/app/qt_ui.h"

#include <QDialog>
#include <QMetaObject>
#include <QWidget>

ProfileFollower::ProfileFollower(DriverSession& session, bool wayland, QObject* parent)
    : QObject(parent), m_session(session), m_program(session.State()), m_wayland(wayland)
{ }

ProfileFollower::~ProfileFollower()
{
    Stop();
}

void ProfileFollower::Start()
{
    m_rules = LoadProgramRules(*m_program.ports.files, m_program.paths.configPath);
    Watch();
}

void ProfileFollower::Stop()
{
    // May run more than once: the destructor calls it again after an explicit stop, when there is
    // no watcher left.
    if (m_watcher)
        m_watcher->Stop();
    m_watcher.reset();
}

std::string ProfileFollower::UnavailableReason() const
{
    if (m_wayland)
        return tr("Wayland 会话无法得知前台程序，按程序切换配置不可用").toStdString();
    return m_problem;
}

std::string ProfileFollower::SetRules(const ProgramRules& rules)
{
    int error = 0;
    // Saving comes first, so a failed save leaves the old rules and the running watcher as they
    // were.
    if (!SaveProgramRules(*m_program.ports.files, m_program.paths.configPath, rules, &error))
        return SaveFailureText(m_program.ports.texts, {m_program.paths.configPath, error});
    m_rules = rules;
    Watch();
    return {};
}

void ProfileFollower::Watch()
{
    Stop();
    m_problem.clear();
    if (!m_rules.enabled || m_wayland)
        return;
    m_watcher = std::make_unique<ActiveWindowWatcher>();
    // The watcher's thread hands each program over to the window thread,
    // where the profile and the files belong. Stop() joins that thread
    // before this object goes, and a queued call dies with its object.
    m_problem = m_watcher->Start({}, [this](const ActiveProgram& program) {
        QMetaObject::invokeMethod(
            this, [this, program] { ActiveProgramChanged(program); }, Qt::QueuedConnection);
    });
    // An empty text from Start() means the watcher runs. Otherwise it is dropped, and the wrapped
    // reason goes to the log and to UnavailableReason().
    if (!m_problem.empty()) {
        m_watcher.reset();
        m_problem = tr("按程序切换配置不可用：%1").arg(QString::fromStdString(m_problem)).toStdString();
        LogLine(m_program.ports.log, "device", LogLevel::Warning, m_problem);
    }
}

void ProfileFollower::ActiveProgramChanged(const ActiveProgram& program)
{
    // A report queued before the rules were switched off or the session ended can still arrive
    // afterwards.
    if (m_session.Ended() || !m_rules.enabled)
        return;
    const FollowOutcome outcome = FollowActiveProgram(m_rules, program, m_session.Parts());
    LogLine(m_program.ports.log, "apply", LogLevel::Debug,
        "in front: " + program.wmClass + " " + program.executable + " -> profile " + std::to_string(outcome.profile));
    // A switch was told to the views by its apply.
    m_session.SetStatusText(FollowNotice(m_program.ports.texts, outcome));
}

void ProfileFollower::EditRules(QWidget* parent)
{
    const std::string unavailable = UnavailableReason();
    std::vector<ActiveProgram> running;
    if (!m_wayland)
        running = ActiveWindowWatcher::RunningPrograms({});
    ProgramRulesDialog dialog(m_rules, unavailable, std::move(running), parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // On Wayland the dialog shows its box unticked and disabled, so its enabled flag comes back
    // false and would overwrite the stored one.
    ProgramRules rules = dialog.Rules();
    if (m_wayland)
        rules.enabled = m_rules.enabled;  // kept for an X11 session, never turned on here
    const std::string problem = SetRules(rules);
    if (!problem.empty() && m_program.ports.ui)
        m_program.ports.ui->MessageBox(problem);
    if (parent)
        parent->update();
}
