/*
 * Subscribes to logind's PrepareForSleep on the system bus and emits resumed() when the signal
 * carries false, which logind sends on waking.
 */
#include "shell/app/power_watcher.h"

#include <QDBusConnection>

void PowerWatcher::Start()
{
    if (m_started)
        return;
    // Set before the bus is tried, so a failed attempt is not repeated by a later call.
    m_started = true;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    m_connected = bus.connect("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
        "PrepareForSleep", this, SLOT(SleepStateChanged(bool)));
}

void PowerWatcher::SleepStateChanged(bool goingToSleep)
{
    if (!goingToSleep)
        emit resumed();
}
