// Whether this process was given a session bus, and going on without one:
// from then on this process answers that it has none, and Qt's connections
// and the programs it starts, which know only the environment, find none
// there, even where a bus was given and answers.
#include "platform/process/SessionBus.h"
#include "tests/SilentBuses.h"
#include "tests/SilentServer.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <sys/stat.h>

class TestSessionBus : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray at(const char *name) const { return QFile::encodeName(m_dir.filePath(QString::fromUtf8(name))); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void busGiven_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QByteArray>("runtime");
        QTest::addColumn<QByteArray>("atBus"); // what lies at $XDG_RUNTIME_DIR/bus
        QTest::addColumn<bool>("given");
        QTest::newRow("an address named") << QByteArray("unix:path=/nonexistent/bus") << QByteArray() << QByteArray()
                                          << true;
        QTest::newRow("the user's bus in the runtime folder") << QByteArray() << QByteArray("listening") << QByteArray("socket")
                                                              << true;
        QTest::newRow("a runtime folder without a bus") << QByteArray() << QByteArray("empty") << QByteArray() << false;
        QTest::newRow("a file where the bus would be") << QByteArray() << QByteArray("file") << QByteArray("file") << false;
        QTest::newRow("a runtime folder named relative") << QByteArray() << QByteArray("relative") << QByteArray("socket")
                                                         << false;
        QTest::newRow("neither") << QByteArray() << QByteArray() << QByteArray() << false;
    }

    void busGiven()
    {
        QFETCH(QByteArray, address);
        QFETCH(QByteArray, runtime);
        QFETCH(QByteArray, atBus);
        QFETCH(bool, given);
        std::optional<SilentServer> listener;
        if (address.isEmpty())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        if (runtime.isEmpty()) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else {
            const QByteArray folder = at(runtime.constData());
            QVERIFY(::mkdir(folder.constData(), 0700) == 0);
            if (atBus == "socket") {
                listener.emplace(folder + "/bus");
                QVERIFY(listener->listening());
            } else if (atBus == "file") {
                QFile file(QFile::decodeName(folder + "/bus"));
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
            // A relative name is the runtime folder's own, as seen from its parent.
            if (runtime == "relative")
                QVERIFY(QDir::setCurrent(m_dir.path()));
            qputenv("XDG_RUNTIME_DIR", runtime == "relative" ? runtime : folder);
        }
        QCOMPARE(platform::sessionBusGiven(), given);
    }

    // Last: from here on this process has no session bus.
    void goesWithoutABusThatAnswers()
    {
        const BusDaemon bus(at("answering.socket"));
        QVERIFY(!bus.address().isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address());
        QVERIFY(platform::sessionBusGiven());
        QVERIFY(QDBusConnection::connectToBus(QString::fromLatin1(bus.address()), u"before"_qs).isConnected());

        platform::goWithoutSessionBus();
        QVERIFY(!platform::sessionBusGiven());
        // What Qt and a program started from here take for the session bus.
        QProcess started;
        started.start(u"sh"_qs, {u"-c"_qs, uR"(printf %s "$DBUS_SESSION_BUS_ADDRESS")"_qs});
        QVERIFY(started.waitForFinished(10000));
        const QString address = QString::fromLocal8Bit(started.readAllStandardOutput());
        QVERIFY(!address.isEmpty());
        QVERIFY(!QDBusConnection::connectToBus(address, u"after"_qs).isConnected());
        QVERIFY(!QDBusConnection::sessionBus().isConnected());
    }
};

QTEST_GUILESS_MAIN(TestSessionBus)
#include "tst_session_bus.moc"
