// Without a session bus given, neither program starts one, and nothing
// either program starts outlives it.
#include "PrivateDisplays.h"
#include "ProcessLook.h"
#include "Spawn.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

// Runs each program on a private X server without a session bus, ends it with SIGTERM once it
// waits for events, and looks for processes it left behind. The test process becomes a subreaper,
// so such leftovers turn into its own children. They are killed and reaped before any result is
// checked, because a failed check returns at once. That return is also why the checks here form a
// macro: inside a helper function they would end only the helper.
#define VERIFY_QUIET_END(run)                                                                                          \
    do {                                                                                                               \
        QVERIFY2((run).exited, "killed, or still running at the timeout");                                            \
        QCOMPARE((run).status, 0);                                                                                     \
        QCOMPARE((run).err, QByteArray());                                                                             \
    } while (false)

class TestSessionBus : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    QByteArray root() const { return QFile::encodeName(m_root.path()); }

private slots:
    void initTestCase() { QVERIFY(m_root.isValid()); }

    // Without a session bus given, neither program starts one (the D-Bus
    // library's autolaunch, through dbus-launch, would leave one running
    // for as long as the X server runs), and nothing either starts outlives
    // it: this test adopts whatever the program leaves behind.
    void noSessionBusIsStarted_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::newRow("picker") << QByteArray(KELO_DROP) << QByteArrayList{};
        // This folder is not created, so the helper has something to wait for until the signal
        // comes.
        QTest::newRow("readiness helper") << QByteArray(KELO_READY) << QByteArrayList{"写真=" + root() + "/missing"};
    }

    void noSessionBusIsStarted()
    {
        QFETCH(QByteArray, program);
        QFETCH(QByteArrayList, arguments);
        // Without dbus-launch no autolaunch could succeed, and the test would pass without having
        // tested anything.
        QVERIFY2(QFile::exists(QStringLiteral("/usr/bin/dbus-launch")), "dbus-launch (dbus-x11) is not installed");
        PrivateXServer server;
        QVERIFY(server.start());
        // A fresh folder holds no "bus" socket, which D-Bus clients also look for below
        // XDG_RUNTIME_DIR.
        const QByteArray runtime = root() + "/runtime-" + QByteArray::number(qHash(QTest::currentDataTag()));
        QVERIFY(::mkdir(runtime.constData(), 0700) == 0);
        // Must come before the program starts: an orphan goes to its nearest subreaper at the
        // moment its parent dies.
        QVERIFY(::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);
        // Children that are already there, such as a running X server, must not count as
        // leftovers.
        const QList<pid_t> before = childProcesses();

        SpawnOptions options;
        options.environment = {"DISPLAY=" + server.display(), "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                               "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "XDG_RUNTIME_DIR=" + runtime};
        bool waiting = false;
        // The signal has to wait for the handler, as SIGTERM's default action would kill the
        // program and run.exited would be false. It is sent even if the wait fails, so that the
        // program still ends.
        options.started = [&](pid_t pid) {
            waiting = waitFor([pid] { return catches(pid, SIGTERM) && waitingForEvents(pid); });
            ::kill(pid, SIGTERM);
        };
        const Spawned run = spawn(program, arguments, options);
        QList<pid_t> left;
        for (const pid_t child : childProcesses()) {
            if (!before.contains(child))
                left << child;
        }
        for (const pid_t child : left)
            ::kill(child, SIGKILL);
        // Reaps the killed children, which would otherwise stay as zombies of this process.
        for (const pid_t child : left)
            ::waitpid(child, nullptr, 0);
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        QVERIFY(waiting);
        VERIFY_QUIET_END(run);
        QVERIFY2(left.isEmpty(), QByteArray::number(left.size()) + " processes outlived the program");
    }
};

QTEST_GUILESS_MAIN(TestSessionBus)
#include "tst_session_bus.moc"
