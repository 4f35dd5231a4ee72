/*
 * Looks for a session bus without connecting to it: a set address is enough, else the runtime
 * folder's `bus` entry.
 */
#include "platform/linux/SessionBus.h"

#include <QFileInfo>
#include <QString>
#include <QtGlobal>

namespace platform {

bool sessionBusThere()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/bus")).exists();
}

} // namespace platform
