// Displays that are not there in full: a screen the X server lacks, and a
// server that takes the connection and never answers. Each program ends
// as it does without any display, within a few seconds.
#include "PrivateDisplays.h"
#include "tests/SilentServer.h"
#include "Spawn.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Runs the picker and the readiness helper against three displays that cannot be used, and checks
// that each run exits with status 0, prints nothing and ends in under 15 seconds. initTestCase
// starts one private X server and two silent listeners, which are members so that they last
// through the rows. The data function builds its environment entries from their names, so it
// relies on initTestCase having run first. Rows with a snapshot also expect a readable picture.
class TestOddDisplays : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    PrivateXServer m_server; // one screen only
    QByteArray m_silentDisplay;
    std::unique_ptr<SilentServer> m_silentX;
    std::unique_ptr<SilentServer> m_silentWayland;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_server.start());
        // The result lies between 900 and 1799: process 12345 gets 900 + 645 = 1545. Taking it
        // from the process id makes it unlikely that two runs at once want the same socket name.
        const int number = 900 + int(::getpid() % 900);
        // The same number goes into the socket name below, because an X client turns ":1545" into
        // /tmp/.X11-unix/X1545.
        m_silentDisplay = ':' + QByteArray::number(number);
        // xcb tries the abstract name first: no file to leave behind.
        m_silentX = std::make_unique<SilentServer>(QByteArray(1, '\0') + "/tmp/.X11-unix/X" + QByteArray::number(number));
        QVERIFY(m_silentX->listening());
        // A Wayland client joins XDG_RUNTIME_DIR and WAYLAND_DISPLAY into the socket's path, so
        // this folder and name must match the silentWayland entries.
        m_silentWayland = std::make_unique<SilentServer>(QFile::encodeName(m_dir.path()) + "/wayland-silent");
        QVERIFY(m_silentWayland->listening());
    }

    void endsAsWithoutDisplay_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QByteArrayList>("display");
        QTest::addColumn<bool>("snapshot");
        // Screens count from 0, so ".1" asks a one-screen server for a second screen: the
        // connection succeeds and only the screen is missing.
        const QByteArrayList screenMissing{"DISPLAY=" + m_server.display() + ".1"};
        const QByteArrayList silentX{"DISPLAY=" + m_silentDisplay};
        const QByteArrayList silentWayland{"WAYLAND_DISPLAY=wayland-silent", "XDG_RUNTIME_DIR=" + QFile::encodeName(m_dir.path()),
                                           "XDG_SESSION_TYPE=wayland"};
        const struct {
            const char *name;
            QByteArrayList display;
        } displays[] = {{"screen the X server lacks", screenMissing},
                        {"X server that never answers", silentX},
                        {"compositor that never answers", silentWayland}};
        for (const auto &[name, display] : displays) {
            QTest::addRow("picker, %s", name) << QByteArray(KELO_DROP) << display << false;
            QTest::addRow("picker's snapshot, %s", name) << QByteArray(KELO_DROP) << display << true;
            QTest::addRow("readiness helper, %s", name) << QByteArray(KELO_READY) << display << false;
        }
    }

    void endsAsWithoutDisplay()
    {
        QFETCH(QByteArray, program);
        QFETCH(QByteArrayList, display);
        QFETCH(bool, snapshot);
        const QByteArray picture = QFile::encodeName(m_dir.path()) + "/snapshot-" + QByteArray::number(qHash(QTest::currentDataTag())) + ".png";
        SpawnOptions options;
        options.environment = QByteArrayList{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE",
                                             "KELO_DROP_SNAPSHOT", "KELO_DROP_SNAPSHOT_HOT"}
                              + display;
        if (snapshot)
            options.environment << "KELO_DROP_SNAPSHOT=" + picture;
        // Twice the time allowed below, so a run that is merely slow still ends by itself and
        // reports how long it took.
        options.timeoutMs = 30000;
        // The folder is missing, so the helper cannot end early because all its folders are
        // granted.
        const QByteArrayList arguments = program == KELO_READY ? QByteArrayList{"写真=/nonexistent/kelo/写真"} : QByteArrayList{};
        const Spawned run = spawn(program, arguments, options);
        // Checked first, since a status means nothing for a process that was killed.
        QVERIFY2(run.exited, "killed, or still running at the timeout");
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.err, QByteArray());
        // The probes give up after a few seconds.
        QVERIFY2(run.elapsedMs < 15000, QByteArray::number(run.elapsedMs));
        // A snapshot is rendered off screen, as without any display.
        if (snapshot)
            QVERIFY(!QImage(QFile::decodeName(picture)).isNull());
    }
};

QTEST_GUILESS_MAIN(TestOddDisplays)
#include "tst_odd_displays.moc"
