#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

// What the host reads: the paths of `urls` in order, joined by single NUL
// bytes, with no NUL or newline at either end.
QByteArray handOffBytes(const QList<QUrl> &urls);

// Writes handOffBytes(urls) to stdout and ends the process with status 0.
[[noreturn]] void finish(const QList<QUrl> &urls);
