#pragma once

#include "platform/process/SessionBus.h"

#include <QDBusConnection>
#include <QString>

namespace platform {

// The session bus where this process was given one (sessionBusGiven()),
// else a connection that is not connected: never one that the D-Bus
// library would have to start.
inline QDBusConnection sessionBusConnection()
{
    return sessionBusGiven() ? QDBusConnection::sessionBus() : QDBusConnection(QString());
}

} // namespace platform
