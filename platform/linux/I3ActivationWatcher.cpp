#include "platform/linux/I3ActivationWatcher.h"

#include "platform/desktop/ActivationWatcher.h"

#include <QJsonDocument>

namespace platform {

I3ActivationWatcher::I3ActivationWatcher(std::function<void()> unavailable, QObject *parent)
    : QObject(parent), m_unavailable(std::move(unavailable)), m_ipc(i3ipc::socketPath())
{
    m_ipc.received = [this](const i3ipc::Message &message) { received(message); };
    // Closed before the subscription was confirmed: not a window manager
    // that speaks this IPC. Closed later: it has gone, and so has the
    // session's display.
    m_ipc.closed = [this] {
        if (!m_subscribed)
            QMetaObject::invokeMethod(this, &I3ActivationWatcher::giveUp, Qt::QueuedConnection);
    };
    if (!m_ipc.send(i3ipc::Type::Subscribe, QByteArrayLiteral(R"(["window"])")))
        QMetaObject::invokeMethod(this, &I3ActivationWatcher::giveUp, Qt::QueuedConnection);
}

void I3ActivationWatcher::received(const i3ipc::Message &message)
{
    const QJsonObject body = QJsonDocument::fromJson(message.payload).object();
    if (message.type == quint32(i3ipc::Type::Subscribe) && !m_subscribed) {
        m_subscribed = body.value(u"success").toBool();
        if (!m_subscribed)
            QMetaObject::invokeMethod(this, &I3ActivationWatcher::giveUp, Qt::QueuedConnection);
        return;
    }
    if (message.type != i3ipc::WindowEvent)
        return;
    if (const std::optional<QString> application = i3ipc::focusedApplication(body))
        postApplicationActivation(application->isEmpty() ? std::nullopt : application);
}

void I3ActivationWatcher::giveUp()
{
    if (auto unavailable = std::exchange(m_unavailable, nullptr))
        unavailable();
    deleteLater();
}

} // namespace platform
