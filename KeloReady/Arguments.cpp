#include "KeloReady/Arguments.h"

#include <QTextBoundaryFinder>

std::optional<Folder> parseArgument(const QByteArray &argument)
{
    // Graphemes are found on the decoded text. Bytes that are not UTF-8
    // decode to replacement characters but never swallow an "=", so the
    // separator is the same "=" byte counted in the original argument.
    const QString text = QString::fromUtf8(argument);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype equalsBefore = 0;
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end != -1; start = end, end = graphemes.toNextBoundary()) {
        const QStringView grapheme = QStringView(text).mid(start, end - start);
        if (grapheme == u"=")
            break;
        equalsBefore += grapheme.count(u'=');
    }
    if (start >= text.size())
        return std::nullopt;

    qsizetype separator = -1;
    for (qsizetype seen = 0; seen <= equalsBefore; ++seen)
        separator = argument.indexOf('=', separator + 1);
    return Folder{QString::fromUtf8(argument.left(separator)), argument.mid(separator + 1)};
}

QList<Folder> parseFolders(int argc, const char *const *argv)
{
    QList<Folder> folders;
    folders.reserve(argc > 1 ? argc - 1 : 0);
    for (int i = 1; i < argc; ++i) {
        if (auto folder = parseArgument(QByteArray(argv[i])))
            folders.append(*std::move(folder));
    }
    return folders;
}
