#include "platform/linux/I3ActivationWatcher.h"

#include "platform/linux/LinuxDesktop.h"
#include "platform/linux/SettingsPrograms.h"

#include <QJsonDocument>
#include <QTimer>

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
    // A window of the place where access is changed (a file manager's
    // properties, the settings program) that opens tiled is floated: it
    // comes up over every floating window, this program's own among them,
    // as the place opened for the user should; tiled, it would lie under
    // them. It comes up in the middle, at a dialog's size, as i3 floats
    // dialogs. Only windows that open while this program listens, once
    // they are first focused. A client that has not yet answered the
    // tile's size may still answer it after the float (sway then keeps the
    // tile's size): the same command, which changes nothing once it has
    // taken, is given again a little later.
    const i3ipc::WindowChange change = i3ipc::windowChange(body);
    if (change.change == u"new" && !change.floating && !change.application.isEmpty()
        && isAccessPlaceName(change.application, desktopSettingsProgram()))
        m_tiledPlaces.insert(change.id);
    if (change.change == u"focus" && m_tiledPlaces.remove(change.id) && !change.floating) {
        const QByteArray command = i3ipc::floatInMiddleCommand(change.id);
        m_ipc.send(i3ipc::Type::RunCommand, command);
        for (const int later : {150, 500})
            QTimer::singleShot(later, this, [this, command] { m_ipc.send(i3ipc::Type::RunCommand, command); });
    }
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
