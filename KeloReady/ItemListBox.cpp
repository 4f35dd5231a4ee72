#include "KeloReady/ItemListBox.h"

#include "platform/Colors.h"

#include <QPainter>

using platform::SystemColor;
using platform::systemColor;

ItemListBox::ItemListBox(QWidget *parent)
    : QWidget(parent)
{
}

void ItemListBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal half = BorderWidth / 2;
    painter.setPen(QPen(systemColor(SystemColor::Separator), BorderWidth));
    painter.setBrush(systemColor(SystemColor::ControlBackground));
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), CornerRadius, CornerRadius);
}
