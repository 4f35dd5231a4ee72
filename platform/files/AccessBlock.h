#pragma once

#include <QByteArray>
#include <QString>

// Why a folder can't be listed, as the system tells it, and what a user
// needs to know to change it. Decided with no window involved.
namespace platform {

enum class AccessBlock {
    None,           // the folder can be listed
    OwnPermissions, // the user's own folder, closed by its permissions
    OtherOwner,     // a folder of another user (`owner`), closed to this one
    DriveAbsent,    // on a drive or network share that isn't connected (`drive`)
    DriveSilent,    // on a connected drive or share that doesn't answer (`drive`)
    NotFound,       // nothing at the path: moved or deleted
    NotAFolder,     // something other than a folder at the path
    OutsideSandbox, // not among what this application's sandbox exposes (`sandboxApp`)
    Unknown,        // refused for a reason none of the above explains
};

struct AccessReason {
    AccessBlock block = AccessBlock::Unknown;
    QByteArray path;            // the folder, its own bytes, as given
    QByteArray nearestExisting; // the path itself where it exists, else its nearest existing parent
    QString owner;              // OtherOwner: the owner's login name (or number)
    QString drive;              // DriveAbsent, DriveSilent: the drive's or share's name
    QString sandboxApp;         // OutsideSandbox: the sandboxed application's id

    bool operator==(const AccessReason &) const = default;
};

// Asks the system why `path` can't be listed now (None when it can).
AccessReason accessReason(const QByteArray &path);

} // namespace platform
