#include "shell/app/window_on_demand.h"

#include "core/session/driver_session.h"
#include "shell/app/main_window.h"
#include "shell/app/qt_ui.h"

WindowOnDemand::WindowOnDemand(DriverSession& session, QtUi& ui, SettingsItems* settings, QObject* parent)
    : QObject(parent), m_session(session), m_ui(ui), m_settings(settings)
{ }

WindowOnDemand::~WindowOnDemand() = default;

MainWindow& WindowOnDemand::Make()
{
    if (!m_window) {
        m_window = std::make_unique<MainWindow>(m_session, m_ui);
        m_window->SetSettingsItems(m_settings);
        connect(m_window.get(), &MainWindow::finished, this, [this](int exitCode) {
            m_finished = true;
            emit finished(exitCode);
        });
        connect(m_window.get(), &MainWindow::hidingToTray, this, &WindowOnDemand::hidingToTray);
    }
    return *m_window;
}

void WindowOnDemand::Show()
{
    if (m_session.Ended())
        return;
    if (!m_window && !Make().LoadSkin()) {
        // The message was shown; the driver goes on in the tray.
        m_window.reset();
        return;
    }
    m_window->ShowAndRestore();
}

void WindowOnDemand::Toggle()
{
    if (m_window)
        m_window->ToggleFromTray();
    else
        Show();
}

void WindowOnDemand::ApplyProfile(int number)
{
    if (m_window)
        m_window->ApplyTrayProfile(number);
    else
        m_session.ApplyProfileNumber(number);
}

void WindowOnDemand::Exit()
{
    if (m_window)
        m_window->ExitFromTray();
    else
        EndWithoutWindow();
}

void WindowOnDemand::ShutDown()
{
    if (m_window)
        m_window->ShutDown();
    else
        EndWithoutWindow();
}

void WindowOnDemand::EndWithoutWindow()
{
    if (m_finished)
        return;
    m_finished = true;
    // Only a start in the background runs without a window: its start-up
    // went through (the mouse present or awaited).
    m_session.End();
    emit finished(0);
}
