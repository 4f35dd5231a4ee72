#include "KeloReady/WrappingLabel.h"

#include "platform/text/TextWrapping.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QStyleOption>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <map>
#include <optional>

namespace {

// Everything QLabel's sizes of a text depend on, after the text and font.
using Settings = std::array<int, 11>;

Settings settingsOf(const QLabel &label)
{
    const QMargins m = label.contentsMargins();
    return {label.logicalDpiY(), label.margin(), label.indent(), int(label.alignment()), label.wordWrap(),
            int(label.textFormat()), label.frameWidth(), m.left(), m.top(), m.right(), m.bottom()};
}

struct Key {
    QFont font;
    QString text;
    Settings settings;

    bool operator==(const Key &other) const
    {
        return settings == other.settings && text == other.text && font == other.font;
    }
};

size_t qHash(const Key &key, size_t seed = 0)
{
    return qHashRange(key.settings.begin(), key.settings.end(), qHashMulti(seed, key.font, key.text));
}

// Characters QPainter::drawText turns into others before laying a text out.
bool drawnAsIs(const QString &text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        return c == u'\n' || c == u'\r' || c == u'\t' || c == QChar(0x9c);
    });
}

} // namespace

// The text laid out in lines for painting into a rectangle of one size, as
// QPainter::drawText lays out for a label the text and width wrapText gives.
struct Lines {
    std::unique_ptr<QTextLayout> layout;
    qreal width = 0;
    qreal height = 0;
};

struct WrappingLabel::Known {
    explicit Known(Key key)
        : key(std::move(key)), drawnAsIs(::drawnAsIs(this->key.text))
    {
    }

    const Lines &lines(QSize size, const QPaintDevice *device);

    const Key key;
    const bool drawnAsIs;
    std::optional<QSize> hint;
    std::optional<QSize> minimum;
    QHash<int, int> heights;
    std::map<std::pair<int, int>, Lines> painted;
};

const Lines &WrappingLabel::Known::lines(QSize size, const QPaintDevice *device)
{
    Lines &lines = painted[{size.width(), size.height()}];
    if (lines.layout)
        return lines;
    const platform::WrappedText wrapped = platform::wrapText(key.text, key.font, size.width(), device);
    lines.layout = std::make_unique<QTextLayout>(wrapped.text, key.font, device);
    QTextLayout &layout = *lines.layout;
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    // Lines on whole pixels, a font's leading apart, until the rectangle is
    // full: as drawText does it.
    const qreal leading = QFontMetricsF(layout.font()).leading();
    qreal height = -leading;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax<qreal>(0, wrapped.width));
        height = qCeil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        lines.width = qMax(lines.width, line.naturalTextWidth());
        if (height >= size.height())
            break;
    }
    layout.endLayout();
    lines.height = height;
    return lines;
}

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
    Key key{font(), text(), settingsOf(*this)};
    if (m_known && m_known->key == key)
        return *m_known;
    // A window holds a handful of texts; the bound only keeps texts that
    // come and go (counts, names) from piling up.
    static QHash<Key, std::shared_ptr<Known>> shared;
    constexpr qsizetype MaxTexts = 256;
    auto found = shared.constFind(key);
    if (found == shared.constEnd()) {
        if (shared.size() >= MaxTexts)
            shared.clear();
        found = shared.insert(key, std::make_shared<Known>(key));
    }
    m_known = *found;
    return *m_known;
}

QSize WrappingLabel::sizeHint() const
{
    Known &known = this->known();
    if (known.hint)
        return *known.hint;
    const QMargins margins = contentsMargins();
    const int oneLine = fontMetrics().boundingRect(QRect(0, 0, 100'000, 1000), Qt::TextSingleLine, text()).width()
                        + margins.left() + margins.right() + 2 * margin();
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

bool WrappingLabel::paintsPlainText() const
{
    // What paintEvent repeats of PhraseLabel: a plain, enabled, left-to-right
    // text, left-aligned and wrapped, without frame, margin, indent,
    // mnemonic, picture or movie.
    return textFormat() == Qt::PlainText && wordWrap() && frameShape() == QFrame::NoFrame && frameWidth() == 0
           && margin() == 0 && indent() <= 0 && (alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignLeft
           && !buddy() && pixmap().isNull() && !movie() && isEnabled() && !text().isRightToLeft();
}

void WrappingLabel::paintEvent(QPaintEvent *event)
{
    if (text().isEmpty())
        return;
    Known &known = this->known();
    if (!known.drawnAsIs || !paintsPlainText()) {
        PhraseLabel::paintEvent(event);
        return;
    }
    // QLabel hands the text to the style, which sets the pen and calls
    // QPainter::drawText; that lays the text out again on every paint. The
    // same lines are drawn here from the layout kept with the text.
    QPainter painter(this);
    const QRect rect = contentsRect();
    const Lines &lines = known.lines(rect.size(), this);
    QStyleOption option;
    option.initFrom(this);
    painter.setPen(QPen(option.palette.brush(foregroundRole()), painter.pen().widthF()));
    qreal top = 0;
    if (alignment() & Qt::AlignBottom)
        top = rect.height() - lines.height;
    else if (alignment() & Qt::AlignVCenter)
        top = (rect.height() - lines.height) / 2;
    const QPointF origin(rect.x(), rect.y() + top);
    const bool clip = !QRectF(rect).contains(QRectF(origin, QSizeF(lines.width, lines.height)));
    if (clip)
        painter.setClipRect(rect, Qt::IntersectClip);
    for (int i = 0; i < lines.layout->lineCount(); ++i)
        lines.layout->lineAt(i).draw(&painter, origin);
}
