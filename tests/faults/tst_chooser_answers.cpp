// The built KeloDrop as the host runs it, on an X server of the test's own
// with a session bus of the test's own, where the desktop's chooser is a
// stand-in portal: an answer whose path holds a NUL is not handed over, the
// picker stays, and its folder button asks again.
#include "PrivateDisplays.h"
#include "tests/StandInPortal.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

class TestChooserAnswersProcess : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<PrivateBus> m_bus;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("home/real")));
        m_bus = std::make_unique<PrivateBus>(m_dir);
        QVERIFY2(!m_bus->address().isEmpty(), "no private session bus");
    }

    void cleanupTestCase() { m_bus.reset(); }

    void nulAnswerIsNotHandedOver_data()
    {
        // After the answer with a NUL, the next press is answered with the
        // folder or a cancel, and the user closes the window.
        QTest::addColumn<bool>("thenFolder");
        QTest::newRow("then a cancel, and the window closed") << false;
        QTest::newRow("then the folder") << true;
    }

    void nulAnswerIsNotHandedOver()
    {
        QFETCH(bool, thenFolder);
        const QByteArray folder = QFile::encodeName(m_dir.filePath(QStringLiteral("home/real")));
        const QString uri = QStringLiteral("file://") + QString::fromLatin1(folder.toPercentEncoding("/"));
        // The folder's path, a NUL, and the path of a file the host never
        // let through.
        const PortalAnswer hostile = PortalAnswer::chosen(uri + QStringLiteral("%00/etc/shadow"));
        const PortalAnswer second = thenFolder ? PortalAnswer::chosen(uri) : PortalAnswer{1, {}, false};
        StandInPortal portal(m_bus->address(), QStringLiteral("portal-%1").arg(QTest::currentDataTag()),
                             {hostile, second});
        QVERIFY(portal.isUp());

        PrivateXServer server;
        QVERIFY(server.start());
        QVERIFY(server.startWindowManager());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "KELO_DROP_SNAPSHOT",
                                 "AT_SPI_BUS_ADDRESS"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.display()));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(m_bus->address()));
        env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        QProcess drop;
        drop.setProcessEnvironment(env);
        drop.start(QStringLiteral(KELO_DROP), {});
        QVERIFY(drop.waitForStarted());
        const auto stop = qScopeGuard([&drop] {
            drop.kill();
            drop.waitForFinished();
        });

        const QByteArray window = visibleWindowsOf(server.display(), drop.processId()).value(0);
        QVERIFY2(!window.isEmpty(), "no window shown");
        const auto pressReturn = [&] {
            xdotoolOn(server.display(), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(window)});
            xdotoolOn(server.display(), {QStringLiteral("key"), QStringLiteral("Return")});
        };
        pressReturn();
        QTRY_COMPARE_WITH_TIMEOUT(portal.requests(), 1, 20000);
        // Return again until the button asks again: a press that comes
        // before the first answer has been read finds the chooser still up.
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (drop.state() != QProcess::Running)
                    return true;
                pressReturn();
                return QTest::qWaitFor([&] { return portal.requests() >= 2; }, 1000);
            },
            20000));
        QCOMPARE(drop.state(), QProcess::Running);
        if (!thenFolder) {
            // Closed through the window manager, as its close button does.
            QVERIFY(closeThroughWindowManager(server.display(), window));
        }

        QVERIFY2(drop.waitForFinished(20000), "still running");
        QCOMPARE(drop.exitStatus(), QProcess::NormalExit);
        QCOMPARE(drop.exitCode(), 0);
        QCOMPARE(drop.readAllStandardOutput(), thenFolder ? folder : QByteArray());
        QCOMPARE(drop.readAllStandardError(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestChooserAnswersProcess)
#include "tst_chooser_answers.moc"
