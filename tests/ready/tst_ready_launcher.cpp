// The program split in two: the launcher the host starts links no Qt, a run
// that ends at once loads none, and a run with work to do loads the window
// module into the same process and still ends silently with status 0. The
// launcher and the module share one copy of the Qt-free rooms.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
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
    void sharesOneCopyOfTheQtFreeRooms_data();
    void sharesOneCopyOfTheQtFreeRooms();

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

namespace {

// The libraries a file names as needed in its dynamic section.
QStringList neededLibraries(const QString &file)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("--dynamic"), QStringLiteral("--wide"), file});
    if (!readelf.waitForFinished(10000) || readelf.exitCode() != 0)
        return {};
    QStringList needed;
    const QRegularExpression entry(QStringLiteral(R"(\(NEEDED\)\s+Shared library: \[(.+)\])"));
    for (auto match = entry.globalMatch(QString::fromLocal8Bit(readelf.readAllStandardOutput())); match.hasNext();)
        needed << match.next().captured(1);
    return needed;
}

// The functions and data of the platform layer (namespace platform) that a
// file defines itself, by their mangled names; `dynamic` reads the exported
// ones only. Weak definitions (inline functions a header defines, emitted
// wherever they are used without the optimizer) are left out: they are one
// function by definition, and hold no state of their own.
QSet<QString> platformDefinitions(const QString &file, bool dynamic)
{
    QStringList arguments{QStringLiteral("--defined-only"), QStringLiteral("--format=posix")};
    if (dynamic)
        arguments << QStringLiteral("--dynamic");
    QProcess nm;
    nm.start(QStringLiteral("nm"), arguments << file);
    if (!nm.waitForFinished(10000) || nm.exitCode() != 0)
        return {};
    QSet<QString> names;
    for (const QByteArray &line : nm.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() >= 2 && fields[0].contains("8platform") && QByteArray("TtDdBbRr").contains(fields[1]))
            names.insert(QString::fromLatin1(fields[0]));
    }
    return names;
}

} // namespace

void TestReadyLauncher::linksQtOnlyInTheModule()
{
    QFETCH(QString, file);
    QFETCH(bool, needsQt);

    const QStringList needed = neededLibraries(file);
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

void TestReadyLauncher::sharesOneCopyOfTheQtFreeRooms_data()
{
    QTest::addColumn<QString>("room");
    QTest::newRow("process") << QStringLiteral(KELO_PROCESS_ROOM);
    QTest::newRow("files") << QStringLiteral(KELO_FILES_ROOM);
}

void TestReadyLauncher::sharesOneCopyOfTheQtFreeRooms()
{
    QFETCH(QString, room);

    // Two copies in one process would keep two lists of last steps and two
    // claims of the ending: each of the launcher and the module uses the
    // room's shared library, and neither holds a copy of anything in it.
    const QSet<QString> inRoom = platformDefinitions(room, true);
    QVERIFY2(!inRoom.isEmpty(), qPrintable(room));
    const QString library = QFileInfo(room).fileName();
    for (const QString &file : {QStringLiteral(KELO_READY), QStringLiteral(KELO_READY_WINDOW)}) {
        QVERIFY2(neededLibraries(file).contains(library), qPrintable(file));
        const QSet<QString> copied = platformDefinitions(file, false) & inRoom;
        QVERIFY2(copied.isEmpty(), qPrintable(file + QStringLiteral(": ") + QStringList(copied.values()).join(u' ')));
    }
}

QTEST_GUILESS_MAIN(TestReadyLauncher)
#include "tst_ready_launcher.moc"
