#include "platform/linux/AtSpiActivationWatcher.h"

#include "platform/linux/DBusAnswer.h"
#include "platform/linux/LinuxDesktop.h"
#include "platform/linux/SessionBusConnection.h"

#include <QDBusConnection>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QTimer>

namespace platform {

namespace {

const QString A11yBusService = QStringLiteral("org.a11y.Bus");
const QString Registry = QStringLiteral("org.a11y.atspi.Registry");
const QString RootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
constexpr std::chrono::milliseconds NameRetryPause{100};
// Retries after the first request: with the pause above, a name is waited for through about 2
// seconds of pauses (20 × 100 ms), plus the time the replies take.
constexpr int NameTries = 20;

} // namespace

AtSpiActivationWatcher::AtSpiActivationWatcher(std::function<void()> unavailable, std::chrono::milliseconds grace,
                                               QObject *parent)
    : QObject(parent)
    , m_unavailable(std::move(unavailable))
    , m_sequence(
          [this](const std::optional<QString> &application) {
              // Applications without a name go by their connection's name,
              // which is no name to report.
              postApplicationActivation(application && m_names.count(*application) == 0 ? application
                                                                                        : std::nullopt);
          },
          grace, this)
{
    const QDBusConnection session = sessionBusConnection();
    if (!session.isConnected()) {
        // Reported on the next turn, as it would be after an answer.
        QMetaObject::invokeMethod(this, &AtSpiActivationWatcher::giveUp, Qt::QueuedConnection);
        return;
    }
    const QDBusMessage getAddress =
        QDBusMessage::createMethodCall(A11yBusService, QStringLiteral("/org/a11y/bus"), A11yBusService,
                                       QStringLiteral("GetAddress"));
    whenAnswered(session.asyncCall(getAddress), this, [this](QDBusPendingCallWatcher &answer) {
        const QDBusPendingReply<QString> address = answer;
        if (address.isError() || address.value().isEmpty())
            giveUp();
        else
            connectTo(address.value());
    });
}

AtSpiActivationWatcher::~AtSpiActivationWatcher()
{
    // Qt keeps a named connection open until it is disconnected by name. The name is empty as long
    // as connectTo() has not run.
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

void AtSpiActivationWatcher::giveUp()
{
    // Emptied before the call, so the fallback runs at most once.
    if (m_unavailable)
        std::exchange(m_unavailable, nullptr)();
}

void AtSpiActivationWatcher::connectTo(const QString &address)
{
    // Kept for askName(), which looks the connection up by this name, and for the destructor.
    m_connectionName = QStringLiteral("kelo-atspi-activations");
    QDBusConnection bus = QDBusConnection::connectToBus(address, m_connectionName);
    if (!bus.isConnected()) {
        giveUp();
        return;
    }
    // Empty service and path match every sender and object. The subscriptions come before the
    // registrations below, so that no event sent in answer to those is missed.
    bus.connect({}, {}, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"), this,
                SLOT(stateChanged(QDBusMessage)));
    // GTK names the window events in lower case, the at-spi2 bridges of
    // GTK 3 and Qt capitalised.
    const QString window = QStringLiteral("org.a11y.atspi.Event.Window");
    for (const char *member : {"activate", "Activate"})
        bus.connect({}, {}, window, QLatin1String(member), this, SLOT(windowActivated(QDBusMessage)));
    for (const char *member : {"deactivate", "Deactivate"})
        bus.connect({}, {}, window, QLatin1String(member), this, SLOT(windowDeactivated(QDBusMessage)));
    // An application that goes away takes its active window with it.
    bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                SLOT(nameOwnerChanged(QString, QString, QString)));

    // Applications send only the events someone has registered for.
    for (const char *event : {"object:state-changed:active", "window:activate", "window:deactivate"}) {
        QDBusMessage registration = QDBusMessage::createMethodCall(
            Registry, QStringLiteral("/org/a11y/atspi/registry"), Registry, QStringLiteral("RegisterEvent"));
        registration << QString::fromLatin1(event) << QStringList() << QString();
        bus.asyncCall(registration);
    }
}

void AtSpiActivationWatcher::stateChanged(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    // Other state changes arrive through the same signal and are dropped here.
    if (arguments.size() < 2 || arguments.at(0).toString() != QLatin1String("active"))
        return;
    enqueue(message.service(), arguments.at(1).toInt() != 0);
}

void AtSpiActivationWatcher::windowActivated(const QDBusMessage &message)
{
    enqueue(message.service(), true);
}

void AtSpiActivationWatcher::windowDeactivated(const QDBusMessage &message)
{
    enqueue(message.service(), false);
}

void AtSpiActivationWatcher::nameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner)
{
    // Only a unique name is its own owner, and events are queued under unique names. The entry in
    // m_names stays, so this last deactivation can still be resolved.
    if (newOwner.isEmpty() && name == oldOwner && m_names.count(name) != 0)
        enqueue(name, false);
}

void AtSpiActivationWatcher::enqueue(const QString &sender, bool active)
{
    if (sender.isEmpty())
        return;
    m_events.emplace_back(sender, active);
    // An entry without a value means the request is under way, so a burst of events from one
    // sender asks only once.
    if (m_names.count(sender) == 0)
        askName(sender, NameTries);
    handOn();
}

void AtSpiActivationWatcher::askName(const QString &sender, int triesLeft)
{
    m_names[sender] = std::nullopt;
    QDBusMessage get = QDBusMessage::createMethodCall(sender, RootPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.atspi.Accessible") << QStringLiteral("Name");
    const QDBusConnection bus(m_connectionName);
    whenAnswered(bus.asyncCall(get), this, [this, sender, triesLeft](QDBusPendingCallWatcher &answer) {
        const QDBusPendingReply<QDBusVariant> name = answer;
        // A starting GTK 4 application reports its first activation before
        // its root accessible is there to be asked.
        const bool notThereYet = name.isError()
            && (name.error().type() == QDBusError::UnknownMethod || name.error().type() == QDBusError::UnknownObject);
        // Any other error, or the last try failing, falls through to an empty name; otherwise this
        // sender would hold up the queue for good.
        if (notThereYet && triesLeft > 0) {
            QTimer::singleShot(NameRetryPause, this, [this, sender, triesLeft] { askName(sender, triesLeft - 1); });
            return;
        }
        // An application that cannot tell its name is still an application:
        // switches to and from it count, it just has no name to report.
        m_names[sender] = name.isError() ? QString() : name.value().variant().toString();
        handOn();
    });
}

void AtSpiActivationWatcher::handOn()
{
    while (!m_events.empty()) {
        // Copied, because pop_front() destroys the entry before its values are used.
        const auto [sender, active] = m_events.front();
        const std::optional<QString> &name = m_names[sender];
        // Later events wait too, even with known names: if A activates, then B, and only B's name
        // is known, handing on B first would leave A as the active one.
        if (!name)
            return;
        m_events.pop_front();
        // The bus name keeps nameless applications apart; the report callback recognises it as a
        // key of m_names.
        const QString application = name->isEmpty() ? sender : *name;
        if (active)
            m_sequence.windowActivated(application);
        else
            m_sequence.windowDeactivated(application);
    }
}

} // namespace platform
