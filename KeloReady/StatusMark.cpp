#include "KeloReady/StatusMark.h"

#include "KeloReady/WholePixelRatio.h"
#include "platform/drawing/Colors.h"
#include "platform/drawing/Fonts.h"
#include "platform/windows/Accessibility.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <map>
#include <tuple>

using platform::SystemColor;
using platform::systemColor;

StatusMark::StatusMark(bool granted, QWidget *parent)
    : QWidget(parent), m_granted(granted)
{
    setFixedSize(Size, Size);
    // Read out as a word; the check inside is only its look.
    platform::setAccessibleRole(*this, QAccessible::Graphic, true);
    setAccessibleName(granted ? GrantedWord : MissingWord);
    if (!granted)
        return;
    auto *check = new QLabel(QStringLiteral("✓"), this);
    check->setObjectName(QStringLiteral("check"));
    check->setFont(platform::systemFont(11, platform::FontWeight::Bold));
    platform::setTextColor(*check, SystemColor::White);
    check->setAlignment(Qt::AlignCenter);
    auto *centre = new QVBoxLayout(this);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(check, 0, Qt::AlignCenter);
}

namespace {

void drawMark(QPainter &painter, const QRectF &rect, bool granted, const QColor &color)
{
    painter.setRenderHint(QPainter::Antialiasing);
    if (granted) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(rect, StatusMark::Radius, StatusMark::Radius);
    } else {
        // The border lies inside the mark, as a layer border does.
        const qreal half = StatusMark::BorderWidth / 2;
        painter.setPen(QPen(color, StatusMark::BorderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), StatusMark::Radius - half,
                                StatusMark::Radius - half);
    }
}

// The mark drawn once into a transparent picture of `ratio` pixels a point.
// Laid over the background pixel for pixel, it gives the pixels drawing the
// mark there gives: both blend the same premultiplied colours, by the same
// coverage, over what lies below.
const QImage &drawnMark(QSize size, bool granted, const QColor &color, int ratio)
{
    using Key = std::tuple<int, int, bool, quint64, int>;
    static std::map<Key, QImage> drawn;
    const Key key{size.width(), size.height(), granted, quint64(color.rgba64()), ratio};
    if (const auto found = drawn.find(key); found != drawn.end())
        return found->second;
    // Palettes and ratios change seldom; a few pictures are ever in use.
    if (drawn.size() >= 16)
        drawn.clear();
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawMark(painter, QRectF(QPointF(0, 0), QSizeF(size)), granted, color);
    painter.end();
    return drawn.emplace(key, std::move(image)).first->second;
}

} // namespace

void StatusMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor color = systemColor(m_granted ? SystemColor::Green : SystemColor::TertiaryLabel);
    // Every row's mark looks the same, and every rebuild makes new marks:
    // the drawing is kept, for whole pixel ratios on whole pixels.
    const std::optional<int> ratio = wholePixelRatio(painter);
    if (ratio)
        painter.drawImage(QPoint(0, 0), drawnMark(size(), m_granted, color, *ratio));
    else
        drawMark(painter, QRectF(rect()), m_granted, color);
}
