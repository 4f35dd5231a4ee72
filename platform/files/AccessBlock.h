#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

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
    // The folder, its own bytes: absolute where it was given so or where
    // the working folder it is relative to can be named, else as given.
    QByteArray path;
    // The path itself where it exists, else its nearest existing parent;
    // empty where the path is not absolute (nothing there can be shown).
    QByteArray nearestExisting;
    QString owner;              // OtherOwner: the owner's login name (or number)
    QString drive;              // DriveAbsent, DriveSilent: the drive's or share's name
    QString sandboxApp;         // OutsideSandbox: the sandboxed application's id

    bool operator==(const AccessReason &) const = default;
};

// Asks the system why `path` can't be listed now (None when it can).
AccessReason accessReason(const QByteArray &path);

// Asks as accessReason() does for many folders, one after another, as a
// pass over them all: what they share, the system's mount tables, is read
// the first time a folder can't be listed and kept for the rest of the
// pass. One pass per object; make a new one for the next.
class AccessReasons {
public:
    AccessReasons();
    ~AccessReasons();
    AccessReasons(const AccessReasons &) = delete;
    AccessReasons &operator=(const AccessReasons &) = delete;

    AccessReason of(const QByteArray &path);

private:
    struct Tables;
    std::unique_ptr<Tables> m_tables;
};

} // namespace platform
