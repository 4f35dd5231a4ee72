#pragma once

#include <QSet>
#include <QString>

// The product's display name: the picker window's title.
inline const QString APP_NAME = QStringLiteral("Brindol");

// File-name extensions taken from a drag, lower case.
inline const QSet<QString> EXTS = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                   QStringLiteral("webp")};
