#include "KeloReady/WrappingLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QStringList>

#include <optional>

struct WrappingLabel::Sizes {
    std::optional<QSize> hint;
    std::optional<QSize> minimum;
    QHash<int, int> heights;
};

namespace {

// Everything QLabel's sizes of a text depend on, after the font.
QString sizesKey(const QLabel &label, const QString &fontKey)
{
    const QMargins m = label.contentsMargins();
    const int settings[] = {label.logicalDpiY(), label.margin(), label.indent(), int(label.alignment()),
                            label.wordWrap(), int(label.textFormat()), label.frameWidth(),
                            m.left(), m.top(), m.right(), m.bottom()};
    QString key = fontKey;
    for (const int value : settings)
        key += QLatin1Char(',') + QString::number(value);
    return key + QLatin1Char('\n') + label.text();
}

} // namespace

WrappingLabel::WrappingLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    // Set before the text, so that the text is never looked at as markup.
    setTextFormat(Qt::PlainText);
    setText(text);
    setWordWrap(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

WrappingLabel::Sizes &WrappingLabel::sizes() const
{
    // A window holds a handful of texts; the bound only keeps texts that
    // come and go (counts, names) from piling up.
    static QHash<QString, Sizes> known;
    // The style may still set the font.
    ensurePolished();
    constexpr qsizetype MaxTexts = 256;
    const QString key = sizesKey(*this, fontKey());
    if (const auto found = known.find(key); found != known.end())
        return *found;
    if (known.size() >= MaxTexts)
        known.clear();
    return known[key];
}

const QString &WrappingLabel::fontKey() const
{
    if (m_fontKey.isEmpty()) {
        const QFont &font = this->font();
        // key() names the first family only.
        m_fontKey = font.key() + QLatin1Char(',') + font.families().join(QLatin1Char('/')) + QLatin1Char(',')
                    + QString::number(font.hintingPreference());
    }
    return m_fontKey;
}

void WrappingLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        m_fontKey.clear();
    QLabel::changeEvent(event);
}

QSize WrappingLabel::sizeHint() const
{
    if (const std::optional<QSize> known = sizes().hint)
        return *known;
    const QMargins margins = contentsMargins();
    const int oneLine = fontMetrics().boundingRect(QRect(0, 0, 100'000, 1000), Qt::TextSingleLine, text()).width()
                        + margins.left() + margins.right() + 2 * margin();
    const QSize hint(oneLine, heightForWidth(oneLine));
    sizes().hint = hint;
    return hint;
}

QSize WrappingLabel::minimumSizeHint() const
{
    if (const std::optional<QSize> known = sizes().minimum)
        return *known;
    const QSize minimum = QLabel::minimumSizeHint();
    sizes().minimum = minimum;
    return minimum;
}

int WrappingLabel::heightForWidth(int width) const
{
    const QHash<int, int> &heights = sizes().heights;
    if (const auto found = heights.constFind(width); found != heights.constEnd())
        return *found;
    const int height = QLabel::heightForWidth(width);
    sizes().heights.insert(width, height);
    return height;
}
