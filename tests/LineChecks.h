#pragma once
// What a wrapped label's lines must hold: breaks only between the phrases
// ICU finds (or inside a phrase wider than the line, where Qt breaks it),
// no last line of one or two characters, and no more lines than Qt's own
// breaking gives at the same width.
#include "platform/text/TextWrapping.h"

#include <QLabel>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextLayout>

namespace linechecks {

// The lines Qt's own breaking makes of `text`.
inline int qtLineCount(const QString &text, const QFont &font, int width, const QPaintDevice *device)
{
    QTextLayout layout(text, font, device);
    layout.beginLayout();
    int count = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++count;
    }
    layout.endLayout();
    return count;
}

inline int characters(const QString &line)
{
    int count = 0;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    for (qsizetype at = 0, next = graphemes.toNextBoundary(); next > 0; at = next, next = graphemes.toNextBoundary())
        if (!line.mid(at, next - at).trimmed().isEmpty())
            ++count;
    return count;
}

// Checks the lines `label` shows at its present width; fails the running
// test with the lines when one rule is broken.
inline void verifyLabelLines(const QLabel &label)
{
    const QString text = label.text();
    const QFont font = label.font();
    const int width = label.contentsRect().width();
    const QStringList lines = platform::wrappedLines(text, font, width, &label);
    const QString shown = QStringLiteral("%1 px: %2").arg(width).arg(lines.join(u" | "));
    QCOMPARE(lines.join(QString()), text);

    const QList<qsizetype> breaks = platform::phraseBreaks(text);
    const QFontMetricsF metrics(font, &label);
    qsizetype end = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        end += lines.at(i).size();
        if (breaks.contains(end))
            continue;
        // Inside a phrase: only where the phrase cannot fit on a line.
        const auto after = std::upper_bound(breaks.begin(), breaks.end(), end);
        const qsizetype from = after == breaks.begin() ? 0 : *(after - 1);
        const QString phrase = text.mid(from, *after - from).trimmed();
        QVERIFY2(metrics.horizontalAdvance(phrase) > width,
                 qPrintable(QStringLiteral("breaks inside \"%1\"; %2").arg(phrase, shown)));
    }
    if (lines.size() > 1)
        QVERIFY2(characters(lines.back()) > 2, qPrintable(QStringLiteral("stranded last line; ") + shown));
    QVERIFY2(lines.size() <= qtLineCount(text, font, width, &label), qPrintable(QStringLiteral("more lines; ") + shown));

    // The label is as tall as its lines.
    const int lineHeight = label.fontMetrics().height();
    QVERIFY2(label.contentsRect().height() >= lines.size() * lineHeight
                 && label.contentsRect().height() < (lines.size() + 1) * lineHeight,
             qPrintable(QStringLiteral("%1 px high; ").arg(label.contentsRect().height()) + shown));
}

} // namespace linechecks
