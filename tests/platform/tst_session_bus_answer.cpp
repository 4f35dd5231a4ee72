// The one look at the session bus before the application object: a bus
// that answers is told apart from each kind that takes the connection and
// never answers, and the look gives up on those by its limit.
#include "platform/application/SessionBusAnswer.h"
#include "tests/SilentBuses.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>

using namespace std::chrono_literals;

namespace {

// Connections the listener at `path` never takes, made until its backlog
// is full: the next client's connect() then waits for a place.
std::vector<platform::Descriptor> fillBacklog(const QByteArray &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::copy(path.cbegin(), path.cend(), address.sun_path);
    std::vector<platform::Descriptor> waiting;
    for (int i = 0; i < 1000; ++i) {
        platform::Descriptor client(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (::connect(client.get(), reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            break; // EAGAIN: no place left
        waiting.push_back(std::move(client));
    }
    return waiting;
}

} // namespace

class TestSessionBusAnswer : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray at(const char *name) const { return QFile::encodeName(m_dir.filePath(QString::fromUtf8(name))); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("bus");
        QTest::addColumn<bool>("answering");
        QTest::newRow("bus that answers") << QByteArray("daemon") << true;
        QTest::newRow("bus in the runtime folder, its path escaped") << QByteArray("runtime") << true;
        QTest::newRow("no socket there") << QByteArray("none") << false;
        QTest::newRow("listener that never reads") << QByteArray("silent") << false;
        QTest::newRow("listener whose backlog is full") << QByteArray("full") << false;
        QTest::newRow("bus that was stopped") << QByteArray("stopped") << false;
        QTest::newRow("bus that authenticates and answers no message") << QByteArray("authenticating") << false;
    }

    void answers()
    {
        QFETCH(QByteArray, bus);
        QFETCH(bool, answering);
        const QByteArray socket = at(bus.constData()) + ".socket";
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socket);
        std::unique_ptr<BusDaemon> daemon;
        std::unique_ptr<SilentServer> silent;
        std::unique_ptr<AuthenticatingServer> authenticating;
        std::vector<platform::Descriptor> backlog;
        if (bus == "daemon" || bus == "stopped") {
            daemon = std::make_unique<BusDaemon>(socket);
            QVERIFY(!daemon->address().isEmpty());
            if (bus == "stopped")
                QVERIFY(daemon->stop());
        } else if (bus == "runtime") {
            // Where no address is given, the user's bus in the runtime folder.
            const QByteArray runtime = at("実行 フォルダ");
            QVERIFY(QDir().mkdir(QFile::decodeName(runtime)));
            daemon = std::make_unique<BusDaemon>(runtime + "/bus");
            QVERIFY(!daemon->address().isEmpty());
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
            qputenv("XDG_RUNTIME_DIR", runtime);
        } else if (bus == "silent" || bus == "full") {
            silent = std::make_unique<SilentServer>(socket);
            QVERIFY(silent->listening());
            if (bus == "full") {
                backlog = fillBacklog(socket);
                QVERIFY(!backlog.empty());
            }
        } else if (bus == "authenticating") {
            authenticating = std::make_unique<AuthenticatingServer>(socket);
            QVERIFY(authenticating->listening());
        }

        // A bus that answers is given all the time a loaded machine needs;
        // one that does not is given up on at the limit, whatever holds it.
        const std::chrono::milliseconds limit = answering ? 10000ms : 500ms;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(platform::sessionBusAnswers(limit), answering);
        QVERIFY2(clock.elapsed() < limit.count() + 2000, QByteArray::number(clock.elapsed()));
    }
};

QTEST_GUILESS_MAIN(TestSessionBusAnswer)
#include "tst_session_bus_answer.moc"
