#include "KeloReady/ItemListBox.h"

#include "platform/drawing/Colors.h"

#include <QPainter>

#include <algorithm>

using platform::SystemColor;
using platform::systemColor;

ItemListBox::ItemListBox(QWidget *parent)
    : QWidget(parent)
{
}

void ItemListBox::setSpan(int top, int height)
{
    if (top == m_top && height == m_height)
        return;
    m_top = top;
    m_height = height;
    update();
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
    QRect box = rect();
    if (m_height >= 0) {
        // A box far taller than the view is cut a corner's length beyond
        // it: what is drawn in view stays the same, and the path stays small.
        const int margin = 2 * int(CornerRadius) + 2;
        const int top = std::max(m_top, -margin);
        const int bottom = std::min(m_top + m_height, height() + margin);
        box = QRect(0, top, width(), std::max(0, bottom - top));
    }
    QPainter painter(this);
    drawBox(painter, QRectF(box), systemColor(SystemColor::ControlBackground), systemColor(SystemColor::Separator));
}
