#pragma once

#include <QByteArray>
#include <QList>

// The system's tables of mounts, read from their text.
namespace platform {

// Where each file system is mounted now: the mount points of
// /proc/self/mountinfo (its fifth field), as paths.
QList<QByteArray> mountPoints(const QByteArray &mountInfo);

// Where the system is told to mount file systems: the mount points of
// /etc/fstab (its second field) that are paths.
QList<QByteArray> configuredMountPoints(const QByteArray &fileSystems);

} // namespace platform
