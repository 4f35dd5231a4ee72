#include "platform/linux/DBusAnswer.h"

namespace platform {

void whenAnswered(const QDBusPendingCall &call, QObject *context,
                  std::function<void(QDBusPendingCallWatcher &)> done)
{
    auto *watcher = new QDBusPendingCallWatcher(call, context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [done = std::move(done)](QDBusPendingCallWatcher *finished) {
                         // Before `done`, which may delete the context and
                         // with it the watcher.
                         finished->deleteLater();
                         done(*finished);
                     });
}

} // namespace platform
