#include "KeloReady/ShownName.h"

#include <QList>
#include <QTextBoundaryFinder>

namespace {

constexpr char32_t FirstStrongIsolate = 0x2068;
constexpr char32_t PopDirectionalIsolate = 0x2069;
constexpr char32_t PopDirectionalFormatting = 0x202c;
constexpr QChar Replacement(0xfffd);
constexpr QChar Ellipsis(0x2026);

bool breaksOrShowsAsBox(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        // The interlinear annotation anchor, separator and terminator.
        return c >= 0xfff9 && c <= 0xfffb;
    }
}

bool opensEmbedding(char32_t c)
{
    // LRE, RLE, LRO, RLO.
    return c == 0x202a || c == 0x202b || c == 0x202d || c == 0x202e;
}

bool opensIsolate(char32_t c)
{
    // LRI, RLI, FSI.
    return c == 0x2066 || c == 0x2067 || c == FirstStrongIsolate;
}

void append(QString &text, char32_t c)
{
    text.append(QStringView(QChar::fromUcs4(c)));
}

// `piece` with what would break lines replaced, and every embedding,
// override and isolate it opens closed at its end; a U+2069 that closes
// nothing opened in `piece` is left out.
QString balanced(QStringView piece)
{
    QString text;
    text.reserve(piece.size() + 8);
    // Embeddings open at each isolate level, the piece's own level first.
    QList<int> embeddings{0};
    for (const char32_t c : piece.toUcs4()) {
        if (breaksOrShowsAsBox(c)) {
            text.append(Replacement);
            continue;
        }
        if (opensEmbedding(c)) {
            ++embeddings.back();
        } else if (c == PopDirectionalFormatting) {
            // A stray one closes nothing outside its isolate.
            if (embeddings.back() > 0)
                --embeddings.back();
        } else if (opensIsolate(c)) {
            embeddings.append(0);
        } else if (c == PopDirectionalIsolate) {
            if (embeddings.size() == 1)
                continue;
            embeddings.removeLast();
        }
        append(text, c);
    }
    // An isolate's end closes the embeddings opened inside it.
    while (embeddings.size() > 1) {
        append(text, PopDirectionalIsolate);
        embeddings.removeLast();
    }
    for (int open = embeddings.back(); open > 0; --open)
        append(text, PopDirectionalFormatting);
    return text;
}

} // namespace

QString shownName(const QString &name)
{
    QList<qsizetype> boundaries;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
        boundaries.append(at);
        // Only the first and last few are needed.
        if (boundaries.size() > MaxNameCharacters + 1)
            break;
    }
    QString shown;
    append(shown, FirstStrongIsolate);
    if (boundaries.size() <= MaxNameCharacters) {
        shown += balanced(name);
    } else {
        const qsizetype kept = MaxNameCharacters - 1;
        const qsizetype headEnd = boundaries.at(kept / 2 + kept % 2 - 1);
        // The tail's start, counted from the end.
        QTextBoundaryFinder back(QTextBoundaryFinder::Grapheme, name);
        back.toEnd();
        qsizetype tailStart = name.size();
        for (qsizetype i = 0; i < kept / 2; ++i)
            tailStart = back.toPreviousBoundary();
        shown += balanced(QStringView(name).left(headEnd));
        shown += Ellipsis;
        shown += balanced(QStringView(name).mid(tailStart));
    }
    append(shown, PopDirectionalIsolate);
    return shown;
}
