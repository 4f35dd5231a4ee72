#include "platform/desktop/AccessPlace.h"
#include "platform/linux/LinuxDesktop.h"
#include "platform/desktop/QuietStart.h"
#include "platform/linux/AccessPlaces.h"
#include "platform/linux/FileManagerOwner.h"
#include "platform/linux/SessionBusConnection.h"
#include "platform/linux/SettingsPrograms.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>

// On Linux: the file manager over org.freedesktop.FileManager1, the
// settings program's page of a sandboxed application, or, where no file
// manager answers on the bus, the folder in the default file manager.

namespace platform {

namespace {

// A bus daemon answers these at once; one that doesn't is given up on
// rather than holding the press.
constexpr int DaemonTimeout = 500;

// Whether `service` has an owner on `bus` or the bus would start one. Asked
// first: a call to a name nobody can take fails only after its timeout.
bool answers(QDBusConnection &bus, const QString &service)
{
    const auto ask = [&bus](const QString &method, const QVariantList &arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                              QStringLiteral("/org/freedesktop/DBus"),
                                                              QStringLiteral("org.freedesktop.DBus"), method);
        message.setArguments(arguments);
        const QDBusMessage reply = bus.call(message, QDBus::Block, DaemonTimeout);
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0) : QVariant();
    };
    if (ask(QStringLiteral("NameHasOwner"), {service}).toBool())
        return true;
    return ask(QStringLiteral("ListActivatableNames"), {}).toStringList().contains(service);
}

// Sent expecting a reply, which is then ignored: a call marked as wanting
// none is dropped by the bus before a file manager it starts is there to
// take it (seen with GNOME Files), and Dolphin never replies at all.
void send(QDBusConnection &bus, const BusCall &call)
{
    QDBusMessage message = QDBusMessage::createMethodCall(call.service, call.path, call.interface, call.method);
    message.setArguments(call.arguments);
    bus.asyncCall(message);
}

void openInFileManager(AccessPlace place, const AccessReason &reason)
{
    // Whoever answers becomes known as the place opened, by its windows'
    // names and by the words its properties need.
    followFileManagerOwner();
    QDBusConnection bus = sessionBusConnection();
    const std::optional<BusCall> call = fileManagerCall(place, reason, startupIdentifier());
    if (call && bus.isConnected() && answers(bus, call->service)) {
        const std::optional<FileManager> answering = answeringFileManager();
        if (answering && answering->needsFolderWindow) {
            if (const std::optional<BusCall> folder = folderWindowCall(place, reason, startupIdentifier()))
                send(bus, *folder);
        }
        send(bus, *call);
        return;
    }
    startDetachedQuietly(QStringLiteral("xdg-open"), {fallbackFolderUri(place, reason)});
}

// Only over the session bus: a sandbox may talk to the names its
// permissions allow, and starts nothing outside itself.
void openApplicationPermissions(const AccessReason &reason)
{
    const std::optional<SettingsProgram> &settings = desktopSettingsProgram();
    if (!settings)
        return;
    const std::optional<BusCall> call =
        applicationPermissionsCall(settings->program, reason.sandboxApp, startupIdentifier());
    QDBusConnection bus = sessionBusConnection();
    if (call && bus.isConnected() && answers(bus, call->service))
        send(bus, *call);
}

} // namespace

void LinuxDesktop::openAccessPlace(const AccessReason &reason)
{
    const AccessPlace place = accessPlaceFor(reason);
    switch (place) {
    case AccessPlace::Nothing:
    case AccessPlace::Nowhere:
        return;
    case AccessPlace::FolderProperties:
    case AccessPlace::FileManager:
        openInFileManager(place, reason);
        return;
    case AccessPlace::ApplicationPermissions:
        openApplicationPermissions(reason);
        return;
    }
}

} // namespace platform
