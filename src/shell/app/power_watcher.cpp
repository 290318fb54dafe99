#include "shell/app/power_watcher.h"

#include <QDBusConnection>

PowerWatcher::PowerWatcher(QObject* parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    m_connected = bus.connect("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
        "PrepareForSleep", this, SLOT(OnPrepareForSleep(bool)));
}

void PowerWatcher::OnPrepareForSleep(bool goingToSleep)
{
    if (!goingToSleep)
        emit resumed();
}
