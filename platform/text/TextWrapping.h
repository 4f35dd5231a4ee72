#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QPaintDevice;

namespace platform {

// Where a line may break in `text` when Japanese is set by phrase (文節):
// the positions, in UTF-16 units, that ICU's phrase line breaking gives for
// the locale "ja@lw=phrase", the end of the text included.
QList<qsizetype> phraseBreaks(const QString &text);

// A text as a word-wrapping label lays it out in lines of at most `width`
// pixels.
struct WrappedText {
    // What Qt lays out: for Japanese, the text with U+2060 WORD JOINER
    // between the characters of each phrase that fits on a line, so that
    // Qt's own line breaking wraps only between phrases. Other text, and a
    // phrase wider than the line, keep Qt's own breaks. A word wider than
    // the line gets U+200B ZERO WIDTH SPACE between its characters, so that
    // it breaks at the line's end rather than running over it.
    QString text;
    // The width to lay it out at: `width`, or less where the last line would
    // otherwise hold one or two characters alone; then the narrowest width
    // that keeps the same number of lines.
    int width = 0;

    bool operator==(const WrappedText &) const = default;
};

// For a label that shows `text` in `font` on `device` (the screen's
// metrics when none), wrapped at `width` pixels.
WrappedText wrapText(const QString &text, const QFont &font, int width, const QPaintDevice *device = nullptr);

// The lines a word-wrapped label `width` pixels wide shows of `text`, as
// pieces of `text` itself: joined in order, they give `text` again (a line
// separator that ends a line stays with it).
QStringList wrappedLines(const QString &text, const QFont &font, int width, const QPaintDevice *device = nullptr);

} // namespace platform
