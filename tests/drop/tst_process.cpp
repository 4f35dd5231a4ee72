// The built KeloDrop as the host runs it: without a display it ends at
// once, silently, with status 0.
#include <QFileInfo>
#include <QProcess>
#include <QTest>

class TestProcess : public QObject {
    Q_OBJECT

private slots:
    void noDisplayEndsQuietly_data()
    {
        // Variables set on top of an environment without any display.
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("no display at all") << QStringList{};
        QTest::newRow("X display nobody serves") << QStringList{"DISPLAY=:4711"};
        QTest::newRow("Wayland socket that is not there") << QStringList{"WAYLAND_DISPLAY=kelo-no-such-socket"};
        QTest::newRow("xcb asked for, no display") << QStringList{"QT_QPA_PLATFORM=xcb"};
        QTest::newRow("wayland asked for, no compositor") << QStringList{"QT_QPA_PLATFORM=wayland"};
    }

    void noDisplayEndsQuietly()
    {
        QFETCH(QStringList, extra);
        QVERIFY(QFileInfo::exists(QStringLiteral(KELO_DROP)));
        if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X4711")))
            QSKIP("display :4711 exists here");

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "KELO_DROP_SNAPSHOT"})
            env.remove(QLatin1String(name));
        for (const QString &assignment : extra)
            env.insert(assignment.section(QLatin1Char('='), 0, 0), assignment.section(QLatin1Char('='), 1));

        QProcess drop;
        drop.setProcessEnvironment(env);
        drop.start(QStringLiteral(KELO_DROP), {});
        QVERIFY(drop.waitForStarted());
        drop.closeWriteChannel();
        // Ends by itself, at once: no window to wait for.
        QVERIFY(drop.waitForFinished(5000));
        QCOMPARE(drop.exitStatus(), QProcess::NormalExit);
        QCOMPARE(drop.exitCode(), 0);
        QCOMPARE(drop.readAllStandardError(), QByteArray());
        QCOMPARE(drop.readAllStandardOutput(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
