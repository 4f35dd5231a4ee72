#pragma once

#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QObject>

#include <functional>

// Within platform/linux: waiting for the answer to a D-Bus call without
// blocking the event loop.
namespace platform {

// Calls `done` on `context`'s thread with the answer to `call` once it
// arrives (a reply or an error), unless `context` is gone by then. The
// watcher is let go of afterwards, also where `done` ends `context`.
void whenAnswered(const QDBusPendingCall &call, QObject *context,
                  std::function<void(QDBusPendingCallWatcher &)> done);

} // namespace platform
