#pragma once

#include "platform/desktop/AccessPlace.h"

#include <QString>
#include <QStringList>

namespace platform {

// accessPlaceInstruction() (desktop/AccessPlace.h) for `place` opened on a
// desktop that names itself `desktops` (as currentDesktops() gives them):
// KDE Plasma opens Dolphin's and its own settings' pages, any other
// desktop GNOME Files' and GNOME Settings', whose labels the words quote as
// the programs show them in Japanese.
QString accessPlaceInstruction(AccessPlace place, const QString &appName, const QStringList &desktops);

} // namespace platform
