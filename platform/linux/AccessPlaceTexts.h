#pragma once

#include "platform/desktop/AccessPlace.h"
#include "platform/linux/FileManagers.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// accessPlaceInstruction() (desktop/AccessPlace.h) for `place` opened on a
// desktop that names itself `desktops` (as currentDesktops() gives them),
// whose folder properties `fileManager` shows: its own words for a known
// file manager, quoting its labels as it shows them in Japanese, words that
// name no label for another (or none known). KDE Plasma's settings show
// the sandbox's folders, any other desktop's GNOME Settings'.
QString accessPlaceInstruction(AccessPlace place, const QString &appName, const QStringList &desktops,
                               const std::optional<FileManager> &fileManager);

// The same, with the file manager that this desktop runs
// (desktopFileManager).
QString accessPlaceInstruction(AccessPlace place, const QString &appName, const QStringList &desktops);

} // namespace platform
