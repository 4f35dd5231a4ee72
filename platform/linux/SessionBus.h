#pragma once

#include <QDBusConnection>
#include <QFileInfo>
#include <QString>

namespace platform {

// Whether a session bus is there to connect to. Without an address libdbus
// would autolaunch one (dbus-launch), a daemon that outlives this process.
inline bool sessionBusThere()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/bus")).exists();
}

// The session bus where there is one, else a connection that is not
// connected; never one that a call would have to start.
inline QDBusConnection sessionBusIfThere()
{
    return sessionBusThere() ? QDBusConnection::sessionBus() : QDBusConnection(QString());
}

} // namespace platform
