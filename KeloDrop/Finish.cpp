/*
 * Packs the chosen paths into one NUL-separated buffer and ends the process by handing it off.
 */
#include "KeloDrop/Finish.h"

#include "KeloDrop/Filter.h"
#include "platform/application/HandOff.h"

QByteArray handOffBytes(const QList<QUrl> &urls)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < urls.size(); ++i) {
        // Separators go only between paths; an empty list gives no bytes.
        if (i > 0)
            bytes.append('\0');
        appendPathBytes(bytes, urls[i]);
    }
    return bytes;
}

void finish(const QList<QUrl> &urls)
{
    platform::handOffAndExit(handOffBytes(urls));
}
