// Profiles that follow the program in front: the rules of config.ini, the
// X11 watcher of the active window, and the switch on the window thread. A
// view of the driver session: it applies through the session and hands the
// status line's note to it, never to the window.
#pragma once

#include "core/profile/program_rules.h"

#include <QObject>

class QWidget;

#include <memory>
#include <string>

class ActiveWindowWatcher;
class DriverSession;
struct Program;

class ProfileFollower : public QObject {
    Q_OBJECT
public:
    // wayland: the session has no portable way to ask for the active window,
    // so the feature stays off there.
    ProfileFollower(DriverSession& session, bool wayland, QObject* parent = nullptr);
    ~ProfileFollower() override;

    // Reads the rules from config.ini and watches when they are on.
    void Start();
    // Stops the watcher's thread (before the ports go).
    void Stop();

    // Empty when the feature can work here, else why not (for the dialog).
    std::string UnavailableReason() const;
    const ProgramRules& Rules() const { return m_rules; }
    // Saves the rules into config.ini and watches or stops as they say.
    // Empty on success, else the message of the failed save.
    std::string SetRules(const ProgramRules& rules);

    // Shows the rules dialog over parent and keeps what it was left with;
    // parent is repainted after.
    void EditRules(QWidget* parent);

    // The window thread's part: the rules' switch for a program in front.
    void ActiveProgramChanged(const ActiveProgram& program);

private:
    void Watch();

    DriverSession& m_session;
    Program& m_program;
    bool m_wayland;
    ProgramRules m_rules;
    std::unique_ptr<ActiveWindowWatcher> m_watcher;
    std::string m_problem;
};
