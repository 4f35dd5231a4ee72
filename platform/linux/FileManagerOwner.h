#pragma once

#include "platform/linux/FileManagers.h"

#include <QList>
#include <QString>

#include <optional>

// Which file manager answers org.freedesktop.FileManager1 on this
// session's bus, found from the bus itself: the name's owner, its process,
// that process's executable and the desktop files that run it.
namespace platform {

// Starts following the name's owner, once per process (on the main
// thread, with the application made): asks the bus who owns it now and
// hears each change. Every question is asked without waiting, each given
// up on after half a second; nothing happens without a session bus, nor
// off screen.
void followFileManagerOwner();

// The file manager that last owned the name as far as heard (it stays
// known after it leaves the bus: its windows may still be open); none
// before the first answer and while nobody has owned it.
const std::optional<FileManager> &fileManagerOwner();

// The file manager that would answer the name: its owner as far as known,
// else the one this session's desktop runs (desktopFileManager), else the
// one file manager that a D-Bus service file installed for this user or
// system offers on the name; none where none of these tells.
std::optional<FileManager> answeringFileManager();

// The file manager that runs `executable`, with the names the desktop
// files installed for this user and system give it (XDG data folders,
// "applications").
FileManager identifyFileManager(const QString &executable);

// The programs the D-Bus service files in `folders` (each one holding
// *.service files) start for org.freedesktop.FileManager1, each once.
QStringList fileManagerServicePrograms(const QStringList &folders);

} // namespace platform
