#include "KeloDrop/Filter.h"

#include "KeloDrop/Globals.h"
#include "platform/FileTest.h"

QByteArray pathBytes(const QUrl &url)
{
    QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

namespace {

QString extensionOf(const QByteArray &path)
{
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : QString::fromUtf8(name.mid(dot + 1)).toLower();
}

} // namespace

bool acceptable(const QUrl &url)
{
    if (!url.isLocalFile())
        return false;
    const QByteArray path = pathBytes(url);
    switch (platform::itemKind(path)) {
    case platform::ItemKind::Missing: return false;
    case platform::ItemKind::Directory: return true;
    case platform::ItemKind::Other: return EXTS.contains(extensionOf(path));
    }
    return false;
}
