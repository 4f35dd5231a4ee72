#pragma once

#include "platform/desktop/AccessPlace.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <optional>

// How the places where folder access is changed are reached on Linux: the
// file manager through org.freedesktop.FileManager1 on the session bus,
// the desktop's settings program at a sandboxed application's permissions,
// also over the session bus, and the default file manager (xdg-open) where
// no file manager answers on the bus.
namespace platform {

// A method call on the session bus.
struct BusCall {
    QString service;
    QString path;
    QString interface;
    QString method;
    QVariantList arguments;
};

// The file URI of `path`, an absolute path's own bytes: every byte but the
// unreserved ones (RFC 3986) and '/' percent-encoded, so that a name that
// is no UTF-8 reaches the file manager as it is on disk.
QString fileUri(const QByteArray &path);

// The file manager's call for `place` (FolderProperties or FileManager),
// with `startupId` (an X11 startup id, an activation token, or empty):
// - FolderProperties: ShowItemProperties of the folder whose permissions
//   keep it closed (the nearest existing one: the folder itself, or its
//   parent that lets no one through);
// - FileManager: ShowItems of the path where something is there (it is no
//   folder: shown selected in its own folder), else ShowFolders of its
//   nearest existing parent (where the drive is connected, or where the
//   folder was).
// None for another place.
std::optional<BusCall> fileManagerCall(AccessPlace place, const AccessReason &reason, const QString &startupId);

// The call that shows, in a window of the folder that holds it, the item
// whose properties FolderProperties shows (ShowItems), sent before those
// to a file manager that would otherwise end under its properties
// (FileManager::needsFolderWindow). None for another place.
std::optional<BusCall> folderWindowCall(AccessPlace place, const AccessReason &reason, const QString &startupId);

// The folder that the default file manager is given instead, where no file
// manager answers on the bus: the parent of the folder whose properties
// would have been shown, for FolderProperties,
// the nearest existing folder for FileManager. A file URI.
QString fallbackFolderUri(AccessPlace place, const AccessReason &reason);

// The call that brings up the page of the sandboxed application `appId`'s
// permissions in the settings program `program` (as SettingsProgram names
// it), with `startupId` (empty where there is none); none for a settings
// program without such a page on the bus.
// - gnome-control-center: its "launch-panel" action on org.gnome.Settings
//   (D-Bus activated), the applications panel with the application chosen.
// - systemsettings: the command line handed to the running System
//   Settings (org.kde.systemsettings), the Flatpak permissions module with
//   the application as its argument. System Settings is not D-Bus
//   activated: this reaches it only while it runs.
std::optional<BusCall> applicationPermissionsCall(const QString &program, const QString &appId,
                                                  const QString &startupId);

// The startup id that lets the window the call brings up come to the
// front: on X11 "_TIME" followed by the time of the user's last press or
// key in this application's windows; empty where none is known (Qt 6.4
// gives a Wayland client no activation token to hand on).
QString startupIdentifier();

} // namespace platform
