/*
 * Tells whether a display can be reached, by connecting to the X server or by finding a Wayland
 * socket and Qt's plugin for it. QT_QPA_PLATFORM decides which of them is asked.
 */
#include "platform/Display.h"

#include <QByteArray>
#include <QDir>
#include <QLibraryInfo>
#include <QtGlobal>

#include <sys/stat.h>
#include <xcb/xcb.h>

namespace platform {

namespace {

bool xServerAnswers()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool ok = xcb_connection_has_error(connection) == 0;
    // xcb_connect returns an object even on failure, and that too must be released.
    xcb_disconnect(connection);
    return ok;
}

bool waylandReachable()
{
    const QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty())
        return false;
    // A relative name such as wayland-0 is looked up under XDG_RUNTIME_DIR; an absolute one stands
    // as given.
    const QByteArray socket = name.startsWith('/') ? name : qgetenv("XDG_RUNTIME_DIR") + '/' + name;
    struct stat st{};
    if (::stat(socket.constData(), &st) != 0)
        return false;
    const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !plugins.entryList({QStringLiteral("libqwayland*")}).isEmpty();
}

} // namespace

bool displayAvailable()
{
    const QByteArray requested = qgetenv("QT_QPA_PLATFORM");
    // These plugins draw without any display server.
    if (requested.startsWith("offscreen") || requested.startsWith("minimal"))
        return true;
    if (requested.startsWith("wayland"))
        return waylandReachable();
    if (requested.startsWith("xcb"))
        return xServerAnswers();
    return xServerAnswers() || waylandReachable();
}

} // namespace platform
