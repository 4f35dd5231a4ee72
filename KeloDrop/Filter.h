#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

// File-name extensions taken from a drag, lower case.
inline const QSet<QString> EXTS = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                   QStringLiteral("webp")};

// The file-system path of a file URL as bytes: the percent-decoded bytes of
// its path, without a trailing slash. Names that are not valid UTF-8 keep
// their exact bytes.
QByteArray pathBytes(const QUrl &url);

// Appends pathBytes(url) to `out`, for building many paths into one buffer.
void appendPathBytes(QByteArray &out, const QUrl &url);

// Whether a dragged item is taken: a file URL of this machine (no host, or
// localhost) naming an existing folder of any name, or an existing regular
// file whose name's extension, lower-cased, is in EXTS. A symbolic link
// counts by its own name and is followed for the test: it must lead to a
// folder or a regular file. FIFOs, devices and sockets are never taken.
bool acceptable(const QUrl &url);

// The items of `urls` that acceptable() takes, in order, duplicates kept.
// Items in one folder are tested together (platform::itemKinds).
QList<QUrl> acceptableOf(const QList<QUrl> &urls);
