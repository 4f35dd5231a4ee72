#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The program as the host starts it, in the cases that end without any
// user: it must end by itself with status 0 and write nothing at all.
class TestReadyProcess : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void endsSilently_data();
    void endsSilently();

private:
    QTemporaryDir m_root;
};

void TestReadyProcess::initTestCase()
{
    QVERIFY(m_root.isValid());
    QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("ok"))));
}

void TestReadyProcess::endsSilently_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<bool>("display");

    const QByteArray root = QFile::encodeName(m_root.path());
    QTest::newRow("no arguments") << QByteArrayList{} << true;
    QTest::newRow("no argument with =") << QByteArrayList{"a", "", root + "/ok"} << true;
    QTest::newRow("every folder readable") << QByteArrayList{"a=" + root + "/ok", "b=" + root + "/ok"} << true;
    QTest::newRow("every folder readable, no display") << QByteArrayList{"a=" + root + "/ok"} << false;
    QTest::newRow("folder missing, no display") << QByteArrayList{"a=" + root + "/missing"} << false;
    QTest::newRow("Qt option look-alikes are folders") << QByteArrayList{"-platform=" + root + "/ok"} << false;
}

void TestReadyProcess::endsSilently()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(bool, display);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (display) {
        // The off-screen platform stands in for a display the program must
        // not need: it ends before making its application object.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    }
    QStringList args;
    for (const QByteArray &argument : arguments)
        args.append(QFile::decodeName(argument));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KELO_READY), args);
    QVERIFY(program.waitForFinished(5000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    QCOMPARE(program.readAllStandardError(), QByteArray());
}

QTEST_GUILESS_MAIN(TestReadyProcess)
#include "tst_ready_process.moc"
