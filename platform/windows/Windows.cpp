/*
 * Sets up titled windows and reports close events through event filters. Each watcher is a child
 * of its context object, which deletes it, so callers keep no pointer to it.
 */
#include "platform/windows/Windows.h"

#include "platform/windows/Accessibility.h"

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QWidget>

namespace platform {

namespace {

// Calls back on the close event of one window, or of any top-level window
// when `only` is null; lives as long as `context`.
class CloseWatcher : public QObject {
public:
    CloseWatcher(QObject &context, QWidget *only, std::function<void()> willClose)
        : QObject(&context), m_only(only), m_willClose(std::move(willClose))
    {
        if (only)
            only->installEventFilter(this);
        else
            QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An application-wide filter also sees events of objects that are not widgets; they are
        // dropped before the static_cast below.
        if (event->type() != QEvent::Close || !watched->isWidgetType())
            return false;
        const bool watchedWindow =
            m_only ? watched == m_only : static_cast<QWidget *>(watched)->isWindow();
        if (watchedWindow && m_willClose)
            m_willClose();
        // False lets the event go on to the window, whose own handler may still refuse to close.
        return false;
    }

private:
    QWidget *m_only;
    std::function<void()> m_willClose;
};

} // namespace

void makeTitledClosableWindow(QWidget &window, const QString &title)
{
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The role comes before the title, as setting a title can make Qt create the accessible
    // interface.
    setAccessibleRole(window, QAccessible::Window);
    window.setWindowTitle(title);
}

void onWindowWillClose(QWidget &window, std::function<void()> willClose)
{
    // The window is both context and target, so the watcher goes when the window does.
    new CloseWatcher(window, &window, std::move(willClose));
}

void onAnyWindowWillClose(QObject &context, std::function<void()> willClose)
{
    new CloseWatcher(context, nullptr, std::move(willClose));
}

} // namespace platform
