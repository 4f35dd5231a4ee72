#pragma once

// The drop of many files that the hand-off tests make: `count` paths under
// a Japanese folder name, each with its index, so that a lost, doubled or
// reordered byte anywhere shows.
#include <QByteArray>
#include <QList>
#include <QUrl>

inline QByteArray manyPathsPath(int index)
{
    return QStringLiteral("/srv/写真 アルバム/2024年/夏休み %1 (コピー).jpg").arg(index, 5, 10, QLatin1Char('0')).toUtf8();
}

inline QList<QUrl> manyPathsUrls(int count)
{
    QList<QUrl> urls;
    for (int i = 0; i < count; ++i)
        urls.append(QUrl::fromLocalFile(QString::fromUtf8(manyPathsPath(i))));
    return urls;
}

inline QByteArray manyPathsBytes(int count)
{
    QByteArrayList paths;
    for (int i = 0; i < count; ++i)
        paths.append(manyPathsPath(i));
    return paths.join('\0');
}
