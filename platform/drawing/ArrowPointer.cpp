#include "platform/drawing/ArrowPointer.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

namespace platform {

namespace {

// The arrow in the units of a 24 × 32 pointer image.
constexpr qreal BoxWidth = 24;
constexpr qreal BoxHeight = 32;

QPainterPath arrowOutline()
{
    // Tip, down the left edge, in to the notch, along the tail and back out
    // to the right wing.
    const QPolygonF points{{0, 0}, {0, 17}, {4, 13}, {6.5, 19}, {9, 18}, {6.6, 12.3}, {12, 12.3}};
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    QTransform place;
    place.translate(5, 4);
    place.scale(1.3, 1.3);
    return place.map(path);
}

} // namespace

void drawArrowPointer(QPainter &painter, const QRectF &box)
{
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(box.width() / BoxWidth, box.height() / BoxHeight);
    painter.setRenderHint(QPainter::Antialiasing);

    const QPainterPath arrow = arrowOutline();
    painter.fillPath(arrow.translated(0.6, 1.2), QColor(0, 0, 0, 60));
    painter.strokePath(arrow, QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(arrow, Qt::black);
    painter.restore();
}

} // namespace platform
