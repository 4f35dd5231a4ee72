#include "KeloDrop/Filter.h"

#include "platform/files/ItemKinds.h"

#include <QStringEncoder>

#include <algorithm>

void appendPathBytes(QByteArray &out, const QUrl &url)
{
    // QUrl holds the path with characters decoded where it can and every
    // other byte, '%' itself among them, as %XX: its UTF-8 so decoded is the
    // path's bytes. Surrogates are the exception: toUtf8() loses a lone one,
    // and QUrl encodes even some pairs its own way; for a path holding any,
    // only QUrl's fully encoded form gives the bytes.
    const qsizetype start = out.size();
    const QString shown = url.path(QUrl::PrettyDecoded);
    if (std::any_of(shown.cbegin(), shown.cend(), [](QChar c) { return c.isSurrogate(); })) {
        out += QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    } else if (shown.contains(u'%')) {
        out += QByteArray::fromPercentEncoding(shown.toUtf8());
    } else {
        // Nothing to decode: the UTF-8 goes straight into `out`.
        QStringEncoder utf8(QStringEncoder::Utf8);
        out.resize(start + utf8.requiredSpace(shown.size()));
        out.truncate(utf8.appendToBuffer(out.data() + start, shown) - out.constData());
    }
    qsizetype end = out.size();
    while (end - start > 1 && out.at(end - 1) == '/')
        --end;
    out.truncate(end);
}

QByteArray pathBytes(const QUrl &url)
{
    QByteArray path;
    appendPathBytes(path, url);
    return path;
}

namespace {

bool takenExtension(const QByteArray &path)
{
    const QByteArrayView name = QByteArrayView(path).sliced(path.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArrayView extension = dot < 0 ? QByteArrayView() : name.sliced(dot + 1);
    // An ASCII extension is lower-cased in place; any other byte goes
    // through QString, whose lower-casing covers all of Unicode.
    char lower[16];
    if (extension.size() > qsizetype(sizeof lower)
        || std::any_of(extension.cbegin(), extension.cend(), [](char c) { return uchar(c) >= 0x80; }))
        return EXTS.contains(QString::fromUtf8(extension).toLower());
    std::transform(extension.cbegin(), extension.cend(), lower,
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    const QLatin1StringView lowered(lower, extension.size());
    return std::any_of(EXTS.cbegin(), EXTS.cend(), [&](const QString &taken) { return taken == lowered; });
}

bool taken(platform::ItemKind kind, bool extensionTaken)
{
    switch (kind) {
    case platform::ItemKind::Missing: return false;
    case platform::ItemKind::Directory: return true;
    case platform::ItemKind::File: return extensionTaken;
    // A FIFO, a device or a socket under an image's name: a reader that
    // opens it blocks, or writes into the device.
    case platform::ItemKind::Other: return false;
    }
    return false;
}

// A file URL naming this machine: no host, or "localhost". Any other host
// names a file elsewhere, whose path means nothing here.
bool onThisMachine(const QUrl &url)
{
    if (!url.isLocalFile())
        return false;
    const QString host = url.host();
    return host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool acceptable(const QUrl &url)
{
    return !acceptableOf({url}).isEmpty();
}

QList<QUrl> acceptableOf(const QList<QUrl> &urls)
{
    // Where each local item stands in `urls`, rather than a copy of it.
    QList<qsizetype> local;
    QByteArrayList paths;
    // Read off each path while its bytes are at hand: for thousands of
    // items, every later pass over them waits on memory again.
    QList<bool> extensionTaken;
    local.reserve(urls.size());
    paths.reserve(urls.size());
    extensionTaken.reserve(urls.size());
    for (qsizetype i = 0; i < urls.size(); ++i) {
        if (onThisMachine(urls[i])) {
            local.append(i);
            paths.append(pathBytes(urls[i]));
            extensionTaken.append(takenExtension(paths.last()));
        }
    }
    const QList<platform::ItemKind> kinds = platform::itemKinds(paths);
    // A drop usually keeps every item; then the list given is the answer,
    // shared whole instead of copied URL by URL.
    bool everyOne = local.size() == urls.size();
    QList<QUrl> accepted;
    for (qsizetype i = 0; i < local.size(); ++i) {
        const bool keep = taken(kinds[i], extensionTaken[i]);
        if (everyOne && !keep) {
            // The first one left out: all before it were kept.
            everyOne = false;
            accepted = urls.first(i);
        }
        if (!everyOne && keep)
            accepted.append(urls[local[i]]);
    }
    return everyOne ? urls : accepted;
}
