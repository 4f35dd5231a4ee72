#include "KeloReady/WrappingLabel.h"

#include <QFontMetrics>

WrappingLabel::WrappingLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setWordWrap(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QSize WrappingLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int oneLine = fontMetrics().boundingRect(QRect(0, 0, 100'000, 1000), Qt::TextSingleLine, text()).width()
                        + margins.left() + margins.right() + 2 * margin();
    return {oneLine, heightForWidth(oneLine)};
}
