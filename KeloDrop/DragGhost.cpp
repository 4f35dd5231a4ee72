/*
 * Draws with fixed coordinates in points, so the same code serves different pixel ratios.
 * dragGhost makes the transparent pixmap and hands its painter to paintDragGhost, which also works
 * on a caller's own painter. Later shapes cover earlier ones: the cards from back to front, then
 * the badge, then the pointer.
 */
#include "KeloDrop/DragGhost.h"

#include "platform/drawing/ArrowPointer.h"
#include "platform/drawing/Colors.h"
#include "platform/drawing/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

using platform::SystemColor;
using platform::systemColor;
using platform::withAlpha;

namespace {

// One image card: a rounded frame with a sun near its top-right corner and a
// mountain standing 6 points above its bottom edge.
void drawCard(QPainter &painter, const QRectF &card, const QColor &color)
{
    QPainterPath frame;
    frame.addRoundedRect(card, 4, 4);
    painter.fillPath(frame, withAlpha(color, 0.75));
    painter.strokePath(frame, QPen(withAlpha(Qt::white, 0.9), 2));

    const QColor picture = withAlpha(Qt::white, 0.8);
    QPainterPath sun;
    sun.addEllipse(QRectF(card.right() - 18, card.top() + 8, 9, 9));
    painter.fillPath(sun, picture);

    QPainterPath mountain;
    mountain.addPolygon(QPolygonF{{card.left() + 6, card.bottom() - 6},
                                  {card.left() + 24, card.top() + 20},
                                  {card.left() + 40, card.bottom() - 6}});
    mountain.closeSubpath();
    painter.fillPath(mountain, picture);
}

void drawBadge(QPainter &painter)
{
    const QPointF centre(115, 33);
    QPainterPath badge;
    badge.addEllipse(centre, 11, 11);
    painter.fillPath(badge, systemColor(SystemColor::Red));

    const QString count = QStringLiteral("3");
    const QFont font = platform::systemFont(13, platform::FontWeight::Bold);
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(count), metrics.height());
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The box has the text's measured size and is centred on the badge, so left and top alignment
    // still put the digit in the middle.
    painter.drawText(QRectF(centre - QPointF(size.width(), size.height()) * 0.5, size),
                     Qt::AlignLeft | Qt::AlignTop, count);
}

} // namespace

QPixmap dragGhost(qreal devicePixelRatio)
{
    // In device pixels, rounded to whole ones: at a ratio of 1.5, 150 by 120 points become 225 by
    // 180 pixels.
    QPixmap ghost((QSizeF(DragGhostSize) * devicePixelRatio).toSize());
    ghost.setDevicePixelRatio(devicePixelRatio);
    ghost.fill(Qt::transparent);

    QPainter painter(&ghost);
    paintDragGhost(painter);
    return ghost;
}

void paintDragGhost(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const SystemColor cards[] = {SystemColor::Teal, SystemColor::Pink, SystemColor::Orange};
    // Left edges fall at 30, 42 and 54, tops at 30, 38 and 46; the last card ends at (118, 96),
    // inside the ghost's 150 by 120.
    for (int i = 0; i < 3; ++i)
        drawCard(painter, QRectF(30 + 12 * i, 30 + 8 * i, 64, 50), systemColor(cards[i]));
    drawBadge(painter);
    platform::drawArrowPointer(painter, QRectF(40, 6, 24, 32));
}
