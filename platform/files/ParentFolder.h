#pragma once

#include <QByteArray>

namespace platform {

// The folder that holds `path` (its own bytes; trailing slashes are passed
// over): "/" for "/", for a name in the root and for a name without a
// folder.
inline QByteArray parentOf(const QByteArray &path)
{
    QByteArray trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf('/');
    if (slash <= 0)
        return QByteArrayLiteral("/");
    return trimmed.left(slash);
}

} // namespace platform
