/*
 * Queues a task through the application object, deferring it even for main-thread callers.
 */
#include "platform/MainLoop.h"

#include <QCoreApplication>

namespace platform {

void postToMainLoop(std::function<void()> task)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
}

} // namespace platform
