#pragma once

#include "platform/linux/ActivationSequence.h"

#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>

namespace platform {

// Hears window activations on the desktop's accessibility bus (AT-SPI),
// which GTK and Qt applications speak to on X11 and Wayland alike and
// screen readers listen on, and reports the switches between applications
// to postApplicationActivation(), under each application's accessible name
// (the name of its root accessible).
//
// What an application reports: GTK 4 (gnome-control-center among them)
// "object:state-changed:active" and "window:activate" / "window:deactivate"
// on its frames; GTK 3 and Qt the same, Qt only while its accessibility is
// on. An application without accessibility (xterm, say) reports nothing:
// leaving another application for it shows only as that application's
// window losing the activation (see ActivationSequence).
//
// Asks the session bus for the accessibility bus's address, connects to
// it, and registers for those events, all without blocking. When there is
// no session bus or no accessibility bus, `unavailable` runs once.
class AtSpiActivationWatcher : public QObject {
    Q_OBJECT

public:
    AtSpiActivationWatcher(std::function<void()> unavailable, std::chrono::milliseconds grace,
                           QObject *parent = nullptr);
    ~AtSpiActivationWatcher() override;

private slots:
    void stateChanged(const QDBusMessage &message);
    void windowActivated(const QDBusMessage &message);
    void windowDeactivated(const QDBusMessage &message);
    void nameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);

private:
    void connectTo(const QString &address);
    void giveUp();
    // Events are handed on in the order they arrived; one whose sender's
    // name is still being asked for holds up those behind it.
    void enqueue(const QString &sender, bool active);
    // Asks again, up to `triesLeft` times, while the root is not there yet.
    void askName(const QString &sender, int triesLeft);
    void handOn();

    std::function<void()> m_unavailable;
    ActivationSequence m_sequence;
    QString m_connectionName;
    std::deque<std::pair<QString, bool>> m_events;
    // The accessible name of each sender; absent while being asked for.
    std::map<QString, std::optional<QString>> m_names;
};

} // namespace platform
