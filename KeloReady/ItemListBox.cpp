#include "KeloReady/ItemListBox.h"

#include "KeloReady/WholePixelRatio.h"
#include "platform/drawing/Colors.h"

#include <QPainter>

#include <optional>
#include <tuple>

using platform::SystemColor;
using platform::systemColor;

ItemListBox::ItemListBox(QWidget *parent)
    : QWidget(parent)
{
}

namespace {

void drawBox(QPainter &painter, const QRectF &rect, const QColor &fill, const QColor &border)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal half = ItemListBox::BorderWidth / 2;
    painter.setPen(QPen(border, ItemListBox::BorderWidth));
    painter.setBrush(fill);
    painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), ItemListBox::CornerRadius, ItemListBox::CornerRadius);
}

// The solid colour under the box: the window's background, when only plain
// widgets, which paint nothing, lie between the window and the box.
std::optional<QColor> backdrop(const QWidget &box)
{
    const QWidget *window = box.window();
    for (const QWidget *w = box.parentWidget(); w && w != window; w = w->parentWidget()) {
        if (w->metaObject() != &QWidget::staticMetaObject || w->autoFillBackground()
            || w->testAttribute(Qt::WA_StyledBackground))
            return std::nullopt;
    }
    if (window == &box || window->metaObject() != &QWidget::staticMetaObject
        || window->testAttribute(Qt::WA_TranslucentBackground) || window->testAttribute(Qt::WA_NoSystemBackground)
        || window->testAttribute(Qt::WA_StyledBackground))
        return std::nullopt;
    const QBrush brush = window->palette().brush(window->backgroundRole());
    if (brush.style() != Qt::SolidPattern || !brush.color().isValid() || brush.color().alpha() != 255)
        return std::nullopt;
    return brush.color();
}

} // namespace

void ItemListBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor fill = systemColor(SystemColor::ControlBackground);
    const QColor border = systemColor(SystemColor::Separator);
    // A box this size is many spans, and Qt hands such fills to worker
    // threads; waking them on every rebuild costs more than the fill. On
    // the window's plain background the box is drawn once, with what lies
    // under it, and copied; the pixels are those drawn in place.
    const std::optional<int> ratio = wholePixelRatio(painter);
    const std::optional<QColor> under = backdrop(*this);
    if (!ratio || !under) {
        drawBox(painter, QRectF(rect()), fill, border);
        return;
    }
    using Key = std::tuple<int, int, int, quint64, quint64, quint64>;
    static QImage drawn;
    static Key drawnFor;
    const Key key{width(), height(), *ratio, quint64(fill.rgba64()), quint64(border.rgba64()),
                  quint64(under->rgba64())};
    if (drawn.isNull() || drawnFor != key) {
        drawn = QImage(size() * *ratio, QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(*ratio);
        drawn.fill(*under);
        QPainter on(&drawn);
        drawBox(on, QRectF(QPointF(0, 0), QSizeF(size())), fill, border);
        drawnFor = key;
    }
    painter.drawImage(QPoint(0, 0), drawn);
}
