#pragma once

// A session bus of a test's own, with no services to start, and a
// FileChooser portal the test plays on it: each OpenFile is taken and then
// answered as the test says, or the portal leaves the bus with the request
// taken, as one that crashes does. List this header among a test's sources
// (it has signals and slots for moc).
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <functional>
#include <optional>

// dbus-daemon with the system's session configuration, its standard service
// folders replaced by an empty one: only what the test puts there is on it.
class PrivateBus {
public:
    explicit PrivateBus(const QTemporaryDir &dir)
    {
        QFile standard(QStringLiteral("/usr/share/dbus-1/session.conf"));
        const QString config = dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!standard.open(QIODevice::ReadOnly) || !file.open(QIODevice::WriteOnly))
            return;
        file.write(standard.readAll().replace(
            "<standard_session_servicedirs />",
            "<servicedir>" + QFile::encodeName(dir.filePath(QStringLiteral("no-services"))) + "</servicedir>"));
        file.close();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                        QStringLiteral("--config-file=") + config});
        if (m_daemon.waitForReadyRead(10000))
            m_address = m_daemon.readLine().trimmed();
    }

    ~PrivateBus()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }

    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    QByteArray address() const { return m_address; }

private:
    QProcess m_daemon;
    QByteArray m_address;
};

// How the stand-in portal answers one OpenFile, once it has taken it.
struct PortalAnswer {
    uint response = 0; // 0 chosen, 1 cancelled, 2 ended another way
    QStringList uris;
    bool leaves = false; // instead of any Response, the portal leaves the bus

    static PortalAnswer chosen(const QString &uri) { return {0, {uri}, false}; }
    static PortalAnswer leaving() { return {0, {}, true}; }
};

class StandInPortalAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

public:
    using Answer = std::function<void(const QString &handle)>;

    StandInPortalAdaptor(QObject *owner, Answer answer)
        : QDBusAbstractAdaptor(owner)
        , m_answer(std::move(answer))
    {
    }

public slots:
    QDBusObjectPath OpenFile(const QString &, const QString &, const QVariantMap &options,
                             const QDBusMessage &message)
    {
        QString sender = message.service().mid(1);
        sender.replace(u'.', u'_');
        const QString handle = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + u'/'
                               + options.value(QStringLiteral("handle_token")).toString();
        // The answer comes later, as a chooser's would.
        QMetaObject::invokeMethod(this, [this, handle] { m_answer(handle); }, Qt::QueuedConnection);
        return QDBusObjectPath(handle);
    }

private:
    Answer m_answer;
};

// The portal, on a connection of its own to `address`, as another process
// has it. The n-th OpenFile is answered with answers[n]; past the end of
// the list, with a cancel.
class StandInPortal {
public:
    StandInPortal(const QByteArray &address, const QString &connectionName, QList<PortalAnswer> answers)
        : m_name(connectionName)
        , m_bus(QDBusConnection::connectToBus(QString::fromLatin1(address), connectionName))
        , m_answers(std::move(answers))
    {
        new StandInPortalAdaptor(&m_desktop, [this](const QString &handle) { answer(handle); });
        m_up = m_bus->registerService(QStringLiteral("org.freedesktop.portal.Desktop"))
               && m_bus->registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &m_desktop);
    }

    ~StandInPortal() { leave(); }

    StandInPortal(const StandInPortal &) = delete;
    StandInPortal &operator=(const StandInPortal &) = delete;

    // Whether it owns the portal's name with its FileChooser there.
    bool isUp() const { return m_up; }
    // How many OpenFile requests it has taken.
    int requests() const { return m_requests; }
    // Whether it has left the bus.
    bool left() const { return m_left; }

    void leave()
    {
        if (m_left)
            return;
        m_left = true;
        // The connection closes with its last copy.
        m_bus.reset();
        QDBusConnection::disconnectFromBus(m_name);
    }

private:
    void answer(const QString &handle)
    {
        const PortalAnswer given = m_answers.value(m_requests++, PortalAnswer{1, {}, false});
        if (given.leaves) {
            leave();
            return;
        }
        QDBusMessage response = QDBusMessage::createSignal(handle, QStringLiteral("org.freedesktop.portal.Request"),
                                                           QStringLiteral("Response"));
        response << given.response << QVariantMap{{QStringLiteral("uris"), given.uris}};
        m_bus->send(response);
    }

    QString m_name;
    std::optional<QDBusConnection> m_bus;
    QObject m_desktop;
    QList<PortalAnswer> m_answers;
    int m_requests = 0;
    bool m_up = false;
    bool m_left = false;
};
