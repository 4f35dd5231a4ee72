#include "platform/drawing/Separator.h"

#include <QPainter>
#include <QWidget>

namespace platform {

namespace {

class SeparatorLine : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // One device row: the painter's scale says how high that is, also
        // when a grab paints at a ratio other than the screen's.
        const qreal scale = qAbs(painter.deviceTransform().m22());
        const qreal ratio = scale > 0 ? scale : 1;
        painter.fillRect(QRectF(0, 0, width(), 1 / ratio), palette().color(QPalette::WindowText));
    }
};

} // namespace

QWidget *makeSeparator(QWidget *parent)
{
    return new SeparatorLine(parent);
}

} // namespace platform
