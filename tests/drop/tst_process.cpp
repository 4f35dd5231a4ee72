// The built KeloDrop as the host runs it: without a display it ends at
// once, silently, with status 0; arguments change nothing.
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs KeloDrop in snapshot mode without any display, with `arguments`,
// writing its picture to `picture`. True when it ended by itself quietly:
// status 0, nothing on stdout or stderr.
bool snapshotWith(const QStringList &arguments, const QString &picture)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "KELO_DROP_SNAPSHOT_HOT"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("KELO_DROP_SNAPSHOT"), picture);

    QProcess drop;
    drop.setProcessEnvironment(env);
    drop.start(QStringLiteral(KELO_DROP), arguments);
    if (!drop.waitForFinished(60000)) {
        drop.kill();
        drop.waitForFinished();
        return false;
    }
    const QByteArray err = drop.readAllStandardError();
    const QByteArray out = drop.readAllStandardOutput();
    if (drop.exitStatus() != QProcess::NormalExit || drop.exitCode() != 0 || !err.isEmpty() || !out.isEmpty()) {
        qWarning() << arguments << drop.exitStatus() << drop.exitCode() << out << err;
        return false;
    }
    return true;
}

} // namespace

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

    // The picker reads no arguments, and none reaches Qt either: each of
    // these Qt options would change the window (mirror it, restyle it,
    // paint it red, or ask for a display that is not there).
    void qtOptionsChangeNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("-reverse") << QStringList{"-reverse"};
        QTest::newRow("-style windows") << QStringList{"-style", "windows"};
        QTest::newRow("-stylesheet") << QStringList{"-stylesheet", "STYLESHEET"};
        QTest::newRow("-platform xcb") << QStringList{"-platform", "xcb"};
        QTest::newRow("-platform offscreen") << QStringList{"-platform", "offscreen"};
        QTest::newRow("a folder") << QStringList{"/tmp"};
    }

    void qtOptionsChangeNothing()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile sheet(dir.filePath(QStringLiteral("red.qss")));
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        sheet.write("QWidget { background: red; color: red; }");
        sheet.close();
        arguments.replaceInStrings(QStringLiteral("STYLESHEET"), sheet.fileName());

        const QString plain = dir.filePath(QStringLiteral("plain.png"));
        const QString given = dir.filePath(QStringLiteral("given.png"));
        QVERIFY(snapshotWith({}, plain));
        QVERIFY(snapshotWith(arguments, given));
        const QImage expected(plain);
        QVERIFY(!expected.isNull());
        QCOMPARE(QImage(given), expected);
    }
};

QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
