#include "platform/linux/DisplaySession.h"

#include <QDir>
#include <QLibraryInfo>
#include <QList>
#include <QtGlobal>

#include <sys/stat.h>
#include <xcb/xcb.h>

namespace platform {

namespace {

const QByteArray Xcb = QByteArrayLiteral("xcb");
const QByteArray Wayland = QByteArrayLiteral("wayland");

bool xServerAnswers()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool ok = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return ok;
}

bool waylandReachable()
{
    const QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty())
        return false;
    const QByteArray socket = name.startsWith('/') ? name : qgetenv("XDG_RUNTIME_DIR") + '/' + name;
    struct stat st{};
    if (::stat(socket.constData(), &st) != 0)
        return false;
    const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !plugins.entryList({QStringLiteral("libqwayland*")}).isEmpty();
}

// The plugin's name without its options ("wayland:foo=1" -> "wayland").
QByteArray pluginName(const QByteArray &entry)
{
    const qsizetype colon = entry.indexOf(':');
    return (colon < 0 ? entry : entry.left(colon)).trimmed();
}

bool reachable(const DisplaySession &session, const QByteArray &plugin)
{
    if (plugin.startsWith(Xcb))
        return session.xServerAnswers;
    if (plugin.startsWith(Wayland))
        return session.waylandReachable;
    return false;
}

} // namespace

DisplaySession currentDisplaySession()
{
    return {qgetenv("QT_QPA_PLATFORM"), qgetenv("XDG_SESSION_TYPE"), xServerAnswers(), waylandReachable()};
}

QByteArray choosePlatform(const DisplaySession &session, WindowSystemNeed need)
{
    const QList<QByteArray> requested = session.requestedPlatform.split(';');
    const QByteArray first = pluginName(requested.first());
    // Off-screen rendering is asked for by name and always there.
    if (first == "offscreen" || first == "minimal")
        return session.requestedPlatform;

    if (need == WindowSystemNeed::OwnPlacement) {
        // Even a plugin requested by name gives way to X11 here: the
        // request is usually a desktop-wide default for Qt programs, and
        // native Wayland cannot place the window or report activations.
        if (session.xServerAnswers)
            return Xcb;
        return session.waylandReachable ? Wayland : QByteArray();
    }

    for (const QByteArray &entry : requested) {
        if (reachable(session, pluginName(entry)))
            return entry.trimmed();
    }
    const bool waylandSession = session.sessionType == Wayland;
    if (waylandSession && session.waylandReachable)
        return Wayland;
    if (session.xServerAnswers)
        return Xcb;
    return session.waylandReachable ? Wayland : QByteArray();
}

bool selectDisplay(WindowSystemNeed need)
{
    const QByteArray platform = choosePlatform(currentDisplaySession(), need);
    if (platform.isEmpty())
        return false;
    qputenv("QT_QPA_PLATFORM", platform);
    return true;
}

} // namespace platform
