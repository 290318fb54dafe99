#include "shell/app/start_up.h"

#include "core/macros/macro.h"
#include "core/macros/macro_edit.h"
#include "core/ports.h"
#include "core/program.h"
#include "core/session/driver_session.h"
#include "core/window/event_lines.h"
#include "shell/app/main_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

std::string UdevRulePath()
{
    const QString installed
        = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../lib/udev/rules.d/60-kvo-tarvo.rules");
    if (QFileInfo::exists(installed))
        return installed.toStdString();
    return "data/udev/60-kvo-tarvo.rules";
}

bool StartSession(DriverSession& session, Ui& ui, bool waitForMouse)
{
    Program& program = session.State();
    session.StartWorkers();
    session.LoadFiles();
    program.macroEdit.eventRow = LastEventRow(program.macros, program.macros.Current());
    // In the background the mouse is awaited: nobody is there to answer a
    // message box.
    const MouseStartUp mouse = session.OpenMouse(waitForMouse, UdevRulePath());
    if (!mouse.refusedMessage.empty())
        LogLine(program.ports.log, "device", LogLevel::Warning, mouse.refusedMessage);
    if (mouse.outcome != MouseStartUp::Outcome::Missing)
        return true;
    // The window's text: its translations are kept under its name.
    ui.MessageBox(mouse.refusedMessage.empty()
            ? QCoreApplication::translate("MainWindow", "请插入【岚枢】USB鼠标").toStdString()
            : mouse.refusedMessage);
    return false;
}

bool StartWithWindow(DriverSession& session, MainWindow& window, Ui& ui)
{
    if (window.LoadSkin() && StartSession(session, ui, false))
        return true;
    window.ShutDown();
    return false;
}
