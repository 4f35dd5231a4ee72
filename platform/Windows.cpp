/*
 * Sets up, places and raises top-level widgets with plain Qt calls, and reports a close request
 * through an event filter. The functions share no state; the filter is a child of the window it
 * watches and is destroyed with it.
 */
#include "platform/Windows.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QWidget>

namespace platform {

namespace {

class CloseWatcher : public QObject {
public:
    CloseWatcher(QWidget &window, std::function<void()> willClose)
        : QObject(&window), m_willClose(std::move(willClose))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close && watched == parent() && m_willClose)
            m_willClose();
        // False lets the close event travel on to the window, which may still refuse it, so the
        // callback runs before the outcome is settled.
        return false;
    }

private:
    std::function<void()> m_willClose;
};

} // namespace

void makeTitledClosableWindow(QWidget &window, const QString &title)
{
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window.setWindowTitle(title);
}

void centerOnScreen(QWidget &window)
{
    QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame rectangle includes the title bar and move() positions that frame's corner, so the
    // whole window is centred, not just its content.
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

void activateAndFront(QWidget &window)
{
    window.show();
    window.raise();
    window.activateWindow();
}

void onWindowWillClose(QWidget &window, std::function<void()> willClose)
{
    new CloseWatcher(window, std::move(willClose));
}

} // namespace platform
