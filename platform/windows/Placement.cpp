#include "platform/windows/Placement.h"

#include "platform/windows/AskedPlacement.h"
#include "platform/windows/FrameAhead.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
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

// A title bar as Qt's own style draws one, with its borders, twice over:
// the desktops' title bars are taller than Qt's.
QMargins estimatedFrame(const QWidget &window)
{
    const QStyle *style = window.style();
    const int titleBar = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
    return QMargins(0, 2 * (titleBar + 2 * border), 0, 0);
}

const char *const FrameAheadProperty = "platform.frameAhead";

// The frame's thickness on each side: as drawn; before that as the window
// manager says it will draw it (asked once per window), or estimated.
QMargins frameMargins(QWidget &window)
{
    if (!frameThickness(window).isNull()) {
        const QRect frame = window.frameGeometry();
        const QRect inner = window.geometry();
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                        frame.bottom() - inner.bottom());
    }
    const QVariant asked = window.property(FrameAheadProperty);
    if (asked.canConvert<QMargins>())
        return asked.value<QMargins>();
    const QMargins margins = frameAhead(window).value_or(estimatedFrame(window));
    window.setProperty(FrameAheadProperty, QVariant::fromValue(margins));
    return margins;
}

// Puts the frame's top-left corner at `topLeft`. A window not made yet is
// placed by its frame when it is first shown; a window made but not framed
// yet is placed itself, so it goes where the frame will leave it. Returns
// true when the window moved.
bool moveFrameTo(QWidget &window, QPoint topLeft)
{
    if (window.testAttribute(Qt::WA_WState_Created) && frameThickness(window).isNull()) {
        const QMargins margins = frameMargins(window);
        topLeft += QPoint(margins.left(), margins.top());
    }
    if (window.frameGeometry().topLeft() == topLeft)
        return false;
    window.move(topLeft);
    return true;
}

// The frame's size, drawn or to come.
QSize frameSize(QWidget &window)
{
    return window.frameGeometry().size().grownBy(frameThickness(window).isNull() ? frameMargins(window) : QMargins());
}

bool moveToTopRight(QWidget &window, int inset)
{
    QScreen *screen = placementScreen();
    if (!screen)
        return false;
    const QRect area = screen->availableGeometry();
    // QRect::right() is one short of x + width.
    return moveFrameTo(window, QPoint(area.x() + area.width() - inset - frameSize(window).width(), area.y() + inset));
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

int frameHeight(QWidget &window)
{
    const QMargins margins = frameMargins(window);
    return margins.top() + margins.bottom();
}

void centerOnScreen(QWidget &window)
{
    moveToCenter(window);
    if (frameThickness(window).isNull())
        FramePlacer::replaceFor(window, moveToCenter);
}

void placeAtTopRight(QWidget &window, int inset)
{
    // A window manager that places windows only on its own interface's
    // request would undo a move of Qt's (or fight it).
    if (askFloatAtTopRight(window, inset))
        return;
    moveToTopRight(window, inset);
    if (frameThickness(window).isNull())
        FramePlacer::replaceFor(window, [inset](QWidget &framed) { moveToTopRight(framed, inset); });
}

} // namespace platform
