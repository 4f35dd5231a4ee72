#include "KeloDrop/Finish.h"

#include "KeloDrop/Filter.h"
#include "platform/HandOff.h"

#include <QByteArrayList>

QByteArray handOffBytes(const QList<QUrl> &urls)
{
    QByteArrayList paths;
    paths.reserve(urls.size());
    for (const QUrl &url : urls)
        paths.append(pathBytes(url));
    return paths.join('\0');
}

void finish(const QList<QUrl> &urls)
{
    platform::handOffAndExit(handOffBytes(urls));
}
