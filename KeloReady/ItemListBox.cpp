#include "KeloReady/ItemListBox.h"

#include "platform/drawing/Colors.h"

#include <QPainter>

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

} // namespace

void ItemListBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawBox(painter, QRectF(rect()), systemColor(SystemColor::ControlBackground), systemColor(SystemColor::Separator));
}
