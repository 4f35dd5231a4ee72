/*
 * Reports close events of top-level widgets through an event filter on the application object,
 * which sees the events of all objects in the main thread.
 */
#include "platform/AnyWindowClose.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace platform {

namespace {

class AnyWindowCloseWatcher : public QObject {
public:
    AnyWindowCloseWatcher(QObject &context, std::function<void()> willClose)
        : QObject(&context), m_willClose(std::move(willClose))
    {
        // As a child of the context, the filter is deleted and removed with it.
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The widget check must precede the static_cast, since non-widgets pass here too.
        if (event->type() == QEvent::Close && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow())
            m_willClose();
        // False lets the close go on.
        return false;
    }

private:
    std::function<void()> m_willClose;
};

} // namespace

void onAnyWindowWillClose(QObject &context, std::function<void()> willClose)
{
    new AnyWindowCloseWatcher(context, std::move(willClose));
}

} // namespace platform
