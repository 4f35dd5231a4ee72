#include "platform/text/TextWrapping.h"

#include "platform/process/ResidentPages.h"

#include <QCache>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <memory>

// The start of ICU's data, which holds the dictionary of phrase breaking.
extern "C" const char U_ICUDATA_ENTRY_POINT[];

namespace platform {

namespace {

constexpr QChar WordJoiner(0x2060);
constexpr QChar ZeroWidthSpace(0x200b);

bool isJapanese(char32_t c)
{
    const QChar::Script script = QChar::script(c);
    // Kana and the CJK symbols and punctuation (the long vowel mark among
    // them), the full-width forms, and Han.
    return script == QChar::Script_Han || script == QChar::Script_Hiragana || script == QChar::Script_Katakana
           || (c >= 0x3000 && c <= 0x30ff) || (c >= 0xff00 && c <= 0xffef);
}

bool hasJapanese(const QString &text)
{
    for (const char32_t c : text.toUcs4())
        if (isJapanese(c))
            return true;
    return false;
}

char32_t codePointBefore(const QString &text, qsizetype at)
{
    if (at >= 2 && text.at(at - 1).isLowSurrogate() && text.at(at - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(at - 2), text.at(at - 1));
    return text.at(at - 1).unicode();
}

char32_t codePointAt(const QString &text, qsizetype at)
{
    if (at + 1 < text.size() && text.at(at).isHighSurrogate() && text.at(at + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(text.at(at), text.at(at + 1));
    return text.at(at).unicode();
}

// Whether a joiner goes between the characters before and after `at`: not
// inside a character (a surrogate pair, a base and its marks, an emoji
// sequence), and only next to Japanese.
bool joinsAt(const QString &text, QTextBoundaryFinder &graphemes, qsizetype at)
{
    graphemes.setPosition(at);
    return graphemes.isAtBoundary() && (isJapanese(codePointBefore(text, at)) || isJapanese(codePointAt(text, at)));
}

// The text Qt lays out, and for each of its units the position in the
// original text it stands for (a joiner stands for the unit after it).
struct Joined {
    QString text;
    QList<qsizetype> original;
};

Joined identity(const QString &text)
{
    Joined joined{text, {}};
    joined.original.reserve(text.size() + 1);
    for (qsizetype i = 0; i <= text.size(); ++i)
        joined.original.append(i);
    return joined;
}

// Joins the characters of each phrase that is no wider than `width`,
// wherever one of two neighbouring characters is Japanese; between Latin
// letters and digits Qt does not break anyway, and its own rules stay.
Joined joinPhrases(const QString &text, const QFontMetricsF &metrics, int width)
{
    Joined joined;
    joined.text.reserve(text.size() * 2);
    joined.original.reserve(text.size() * 2 + 1);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (const qsizetype end : phraseBreaks(text)) {
        QString phrase = text.mid(start, end - start);
        while (!phrase.isEmpty() && phrase.back().isSpace())
            phrase.chop(1);
        const bool fits = metrics.horizontalAdvance(phrase) <= width;
        for (qsizetype at = start; at < end; ++at) {
            if (fits && at > start && joinsAt(text, graphemes, at)) {
                joined.text.append(WordJoiner);
                joined.original.append(at);
            }
            joined.text.append(text.at(at));
            joined.original.append(at);
        }
        start = end;
    }
    joined.original.append(text.size());
    return joined;
}

struct Line {
    qsizetype start;
    qsizetype length;
    qreal width;
};

// The lines QPainter::drawText makes of a word-wrapped text.
QList<Line> layOut(const QString &text, const QFont &font, int width, const QPaintDevice *device)
{
    QString shown = text;
    shown.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(shown, font, device);
    layout.setCacheEnabled(true);
    QList<Line> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(0, width));
        lines.append({line.textStart(), line.textLength(), line.naturalTextWidth()});
    }
    layout.endLayout();
    return lines;
}

// One or two characters alone on the last of several lines.
bool strandsLastLine(const Joined &joined, const QList<Line> &lines)
{
    if (lines.size() < 2)
        return false;
    const Line &last = lines.back();
    QString shown = joined.text.mid(last.start, last.length);
    shown.remove(WordJoiner);
    int characters = 0;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, shown);
    for (qsizetype at = 0, next = graphemes.toNextBoundary(); next > 0; at = next, next = graphemes.toNextBoundary())
        if (!shown.mid(at, next - at).trimmed().isEmpty())
            ++characters;
    return characters <= 2;
}

struct Wrapped {
    Joined joined;
    int width;
};

Wrapped wrapPhrases(const QString &text, const QFont &font, int width, const QPaintDevice *device)
{
    if (!hasJapanese(text))
        return {identity(text), width};
    // A text that fits on one line stays as it is: there is nothing to
    // break, and joiners, which the Japanese face lacks, are set in another
    // face and can make the line a pixel or two wider than the width.
    if (layOut(text, font, width, device).size() <= 1)
        return {identity(text), width};
    const QFontMetricsF metrics = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    Joined joined = joinPhrases(text, metrics, width);
    const QList<Line> lines = layOut(joined.text, font, width, device);
    if (!strandsLastLine(joined, lines))
        return {std::move(joined), width};
    // The narrowest width at which the text takes no more lines and no line
    // runs over: the lines come out about equally full.
    const auto fits = [&](int narrower) {
        const QList<Line> tried = layOut(joined.text, font, narrower, device);
        return tried.size() <= lines.size()
               && std::all_of(tried.begin(), tried.end(), [&](const Line &line) { return line.width <= narrower; });
    };
    int low = 1;
    int high = width;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (fits(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return {std::move(joined), high};
}

// A word wider than the line (a long name without spaces) would run over
// the label's edge and be cut: a zero width space between each two of its
// characters lets Qt break it where the line ends. Every other word, and
// every text without such a word, stays as it is.
Joined breakLongWords(Joined joined, const QFontMetricsF &metrics, int width)
{
    if (metrics.horizontalAdvance(joined.text) <= width)
        return joined;
    const QString &text = joined.text;
    QList<std::pair<qsizetype, qsizetype>> longWords;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    for (qsizetype start = 0, end = breaks.toNextBoundary(); end > 0; start = end, end = breaks.toNextBoundary()) {
        QString word = text.mid(start, end - start);
        word.remove(WordJoiner);
        if (metrics.horizontalAdvance(word.trimmed()) > width)
            longWords.append({start, end});
    }
    if (longWords.isEmpty())
        return joined;
    Joined broken;
    broken.text.reserve(text.size() * 2);
    broken.original.reserve(text.size() * 2 + 1);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    auto word = longWords.cbegin();
    for (qsizetype at = 0; at < text.size(); ++at) {
        while (word != longWords.cend() && word->second <= at)
            ++word;
        if (word != longWords.cend() && at > word->first && text.at(at - 1) != WordJoiner && text.at(at) != WordJoiner) {
            graphemes.setPosition(at);
            if (graphemes.isAtBoundary()) {
                broken.text.append(ZeroWidthSpace);
                broken.original.append(joined.original.at(at));
            }
        }
        broken.text.append(text.at(at));
        broken.original.append(joined.original.at(at));
    }
    broken.original.append(joined.original.at(text.size()));
    return broken;
}

Wrapped wrap(const QString &text, const QFont &font, int width, const QPaintDevice *device)
{
    Wrapped wrapped = wrapPhrases(text, font, width, device);
    const QFontMetricsF metrics = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    wrapped.joined = breakLongWords(std::move(wrapped.joined), metrics, wrapped.width);
    return wrapped;
}

} // namespace

namespace {

QList<qsizetype> breakByPhrase(const QString &text)
{
    // Made once per thread: making one loads the dictionary.
    thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createLineInstance(icu::Locale("ja@lw=phrase"), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    if (!iterator)
        return {text.size()};
    const icu::UnicodeString units(false, reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
    iterator->setText(units);
    QList<qsizetype> breaks;
    for (int32_t at = iterator->next(); at != icu::BreakIterator::DONE; at = iterator->next())
        breaks.append(at);
    // The iterator must not outlive the text it reads.
    iterator->setText(icu::UnicodeString());
    // The dictionary is about 2 MB, and a few texts bring most of its pages
    // into memory, where they would stay while the program waits. They are
    // let go at once: the breaks of a text are kept (phraseBreaks), so only
    // a text not seen before reads them again, from the system's cache of
    // the file (some 30 to 90 µs a text).
    platform::releaseReadOnlyData(U_ICUDATA_ENTRY_POINT);
    if (breaks.isEmpty() || breaks.back() != text.size())
        breaks.append(text.size());
    return breaks;
}

// How many texts' breaks are kept: a window's labels, with room to spare.
constexpr qsizetype KeptBreaks = 256;

} // namespace

QList<qsizetype> phraseBreaks(const QString &text)
{
    // A label lays its text out again at every paint and size change; the
    // breaks of a text it has shown are kept, so that the dictionary is read
    // once per text.
    thread_local QCache<QString, QList<qsizetype>> kept(KeptBreaks);
    if (const QList<qsizetype> *breaks = kept.object(text))
        return *breaks;
    QList<qsizetype> breaks = breakByPhrase(text);
    kept.insert(text, new QList<qsizetype>(breaks));
    return breaks;
}

WrappedText wrapText(const QString &text, const QFont &font, int width, const QPaintDevice *device)
{
    Wrapped wrapped = wrap(text, font, width, device);
    return {std::move(wrapped.joined.text), wrapped.width};
}

QStringList wrappedLines(const QString &text, const QFont &font, int width, const QPaintDevice *device)
{
    const Wrapped wrapped = wrap(text, font, width, device);
    QStringList lines;
    for (const Line &line : layOut(wrapped.joined.text, font, wrapped.width, device)) {
        const qsizetype from = wrapped.joined.original.at(line.start);
        const qsizetype to = wrapped.joined.original.at(line.start + line.length);
        lines.append(text.mid(from, to - from));
    }
    return lines;
}

} // namespace platform
