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

struct AccessFacts {
    QByteArray path;        // absolute, as given otherwise
    int listError = 0;      // errno of the listing; 0 when it listed
    std::function<StatAnswer(const QByteArray &path)> stat;
    std::function<QString(uid_t)> userName; // login name, empty when unknown
    uid_t user = 0;                          // this process's user
    QString login;                           // its login name (the name in /media)
    QByteArray home;                         // its home folder
    QByteArray runtimeDir;                   // XDG_RUNTIME_DIR
    QByteArray mountInfo;                    // /proc/self/mountinfo
    // The user's own folders by the names a sandbox exposes them under
    // ("xdg-pictures" and the like) and where they are.
    QList<std::pair<QString, QByteArray>> userFolders;
    QByteArray fileSystems;                  // /etc/fstab
    std::optional<QByteArray> sandboxInfo;   // /.flatpak-info, where present
};

// Why the folder of `facts` can't be listed. Pure: asks nothing but `facts`.
AccessReason decideAccessReason(const AccessFacts &facts);

// The system's answers about `path` now.
AccessFacts gatherAccessFacts(const QByteArray &path);

} // namespace platform
