#pragma once

#include "platform/linux/I3Ipc.h"

#include <QObject>
#include <QSet>

#include <functional>

namespace platform {

// Hears the focus changes of i3 or sway through their IPC (SUBSCRIBE to
// window events) and reports each newly focused window's application to
// postApplicationActivation(): a native Wayland view's app_id, an X11
// window's WM_CLASS class. The window manager sees every window it
// manages, native and XWayland alike. Where the session names no socket,
// nothing answers there, or the subscription is refused, `unavailable`
// runs once, on a later turn of the event loop. A window of the place
// where access is changed that opens tiled meanwhile is floated, so that
// it comes up over the floating windows.
class I3ActivationWatcher : public QObject {
public:
    explicit I3ActivationWatcher(std::function<void()> unavailable, QObject *parent = nullptr);

private:
    void received(const i3ipc::Message &message);
    void giveUp();

    std::function<void()> m_unavailable;
    i3ipc::Connection m_ipc;
    bool m_subscribed = false;
    // Windows of the place that opened tiled, until first focused.
    QSet<qint64> m_tiledPlaces;
};

} // namespace platform
