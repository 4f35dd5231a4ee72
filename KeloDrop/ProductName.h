#pragma once

#include <QString>

// The product's display name: the picker window's title.
inline const QString APP_NAME = QStringLiteral("Brindol");
