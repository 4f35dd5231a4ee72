#pragma once

#include "platform/files/AccessBlock.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

#include <sys/types.h>

// What the system says about a folder that can't be listed: the answers
// accessReason() decides from, gathered by the system's own part
// (gatherAccessFacts) and handed in whole by tests.
namespace platform {

// What stat() answers for one path.
struct StatAnswer {
    int error = 0; // 0 when stat() succeeded, else its errno
    bool isFolder = false;
    uid_t owner = 0;
    mode_t mode = 0;
};

// The mount tables as decideAccessReason() reads them: the mount points,
// tidied, of what is mounted now and of what the system is told to mount.
// Read once for many folders (AccessReasons) and shared by their facts.
struct MountFacts {
    QList<QByteArray> mounted;    // /proc/self/mountinfo
    QList<QByteArray> configured; // /etc/fstab
};

// The mount facts of the tables' texts.
MountFacts mountFactsOf(const QByteArray &mountInfo, const QByteArray &fileSystems);

struct AccessFacts {
    // Absolute where it was given so or its working folder can be named;
    // else (empty, or relative to a working folder that is gone) as given.
    QByteArray path;
    int listError = 0;      // errno of the listing; 0 when it listed
    std::function<StatAnswer(const QByteArray &path)> stat;
    std::function<QString(uid_t)> userName; // login name, empty when unknown
    uid_t user = 0;                          // this process's user
    QString login;                           // its login name (the name in /media)
    QByteArray home;                         // its home folder
    QByteArray runtimeDir;                   // XDG_RUNTIME_DIR
    MountFacts mounts;
    // The user's own folders by the names a sandbox exposes them under
    // ("xdg-pictures" and the like) and where they are.
    QList<std::pair<QString, QByteArray>> userFolders;
    std::optional<QByteArray> sandboxInfo;   // /.flatpak-info, where present
};

// Why the folder of `facts` can't be listed. Pure: asks nothing but `facts`.
AccessReason decideAccessReason(const AccessFacts &facts);

// The system's answers about `path` now, but for the mount tables, which
// the caller adds where the folder can't be listed (AccessReasons reads
// them once for many folders).
AccessFacts gatherAccessFacts(const QByteArray &path);

// The system's mount tables now: /proc/self/mountinfo read anew (drives
// come and go while the window waits), /etc/fstab as read the first time.
MountFacts currentMountFacts();

// Puts `reader` in the place of reading /proc/self/mountinfo, so that tests
// can count the reads and hand in a table of their own. Set it before any
// thread asks; an empty function restores the system's own.
void setMountInfoReader(std::function<QByteArray()> reader);

} // namespace platform
