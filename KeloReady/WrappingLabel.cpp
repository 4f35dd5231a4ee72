/*
 * Remembers a label's size hints and its height for each width asked, so that repeated layout
 * questions skip measuring the text. The size methods first go through known(), which starts an
 * empty record when the text, font or settings differ from those the old one was made for, then
 * fill in just the missing answer. Changes are found by comparison at the next question, so no
 * setter has to clear anything.
 */
#include "KeloReady/WrappingLabel.h"

#include "platform/text/TextWrapping.h"

#include <array>

namespace {

// Everything QLabel's sizes of a text depend on, after the text and font.
using Settings = std::array<int, 11>;

Settings settingsOf(const QLabel &label)
{
    const QMargins m = label.contentsMargins();
    return {label.logicalDpiY(), label.margin(), label.indent(), int(label.alignment()), label.wordWrap(),
            int(label.textFormat()), label.frameWidth(), m.left(), m.top(), m.right(), m.bottom()};
}

} // namespace

WrappingLabel::WrappingLabel(const QString &text, QWidget *parent)
    : PhraseLabel(text, parent)
{
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

WrappingLabel::Known &WrappingLabel::known() const
{
    // The style may still set the font.
    ensurePolished();
    const auto settings = settingsOf(*this);
    if (!m_known || m_known->settings != settings || m_known->text != text() || m_known->font != font())
        m_known = Known{font(), text(), settings, {}, {}, {}};
    return *m_known;
}

QSize WrappingLabel::sizeHint() const
{
    Known &known = this->known();
    if (known.hint)
        return *known.hint;
    const QMargins margins = contentsMargins();
    // Text 120 wide with no contents margins and a margin() of 2 asks for 124.
    const int oneLine = fontMetrics().boundingRect(QRect(0, 0, 100'000, 1000), Qt::TextSingleLine, text()).width()
                        + margins.left() + margins.right() + 2 * margin();
    // This calls known() again, but nothing has changed since, so the reference above stays valid.
    known.hint = QSize(oneLine, heightForWidth(oneLine));
    return *known.hint;
}

QSize WrappingLabel::minimumSizeHint() const
{
    Known &known = this->known();
    if (!known.minimum)
        known.minimum = PhraseLabel::minimumSizeHint();
    return *known.minimum;
}

int WrappingLabel::heightForWidth(int width) const
{
    Known &known = this->known();
    if (const auto found = known.heights.constFind(width); found != known.heights.constEnd())
        return *found;
    const int height = PhraseLabel::heightForWidth(width);
    known.heights.insert(width, height);
    return height;
}
