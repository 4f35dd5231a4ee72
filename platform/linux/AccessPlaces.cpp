#include "platform/linux/AccessPlaces.h"

#include "platform/files/ParentFolder.h"

#include <QDBusArgument>
#include <QGuiApplication>
#include <QVariantMap>
#include <QWindow>

#include "platform/linux/XcbReply.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace platform {

namespace {

const QString FileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString FileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

BusCall fileManagerMethod(const QString &method, const QByteArray &path, const QString &startupId)
{
    return {FileManagerService, FileManagerPath, FileManagerService, method,
            {QStringList{fileUri(path)}, startupId}};
}

// GApplication and KDBusService both take the startup id in their platform
// data: an X11 id under "desktop-startup-id", a Wayland token under
// "activation-token".
QVariantMap platformData(const QString &startupId)
{
    if (startupId.isEmpty())
        return {};
    const bool x11 = startupId.startsWith(u"_TIME");
    return {{x11 ? QStringLiteral("desktop-startup-id") : QStringLiteral("activation-token"), startupId}};
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    return internAtom(connection, name, true);
}

// The first 32-bit value of `window`'s property `name`, 0 where it has none.
uint32_t cardinal(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    if (name == XCB_ATOM_NONE)
        return 0;
    const XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    uint32_t value = 0;
    std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
    return value;
}

// Qt keeps the time of the last press or key on each of its windows in
// _NET_WM_USER_TIME, on the window itself or, where the window manager
// supports it, on the window that _NET_WM_USER_TIME_WINDOW names.
uint32_t x11UserTime()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return 0;
    xcb_connection_t *connection = x11->connection();
    const xcb_atom_t userTime = atom(connection, "_NET_WM_USER_TIME");
    const xcb_atom_t userTimeWindow = atom(connection, "_NET_WM_USER_TIME_WINDOW");
    uint32_t latest = 0;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible())
            continue;
        auto id = static_cast<xcb_window_t>(window->winId());
        if (const uint32_t timeWindow = cardinal(connection, id, userTimeWindow, XCB_ATOM_WINDOW))
            id = timeWindow;
        latest = std::max(latest, cardinal(connection, id, userTime, XCB_ATOM_CARDINAL));
    }
    return latest;
}

} // namespace

QString fileUri(const QByteArray &path)
{
    return QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/"));
}

std::optional<BusCall> fileManagerCall(AccessPlace place, const AccessReason &reason, const QString &startupId)
{
    switch (place) {
    case AccessPlace::FolderProperties:
        return fileManagerMethod(QStringLiteral("ShowItemProperties"),
                                 reason.nearestExisting.isEmpty() ? reason.path : reason.nearestExisting, startupId);
    case AccessPlace::FileManager:
        if (reason.nearestExisting.isEmpty())
            return fileManagerMethod(QStringLiteral("ShowFolders"), parentOf(reason.path), startupId);
        if (reason.nearestExisting == reason.path)
            return fileManagerMethod(QStringLiteral("ShowItems"), reason.path, startupId);
        return fileManagerMethod(QStringLiteral("ShowFolders"), reason.nearestExisting, startupId);
    case AccessPlace::Nothing:
    case AccessPlace::ApplicationPermissions:
    case AccessPlace::Nowhere:
        break;
    }
    return std::nullopt;
}

std::optional<BusCall> folderWindowCall(AccessPlace place, const AccessReason &reason, const QString &startupId)
{
    if (place != AccessPlace::FolderProperties)
        return std::nullopt;
    return fileManagerMethod(QStringLiteral("ShowItems"),
                             reason.nearestExisting.isEmpty() ? reason.path : reason.nearestExisting, startupId);
}

QString fallbackFolderUri(AccessPlace place, const AccessReason &reason)
{
    // xdg-open opens a file in the program for its type: only folders go
    // there.
    if (place == AccessPlace::FileManager && !reason.nearestExisting.isEmpty()
        && reason.nearestExisting != reason.path)
        return fileUri(reason.nearestExisting);
    return fileUri(parentOf(reason.nearestExisting.isEmpty() ? reason.path : reason.nearestExisting));
}

std::optional<BusCall> applicationPermissionsCall(const QString &program, const QString &appId,
                                                  const QString &startupId)
{
    if (program == u"gnome-control-center") {
        // launch-panel takes a "(sav)": the panel, then its arguments. Each
        // entry of a QVariantList goes out as a variant of its own (a
        // QDBusVariant there would be a variant in a variant).
        QDBusArgument panel;
        panel.beginStructure();
        panel << QStringLiteral("applications") << QVariantList{appId};
        panel.endStructure();
        return BusCall{QStringLiteral("org.gnome.Settings"),
                       QStringLiteral("/org/gnome/Settings"),
                       QStringLiteral("org.gtk.Actions"),
                       QStringLiteral("Activate"),
                       {QStringLiteral("launch-panel"),
                        QVariant::fromValue(QVariantList{QVariant::fromValue(panel)}),
                        platformData(startupId)}};
    }
    if (program == u"systemsettings") {
        // KDBusService's object: the service name as a path.
        return BusCall{QStringLiteral("org.kde.systemsettings"),
                       QStringLiteral("/org/kde/systemsettings"),
                       QStringLiteral("org.kde.KDBusService"),
                       QStringLiteral("CommandLine"),
                       {QStringList{QStringLiteral("systemsettings"), QStringLiteral("kcm_flatpak"),
                                    QStringLiteral("--args"), appId},
                        QStringLiteral("/"), platformData(startupId)}};
    }
    return std::nullopt;
}

QString startupIdentifier()
{
    if (QGuiApplication::platformName() == u"xcb") {
        if (const uint32_t time = x11UserTime())
            return QStringLiteral("_TIME%1").arg(time);
    }
    return {};
}

} // namespace platform
