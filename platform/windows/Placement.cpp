#include "platform/windows/Placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <functional>

namespace platform {

namespace {

QScreen *placementScreen()
{
    if (QScreen *primary = QGuiApplication::primaryScreen())
        return primary;
    const QList<QScreen *> screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.first();
}

// The frame's left + right and top + bottom thickness as far as known now.
QSize frameThickness(const QWidget &window)
{
    return window.frameGeometry().size() - window.geometry().size();
}

// Returns true when the window moved.
bool moveToTopRight(QWidget &window, int inset)
{
    QScreen *screen = placementScreen();
    if (!screen)
        return false;
    const QRect area = screen->availableGeometry();
    const QSize frame = window.frameGeometry().size();
    // QRect::right() is one short of x + width.
    const QPoint topLeft(area.x() + area.width() - inset - frame.width(), area.y() + inset);
    if (window.frameGeometry().topLeft() == topLeft)
        return false;
    window.move(topLeft);
    return true;
}

// Places the window again once the window manager has given it a frame of
// a different thickness than the one it was placed with.
class FramePlacer : public QObject {
public:
    using Place = std::function<void(QWidget &)>;

    FramePlacer(QWidget &window, Place place)
        : QObject(&window), m_window(&window), m_place(std::move(place)), m_placedWith(frameThickness(window))
    {
        window.installEventFilter(this);
    }

    static void replaceFor(QWidget &window, Place place)
    {
        // No Q_OBJECT here, so children are told apart by type, not by meta-object.
        const QObjectList children = window.children();
        for (QObject *child : children)
            delete dynamic_cast<FramePlacer *>(child);
        new FramePlacer(window, std::move(place));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (watched != m_window || (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show))
            return false;
        const QSize now = frameThickness(*m_window);
        if (now != m_placedWith && !now.isNull()) {
            m_placedWith = now;
            m_place(*m_window);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    Place m_place;
    QSize m_placedWith;
};

void moveToCenter(QWidget &window)
{
    QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    if (frame.topLeft() != window.frameGeometry().topLeft())
        window.move(frame.topLeft());
}

} // namespace

QRect placementArea()
{
    QScreen *screen = placementScreen();
    return screen ? screen->availableGeometry() : QRect();
}

int frameHeight(const QWidget &window)
{
    return frameThickness(window).height();
}

void centerOnScreen(QWidget &window)
{
    moveToCenter(window);
    if (frameThickness(window).isNull())
        FramePlacer::replaceFor(window, moveToCenter);
}

void placeAtTopRight(QWidget &window, int inset)
{
    moveToTopRight(window, inset);
    if (frameThickness(window).isNull())
        FramePlacer::replaceFor(window, [inset](QWidget &framed) { moveToTopRight(framed, inset); });
}

} // namespace platform
