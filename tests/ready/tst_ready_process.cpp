#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    void endsSilentlyInAWorkingFolderThatIsGone_data();
    void endsSilentlyInAWorkingFolderThatIsGone();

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

// The helper's environment: with a display it need not use (the off-screen
// platform stands in for one: the helper ends before making its application
// object), or with none at all.
static QProcessEnvironment readyEnvironment(bool display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (display) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    }
    return environment;
}

void TestReadyProcess::endsSilently()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(bool, display);

    const QProcessEnvironment environment = readyEnvironment(display);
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

// Started by a host whose working folder was removed, with folders named
// relative to it: nothing below it is found (not "/tmp" for "tmp"), and the
// program ends as the host expects.
void TestReadyProcess::endsSilentlyInAWorkingFolderThatIsGone_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("display");
    QTest::newRow("relative folders, no display") << QStringList{u"a=tmp"_qs, u"b=etc/kelo-nothing"_qs, u"c="_qs}
                                                  << false;
    // A removed folder lists nothing, not even as empty: missing too.
    QTest::newRow("the working folder itself, no display") << QStringList{u"a=."_qs, u"b=../working"_qs} << false;
    QTest::newRow("beside the working folder, readable") << QStringList{u"a=.."_qs} << true;
}

void TestReadyProcess::endsSilentlyInAWorkingFolderThatIsGone()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    const QProcessEnvironment environment = readyEnvironment(display);
    const QString working = m_root.filePath(u"working"_qs);
    QVERIFY(QDir().mkpath(working));
    // The shell goes into the folder, removes it and becomes the program.
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(u"/bin/sh"_qs, QStringList{u"-c"_qs, u"cd \"$1\" && rmdir \"$1\" && shift && exec \"$@\""_qs, u"sh"_qs,
                                             working, QStringLiteral(KELO_READY)}
                                     + arguments);
    QVERIFY(program.waitForFinished(5000));
    QVERIFY(!QFileInfo::exists(working));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    QCOMPARE(program.readAllStandardError(), QByteArray());
}

QTEST_GUILESS_MAIN(TestReadyProcess)
#include "tst_ready_process.moc"
