#include "shell/app/window_on_demand.h"

#include "core/session/driver_session.h"
#include "shell/app/main_window.h"
#include "shell/app/qt_ui.h"

#include <QTimer>

#include <malloc.h>

WindowOnDemand::WindowOnDemand(DriverSession& session, QtUi& ui, SettingsItems* settings, QObject* parent)
    : QObject(parent), m_session(session), m_ui(ui), m_settings(settings)
{ }

WindowOnDemand::~WindowOnDemand()
{
    delete m_leaving.data();
}

MainWindow& WindowOnDemand::Make()
{
    if (!m_window) {
        // One window at a time is the Ui port's and the session's view.
        delete m_leaving.data();
        m_window = std::make_unique<MainWindow>(m_session, m_ui);
        m_window->SetSettingsItems(m_settings);
        connect(m_window.get(), &MainWindow::finished, this, [this](int exitCode) {
            m_finished = true;
            emit finished(exitCode);
        });
        connect(m_window.get(), &MainWindow::hidingToTray, this, &WindowOnDemand::hidingToTray);
        connect(m_window.get(), &MainWindow::hiddenToTray, this, &WindowOnDemand::LetGo, Qt::QueuedConnection);
    }
    return *m_window;
}

void WindowOnDemand::LetGo()
{
    // Shown again meanwhile, or a dialog, the picker or a recording still
    // open in it: the window stays (hidden, its pictures dropped).
    if (!m_window || m_window->isVisible() || !m_window->CanBeFreed() || m_session.Ended())
        return;
    m_view = m_window->SaveView();
    m_leaving = m_window.release();
    connect(m_leaving, &QObject::destroyed, this, [] { QTimer::singleShot(0, [] { malloc_trim(0); }); });
    m_leaving->deleteLater();
}

void WindowOnDemand::Show()
{
    if (m_session.Ended())
        return;
    if (!m_window) {
        if (!Make().LoadSkin()) {
            // The message was shown; the driver goes on in the tray.
            m_window.reset();
            return;
        }
        if (m_view)
            m_window->RestoreView(*m_view);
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

bool WindowOnDemand::MadeAgain()
{
    if (m_window)
        return true;
    if (!m_view || m_session.Ended())
        return false;
    if (!Make().LoadSkin()) {
        m_window.reset();
        return false;
    }
    m_window->RestoreView(*m_view);
    return true;
}

void WindowOnDemand::ApplyProfile(int number)
{
    if (MadeAgain())
        m_window->ApplyTrayProfile(number);
    else
        m_session.ApplyProfileNumber(number);
}

void WindowOnDemand::Exit()
{
    if (MadeAgain())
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
