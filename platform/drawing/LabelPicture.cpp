#include "platform/drawing/LabelPicture.h"

#include <QEvent>
#include <QLabel>

namespace platform {

namespace {

class LabelPictureKeeper : public QObject {
public:
    LabelPictureKeeper(QLabel &label, std::function<QPixmap(qreal)> draw)
        : QObject(&label), m_draw(std::move(draw))
    {
        label.installEventFilter(this);
        show(label);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto &label = static_cast<QLabel &>(*watched);
        switch (event->type()) {
        case QEvent::ApplicationPaletteChange:
        case QEvent::PaletteChange:
            show(label);
            break;
        case QEvent::Paint:
            if (label.devicePixelRatioF() != m_ratio)
                show(label);
            break;
        default:
            break;
        }
        return false;
    }

private:
    void show(QLabel &label)
    {
        // The ratio asked for, not the picture's: a picture may come at a
        // ratio of its own (a theme icon only smaller than asked for).
        m_ratio = label.devicePixelRatioF();
        label.setPixmap(m_draw(m_ratio));
    }

    std::function<QPixmap(qreal)> m_draw;
    qreal m_ratio = 0;
};

} // namespace

void keepLabelPicture(QLabel &label, std::function<QPixmap(qreal devicePixelRatio)> draw)
{
    new LabelPictureKeeper(label, std::move(draw));
}

} // namespace platform
