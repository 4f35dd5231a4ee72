// The `label=path` parser on arbitrary bytes. It must split at an "=" byte
// that stands as a character of its own in the decoded text, keep every
// byte of the path, and take nothing when there is no such "=".
#include "KeloReady/Arguments.h"

#include <QTextBoundaryFinder>

#include <cstdint>
#include <cstdlib>

namespace {

// Whether the decoded `text` holds "=" as a whole grapheme.
bool hasSeparator(const QString &text)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end != -1; start = end, end = graphemes.toNextBoundary()) {
        if (QStringView(text).mid(start, end - start) == u"=")
            return true;
    }
    return false;
}

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Arguments come from argv: C strings, so no NUL inside.
    const QByteArray argument = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).replace('\0', 'x');
    const std::optional<Folder> folder = parseArgument(argument);
    require(folder.has_value() == hasSeparator(QString::fromUtf8(argument)));

    if (!folder)
        return 0;

    // The path is the argument's own tail, byte for byte, after an "=" byte.
    require(argument.endsWith(folder->path));
    const qsizetype separator = argument.size() - folder->path.size() - 1;
    require(separator >= 0 && argument[separator] == '=');
    const QByteArray before = argument.left(separator);
    require(folder->label == QString::fromUtf8(before));
    // No earlier "=" stands on its own, and this one does.
    require(!hasSeparator(QString::fromUtf8(before)));
    require(hasSeparator(QString::fromUtf8(argument.left(separator + 1))));
    return 0;
}
