// The program split in two: the launcher the host starts links no Qt, a run
// that ends at once loads none, and a run with work to do loads the window
// module into the same process and still ends silently with status 0.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestReadyLauncher : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void linksQtOnlyInTheModule_data();
    void linksQtOnlyInTheModule();
    void loadsQtOnlyWithWorkToDo_data();
    void loadsQtOnlyWithWorkToDo();

private:
    QTemporaryDir m_root;
};

void TestReadyLauncher::initTestCase()
{
    QVERIFY(m_root.isValid());
    QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("ok"))));
}

void TestReadyLauncher::linksQtOnlyInTheModule_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("needsQt");
    QTest::newRow("launcher") << QStringLiteral(KELO_READY) << false;
    QTest::newRow("window module") << QStringLiteral(KELO_READY_WINDOW) << true;
}

void TestReadyLauncher::linksQtOnlyInTheModule()
{
    QFETCH(QString, file);
    QFETCH(bool, needsQt);

    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("--dynamic"), QStringLiteral("--wide"), file});
    QVERIFY(readelf.waitForFinished(10000));
    QCOMPARE(readelf.exitCode(), 0);
    QStringList needed;
    const QRegularExpression entry(QStringLiteral(R"(\(NEEDED\)\s+Shared library: \[(.+)\])"));
    for (auto match = entry.globalMatch(QString::fromLocal8Bit(readelf.readAllStandardOutput())); match.hasNext();)
        needed << match.next().captured(1);
    QVERIFY2(!needed.filter(QStringLiteral("libc.so")).isEmpty(), qPrintable(needed.join(u' ')));
    QCOMPARE(!needed.filter(QRegularExpression(QStringLiteral("^libQt6"))).isEmpty(), needsQt);
}

void TestReadyLauncher::loadsQtOnlyWithWorkToDo_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<bool>("loadsQt");

    const QByteArray root = QFile::encodeName(m_root.path());
    QTest::newRow("every folder readable") << QByteArrayList{"a=" + root + "/ok", "b=" + root + "/ok"} << false;
    QTest::newRow("no folders") << QByteArrayList{"a", ""} << false;
    QTest::newRow("a folder missing") << QByteArrayList{"a=" + root + "/ok", "b=" + root + "/missing"} << true;
    // Only Qt's grapheme rules can split this one; the module then finds
    // the folder readable and ends as at once.
    QTest::newRow("Japanese label, all readable") << QByteArrayList{"写真=" + root + "/ok"} << false;
    QTest::newRow("label only Qt can split") << QByteArrayList{"a\u0301=" + root + "/ok"} << true;
}

void TestReadyLauncher::loadsQtOnlyWithWorkToDo()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(bool, loadsQt);

    // The dynamic loader reports every library it loads, the launcher's own
    // and those of a module it opens later, to a file of its own.
    QTemporaryDir log;
    QVERIFY(log.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    environment.insert(QStringLiteral("LD_DEBUG_OUTPUT"), log.filePath(QStringLiteral("loads")));
    QStringList args;
    for (const QByteArray &argument : arguments)
        args.append(QFile::decodeName(argument));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KELO_READY), args);
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    QCOMPARE(program.readAllStandardError(), QByteArray());

    const QStringList logs = QDir(log.path()).entryList(QDir::Files);
    QCOMPARE(logs.size(), 1);
    QFile loads(log.filePath(logs.first()));
    QVERIFY(loads.open(QIODevice::ReadOnly));
    const QByteArray loaded = loads.readAll();
    QVERIFY2(loaded.contains("libc.so"), "the loader's report names no library at all");
    QCOMPARE(loaded.contains("libQt6Core.so"), loadsQt);
    QCOMPARE(loaded.contains(QFileInfo(QStringLiteral(KELO_READY_WINDOW)).fileName().toUtf8()), loadsQt);
}

QTEST_GUILESS_MAIN(TestReadyLauncher)
#include "tst_ready_launcher.moc"
