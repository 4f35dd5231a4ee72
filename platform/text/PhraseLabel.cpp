/*
 * A label that lays out its plain text as wrapText() breaks it, which may change both the text and
 * the width used. Measuring and painting both call wrapText() with the width inside the margins,
 * so the height reported fits the lines drawn. Where the wrapping changes nothing, or the label
 * has other content or spacing, QLabel does the work.
 */
#include "platform/text/PhraseLabel.h"

#include "platform/text/TextWrapping.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace platform {

PhraseLabel::PhraseLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    // Set before the text, so that the text is never looked at as markup.
    setTextFormat(Qt::PlainText);
    setText(text);
    setWordWrap(true);
}

// The layout here reckons with the contents margins alone; a frame, margin, positive indent,
// markup, picture or movie would need more, so such a label is left to QLabel.
bool PhraseLabel::wrapsByPhrase() const
{
    return textFormat() == Qt::PlainText && wordWrap() && frameWidth() == 0 && margin() == 0 && indent() <= 0
           && pixmap().isNull() && !movie();
}

QRect PhraseLabel::linesRect(const QRect &contents, int wrappedWidth) const
{
    QRect rect = contents;
    rect.setWidth(wrappedWidth);
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignRight)
        rect.moveRight(contents.right());
    else if (horizontal & Qt::AlignHCenter)
        rect.moveLeft(contents.left() + (contents.width() - wrappedWidth) / 2);
    return rect;
}

int PhraseLabel::heightForWidth(int width) const
{
    if (!wrapsByPhrase())
        return QLabel::heightForWidth(width);
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    const WrappedText wrapped = wrapText(text(), font(), inner, this);
    if (wrapped.width == inner && wrapped.text == text())
        return QLabel::heightForWidth(width);
    // As QLabel measures its text (from the top), with the text and width
    // laid out.
    const int flags =
        int(QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask) | Qt::TextWordWrap;
    // The 2000 is only room to measure in; the height the text takes is what counts.
    const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, wrapped.width, 2000), flags, wrapped.text);
    return bounds.height() + margins.top() + margins.bottom();
}

void PhraseLabel::paintEvent(QPaintEvent *event)
{
    if (!wrapsByPhrase()) {
        QLabel::paintEvent(event);
        return;
    }
    const QRect contents = contentsRect();
    const WrappedText wrapped = wrapText(text(), font(), contents.width(), this);
    if (wrapped.width == contents.width() && wrapped.text == text()) {
        QLabel::paintEvent(event);
        return;
    }
    // What QLabel does for a plain text, with the text and width laid out.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    const int flags = int(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextWordWrap;
    style()->drawItemText(&painter, linesRect(contents, wrapped.width), flags, option.palette, isEnabled(),
                          wrapped.text, foregroundRole());
}

} // namespace platform
