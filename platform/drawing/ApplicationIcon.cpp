/*
 * Supplies an application's icon, falling from the icon theme to a picture painted here:
 * applicationIcon asks the theme first and otherwise draws a window on a tile in the palette's
 * accent and highlighted-text colours. Drawn pictures are shared through the global QPixmapCache.
 * showApplicationIcon leaves the timing to keepLabelPicture, which calls applicationIcon again
 * through a callback.
 */
#include "platform/drawing/ApplicationIcon.h"

#include "platform/drawing/Colors.h"
#include "platform/drawing/LabelPicture.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmapCache>

#include <cmath>

namespace platform {

namespace {

QIcon themeIcon(const QString &iconName)
{
    // An empty iconName is skipped, so that only the generic name is asked for. A null result
    // tells the caller that the theme has neither.
    for (const QString &name : {iconName, QString::fromLatin1(GenericApplicationIconName)}) {
        if (name.isEmpty())
            continue;
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            return icon;
    }
    return {};
}

} // namespace

QPixmap applicationIcon(const QString &iconName, int size, qreal devicePixelRatio)
{
    if (const QIcon icon = themeIcon(iconName); !icon.isNull()) {
        const QPixmap pixmap = icon.pixmap(QSize(size, size), devicePixelRatio);
        if (!pixmap.isNull())
            return pixmap;
    }
    // A window that rebuilds its content asks again and again: draw each
    // look once.
    const QColor tile = systemColor(SystemColor::Accent);
    const QColor glyph = QGuiApplication::palette().color(QPalette::HighlightedText);
    // The key carries everything the drawing depends on, so after a palette change with new
    // colours no picture in the old ones is found.
    const QString key = QStringLiteral("platform::drawnApplicationIcon:%1:%2:%3:%4")
                            .arg(size)
                            .arg(devicePixelRatio)
                            .arg(tile.rgba())
                            .arg(glyph.rgba());
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = drawnApplicationIcon(size, tile, glyph, devicePixelRatio);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

QPixmap drawnApplicationIcon(int size, const QColor &tile, const QColor &glyph, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);

    // Edges on whole points, so that straight edges fall on pixel
    // boundaries at every whole ratio and only the curves are smoothed.
    const qreal inset = std::round(size * 0.07);
    const QRectF tileRect(inset, inset, size - 2 * inset, size - 2 * inset);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tileRect, tileRect.width() * 0.22, tileRect.width() * 0.22);

    // A window: a rounded frame with a thick title bar.
    const qreal line = std::max(1.0, std::round(size * 0.045));
    const qreal width = std::round(tileRect.width() * 0.62);
    const qreal height = std::round(tileRect.height() * 0.5);
    const QRectF frame(std::round(tileRect.center().x() - width / 2), std::round(tileRect.center().y() - height / 2),
                       width, height);
    const qreal titleBar = std::round(height * 0.26);
    QPainterPath window;
    window.addRoundedRect(frame, line * 1.5, line * 1.5);
    QPainterPath inside;
    // The hole begins below the title bar but only one line in from the other sides. Subtracting
    // it leaves bar and border as one shape, with the tile showing through.
    inside.addRect(frame.adjusted(line, titleBar, -line, -line));

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.fillPath(tilePath, tile);
    painter.fillPath(window.subtracted(inside), glyph);
    return pixmap;
}

void showApplicationIcon(QLabel &label, const QString &iconName, int size)
{
    label.setAlignment(Qt::AlignCenter);
    keepLabelPicture(label, [iconName, size](qreal ratio) { return applicationIcon(iconName, size, ratio); });
}

} // namespace platform
