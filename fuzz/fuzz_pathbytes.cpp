// A dropped file URL back to path bytes. Whatever bytes a file name holds,
// a drag source lists it percent-encoded, and pathBytes must give back
// exactly those bytes (less trailing slashes). Any other text the URL
// parser takes must not crash it.
#include "KeloDrop/Filter.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // The bytes as a URL's text, any way they come.
    pathBytes(QUrl(QString::fromUtf8(bytes)));
    pathBytes(QUrl::fromEncoded(bytes));

    // The bytes as a path, listed the way drag sources list it.
    const QByteArray path = '/' + bytes;
    const QUrl url(QString::fromLatin1("file://" + path.toPercentEncoding("/")));
    QByteArray expected = path;
    while (expected.size() > 1 && expected.endsWith('/'))
        expected.chop(1);
    if (pathBytes(url) != expected)
        std::abort();
    return 0;
}
