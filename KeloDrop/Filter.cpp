#include "KeloDrop/Filter.h"

#include "KeloDrop/Globals.h"
#include "platform/FileTest.h"

#include <algorithm>

QByteArray pathBytes(const QUrl &url)
{
    // QUrl holds the path with characters decoded where it can and every
    // other byte, '%' itself among them, as %XX: its UTF-8 so decoded is the
    // path's bytes. Surrogates are the exception: toUtf8() loses a lone one,
    // and QUrl encodes even some pairs its own way; for a path holding any,
    // only QUrl's fully encoded form gives the bytes.
    const QString shown = url.path(QUrl::PrettyDecoded);
    QByteArray path;
    if (std::any_of(shown.cbegin(), shown.cend(), [](QChar c) { return c.isSurrogate(); })) {
        path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    } else {
        path = shown.toUtf8();
        if (path.contains('%'))
            path = QByteArray::fromPercentEncoding(path);
    }
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

namespace {

QString extensionOf(const QByteArray &path)
{
    const QByteArrayView name = QByteArrayView(path).sliced(path.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : QString::fromUtf8(name.sliced(dot + 1)).toLower();
}

bool taken(const QByteArray &path, platform::ItemKind kind)
{
    switch (kind) {
    case platform::ItemKind::Missing: return false;
    case platform::ItemKind::Directory: return true;
    case platform::ItemKind::Other: return EXTS.contains(extensionOf(path));
    }
    return false;
}

} // namespace

bool acceptable(const QUrl &url)
{
    return !acceptableOf({url}).isEmpty();
}

QList<QUrl> acceptableOf(const QList<QUrl> &urls)
{
    QList<QUrl> local;
    QByteArrayList paths;
    local.reserve(urls.size());
    paths.reserve(urls.size());
    for (const QUrl &url : urls) {
        if (url.isLocalFile()) {
            local.append(url);
            paths.append(pathBytes(url));
        }
    }
    const QList<platform::ItemKind> kinds = platform::itemKinds(paths);
    QList<QUrl> accepted;
    accepted.reserve(local.size());
    for (qsizetype i = 0; i < local.size(); ++i) {
        if (taken(paths[i], kinds[i]))
            accepted.append(local[i]);
    }
    return accepted;
}
