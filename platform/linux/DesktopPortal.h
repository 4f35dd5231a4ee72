#pragma once

#include <QString>

// Within platform/linux: where xdg-desktop-portal answers on the session
// bus, for each of its interfaces that the programs ask.
namespace platform {

inline const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

} // namespace platform
