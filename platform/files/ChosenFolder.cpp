#include "platform/files/ChosenFolder.h"

#include "platform/files/ItemKinds.h"

#include <QByteArray>

namespace platform {

namespace {

bool hasDotComponent(const QByteArray &path)
{
    for (const QByteArray &name : path.split('/')) {
        if (name == "." || name == "..")
            return true;
    }
    return false;
}

} // namespace

bool isChosenFolder(const QUrl &url)
{
    if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0 || url.hasQuery()
        || url.hasFragment())
        return false;
    if (!url.host().isEmpty() && url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return false;
    // The fully encoded path is ASCII, every other byte as %XX: decoded, it
    // is the path's exact bytes, whatever their encoding.
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!path.startsWith('/') || path.contains('\0') || hasDotComponent(path))
        return false;
    return itemKind(path) == ItemKind::Directory;
}

} // namespace platform
