/*
 * Draws a page with a folded corner and a downward arrow as a single stroked path on a transparent
 * pixmap. Every measure derives from the point size and the stroke width, so the symbol scales as
 * a whole. The label version passes the drawing to keepLabelPicture as a callback.
 */
#include "platform/drawing/Symbols.h"

#include "platform/drawing/LabelPicture.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace platform {

namespace {

// The weight's numeric value enters directly: at 20 points, Light (300) gives a stroke of 0.88 and
// Bold (700) one of 1.12.
qreal strokeFor(qreal pointSize, FontWeight weight)
{
    // Light strokes are about a twentieth of the size; heavier weights thicken.
    return pointSize * (0.035 + 0.00003 * static_cast<int>(weight));
}

} // namespace

QPixmap arrowDownDocSymbol(qreal pointSize, FontWeight weight, const QColor &tint, qreal devicePixelRatio)
{
    const QSizeF size(std::ceil(pointSize * 0.8), std::ceil(pointSize));
    QPixmap pixmap((size * devicePixelRatio).toSize());
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);

    const qreal line = strokeFor(pointSize, weight);
    // A stroke reaches half its width beyond the path; the extra half point leaves room for
    // smoothed edges, which the pixmap's border would otherwise cut off.
    const qreal inset = line / 2 + 0.5;
    const QRectF page(inset, inset, size.width() - 2 * inset, size.height() - 2 * inset);
    const qreal fold = page.width() * 0.32;
    const qreal corner = line * 1.5;

    QPainterPath outline;
    outline.moveTo(page.right() - fold, page.top());
    outline.lineTo(page.left() + corner, page.top());
    outline.quadTo(page.topLeft(), QPointF(page.left(), page.top() + corner));
    outline.lineTo(page.left(), page.bottom() - corner);
    outline.quadTo(page.bottomLeft(), QPointF(page.left() + corner, page.bottom()));
    outline.lineTo(page.right() - corner, page.bottom());
    outline.quadTo(page.bottomRight(), QPointF(page.right(), page.bottom() - corner));
    outline.lineTo(page.right(), page.top() + fold);
    // Closing the path draws the slanted edge of the fold, from the right side back to the
    // starting point on the top edge.
    outline.closeSubpath();
    // The folded corner.
    QPainterPath dogEar;
    dogEar.moveTo(page.right() - fold, page.top());
    dogEar.lineTo(page.right() - fold, page.top() + fold - corner);
    dogEar.quadTo(QPointF(page.right() - fold, page.top() + fold), QPointF(page.right() - fold + corner, page.top() + fold));
    dogEar.lineTo(page.right(), page.top() + fold);

    const qreal cx = page.center().x();
    // The shaft starts at 0.34 of the page height, below the fold: at 20 points and Regular weight
    // the fold is about 4.5 deep and the shaft starts about 6.1 down.
    const qreal top = page.top() + page.height() * 0.34;
    const qreal tip = page.top() + page.height() * 0.78;
    const qreal head = page.width() * 0.24;
    QPainterPath arrow;
    arrow.moveTo(cx, top);
    arrow.lineTo(cx, tip);
    arrow.moveTo(cx - head, tip - head);
    arrow.lineTo(cx, tip);
    arrow.lineTo(cx + head, tip - head);

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tint, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // One path, stroked once: where its lines meet, a translucent tint is
    // laid on once rather than once per line.
    QPainterPath symbol = outline;
    symbol.addPath(dogEar);
    symbol.addPath(arrow);
    painter.drawPath(symbol);
    return pixmap;
}

void showArrowDownDocSymbol(QLabel &label, qreal pointSize, FontWeight weight, SystemColor tint)
{
    // The colour's name is captured, not its value, so each redraw takes the tint from the palette
    // of that moment.
    keepLabelPicture(label, [pointSize, weight, tint](qreal ratio) {
        return arrowDownDocSymbol(pointSize, weight, systemColor(tint), ratio);
    });
}

} // namespace platform
