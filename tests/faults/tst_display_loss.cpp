// The display server goes away under a running program: the X server is
// killed, or the Wayland compositor. Each program ends as a close does:
// status 0, nothing on stdout or stderr.
#include "PrivateDisplays.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <thread>

namespace {

// Whether `pid` still runs (has not ended, not even as a zombie).
bool runs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The state letter follows the command name, which stands in parentheses and may itself hold
    // spaces or a closing one, hence the last ")". In "42 (a) b) S 1" that is at index 8, and the
    // state "S" at 10.
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

// Whether a file with `name` in its path is mapped into the process, such as a loaded library.
// False as well when the maps cannot be opened.
bool mapsContain(qint64 pid, const QByteArray &name)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

} // namespace

class TestDisplayLoss : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

    // The tests' own environment without the variables that lead to the surrounding session. Each
    // test then adds its private display, so a program cannot end up on the developer's screen and
    // outlive the kill.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "KELO_DROP_SNAPSHOT",
                                 "DBUS_SESSION_BUS_ADDRESS"})
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path());
        return environment;
    }

    // Both tests share these columns, so each row fills all three, although compositorKilled never
    // fetches `press`.
    static void addPrograms()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("press");
    }

    static QStringList missingFolder() { return {QStringLiteral("写真=/nonexistent/kelo/写真")}; }

    // A failed check returns from this function only, not from the test that called it, so the
    // call has to stay the last step there.
    static void verifyQuietEnd(QProcess &program)
    {
        QVERIFY2(program.waitForFinished(20000), "still running after its display went away");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
        QCOMPARE(program.readAllStandardError(), QByteArray());
    }

private slots:
    void initTestCase() { QVERIFY(m_home.isValid()); }

    void xServerKilled_data()
    {
        addPrograms();
        QTest::newRow("picker, window shown") << QStringLiteral(KELO_DROP) << QStringList() << false;
        QTest::newRow("picker, folder chooser open") << QStringLiteral(KELO_DROP) << QStringList() << true;
        QTest::newRow("readiness helper, window shown") << QStringLiteral(KELO_READY) << missingFolder() << false;
        QTest::newRow("readiness helper, hidden after its button was pressed")
            << QStringLiteral(KELO_READY) << missingFolder() << true;
    }

    void xServerKilled()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(bool, press);
        const bool chooser = press && program == QStringLiteral(KELO_DROP);
        const bool pressed = press && !chooser;
        PrivateXServer server;
        QVERIFY(server.start());
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.display()));
        QProcess running;
        running.setProcessEnvironment(env);
        running.start(program, arguments);
        QVERIFY(running.waitForStarted());

        const QByteArrayList windows = visibleWindowsOf(server.display(), running.processId(), 1);
        QVERIFY2(!windows.isEmpty(), "no window shown");
        if (chooser) {
            xdotoolOn(server.display(), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(windows.first())});
            xdotoolOn(server.display(), {QStringLiteral("key"), QStringLiteral("Return")});
            QCOMPARE(visibleWindowsOf(server.display(), running.processId(), 2).size(), 2);
        }
        if (pressed) {
            xdotoolOn(server.display(), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(windows.first())});
            xdotoolOn(server.display(), {QStringLiteral("key"), QStringLiteral("space")});
            // The button opened the place where the missing folder would
            // be; the user closes the window after the key (the window
            // manager's close reaches the program after it): the program
            // goes on without it, as it does only once its button was
            // pressed.
            QVERIFY(server.startWindowManager());
            // The window manager was started a moment ago: whether wmctrl
            // heard it answer tells nothing; what counts is what the program
            // does with the close.
            (void)closeThroughWindowManager(server.display(), windows.first());
            QTRY_VERIFY_WITH_TIMEOUT(visibleWindowsOf(server.display(), running.processId(), 0).isEmpty(), 10000);
            QVERIFY2(runs(running.processId()), "ended when its window was closed");
        }
        server.kill();
        verifyQuietEnd(running);
    }

    void compositorKilled_data()
    {
        addPrograms();
        QTest::newRow("picker, window shown") << QStringLiteral(KELO_DROP) << QStringList() << false;
        QTest::newRow("readiness helper, window shown") << QStringLiteral(KELO_READY) << missingFolder() << false;
    }

    void compositorKilled()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        PrivateCompositor compositor;
        QVERIFY(compositor.start());
        QProcessEnvironment env = environment();
        // The Wayland display name is a socket looked up inside XDG_RUNTIME_DIR, so the two must
        // come from the same compositor.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QFile::decodeName(compositor.runtimeDir()));
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), QString::fromLatin1(compositor.waylandDisplay()));
        env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        QProcess running;
        running.setProcessEnvironment(env);
        running.start(program, arguments);
        QVERIFY(running.waitForStarted());

        // Running on the compositor, its window made, its event loop waiting.
        const QDeadlineTimer deadline(20000);
        // Neither sign is enough alone: the client library is mapped before there is a window, and
        // waiting for events does not show which platform the program runs on.
        while (!(mapsContain(running.processId(), "libQt6WaylandClient") && waitingForEvents(pid_t(running.processId())))
               && !deadline.hasExpired() && running.state() == QProcess::Running)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        QVERIFY2(running.state() == QProcess::Running, "ended before its display went away");
        QVERIFY2(!deadline.hasExpired(), "never settled on the compositor");
        compositor.kill();
        verifyQuietEnd(running);
    }
};

// The test itself runs without a GUI application, so it holds no display connection that the kills
// could break.
QTEST_GUILESS_MAIN(TestDisplayLoss)
#include "tst_display_loss.moc"
