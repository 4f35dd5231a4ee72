#pragma once

#include <QString>

// The product's display name: the window title, and the name under which
// the privacy settings list the application.
inline const QString APP_NAME = QStringLiteral("Brindol");
