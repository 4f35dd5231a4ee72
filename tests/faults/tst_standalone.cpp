// Each program is one executable that needs no file of the project's own
// at run time: installed (cmake --install, as the package lays it out) and
// copied alone into an empty folder, given libraries named like the
// project's own rooms on the library path, or run where /proc is not
// mounted, it still runs as the host expects. Status 0, nothing on
// stdout or stderr; with every folder readable the readiness helper ends
// before it needs a display, and a window that comes up on a display of
// the test's own ends the program when the user closes it.
#include "PrivateDisplays.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Where the program's file lies, and what is around it.
enum class Place {
    Built,          // where the build put it
    CopiedAlone,    // the installed one, copied into an empty folder of its own
    StrayLibraries, // the installed one, with libraries named like the old rooms first on LD_LIBRARY_PATH
    WithoutProc,    // the installed one, run where /proc shows nothing
};

// What the run meets.
enum class Run {
    NoDisplay,    // no display at all
    WindowClosed, // a display of the test's own; the user closes the window
};

// The libraries of the platform layer's rooms once shipped beside the programs.
const QStringList oldRoomLibraries{QStringLiteral("libplatform_process.so"), QStringLiteral("libplatform_files.so")};

// The dynamic section of an ELF file, as readelf prints it.
QString dynamicSection(const QString &file)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("--dynamic"), QStringLiteral("--wide"), file});
    if (!readelf.waitForFinished(10000) || readelf.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(readelf.readAllStandardOutput());
}

QStringList entries(const QString &section, const QString &tag)
{
    QStringList found;
    const QRegularExpression entry(QStringLiteral(R"(\(%1\)\s+[^:]+: \[(.+)\])").arg(tag));
    for (auto match = entry.globalMatch(section); match.hasNext();)
        found << match.next().captured(1);
    return found;
}

} // namespace

Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(Run)

class TestStandalone : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;

    QString path(const QString &name) const { return m_root.filePath(name); }

    // The program as installed, in the folder the package puts it in.
    QString installed(const QString &program) const
    {
        return path(QStringLiteral("prefix/" KELO_HELPER_DIR "/")) + QFileInfo(program).fileName();
    }

    // A copy of the installed `program` as the only file of a folder of its own.
    QString copyAlone(const QString &program) const
    {
        const QString folder = path(QStringLiteral("alone-") + QFileInfo(program).fileName());
        const QString copy = folder + u'/' + QFileInfo(program).fileName();
        if (!QFileInfo::exists(copy) && (!QDir().mkpath(folder) || !QFile::copy(installed(program), copy)))
            return {};
        QFile::setPermissions(copy, QFile::permissions(installed(program)));
        return copy;
    }

    // The command that runs the program named after it in a mount namespace
    // of its own, where an empty file system covers /proc (an ordinary user
    // is root of a user namespace of its own for that).
    static QStringList withoutProc()
    {
        QStringList command{QStringLiteral("unshare")};
        if (::geteuid() != 0)
            command << QStringLiteral("--map-root-user");
        command << QStringLiteral("--mount") << QStringLiteral("--propagation") << QStringLiteral("private")
                << QStringLiteral("sh") << QStringLiteral("-c")
                << QStringLiteral(R"(mount -t tmpfs none /proc && [ ! -e /proc/self ] && exec "$0" "$@")");
        return command;
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "KELO_DROP_SNAPSHOT",
                                 "DBUS_SESSION_BUS_ADDRESS", "LD_LIBRARY_PATH"})
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("home")));
        return environment;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        QVERIFY(QDir().mkpath(path(QStringLiteral("home"))));
        QVERIFY(QDir().mkpath(path(QStringLiteral("写真"))));
        QVERIFY(QDir().mkpath(path(QStringLiteral("stray"))));
        // A real library of that name, which defines none of the rooms'
        // functions: a program that looked for its rooms there would find
        // it and fail on the first symbol it misses.
        for (const QString &name : oldRoomLibraries)
            QVERIFY(QFile::copy(QStringLiteral(KELO_STRAY_LIBRARY), path(QStringLiteral("stray/") + name)));
        QProcess install;
        install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(KELO_BUILD_DIR),
                                                QStringLiteral("--prefix"), path(QStringLiteral("prefix"))});
        QVERIFY(install.waitForFinished(60000));
        QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
        for (const QString &program : {QStringLiteral(KELO_READY), QStringLiteral(KELO_DROP)})
            QVERIFY2(QFileInfo(installed(program)).isExecutable(), qPrintable(installed(program)));
    }

    void needsNoLibraryOfItsOwn_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("KeloReady") << QStringLiteral(KELO_READY);
        QTest::newRow("KeloDrop") << QStringLiteral(KELO_DROP);
    }

    void needsNoLibraryOfItsOwn()
    {
        QFETCH(QString, program);
        const QString section = dynamicSection(program);
        const QStringList needed = entries(section, QStringLiteral("NEEDED"));
        QVERIFY2(needed.contains(QStringLiteral("libc.so.6")), qPrintable(section));
        for (const QString &library : needed) {
            QVERIFY2(!library.startsWith(QStringLiteral("libplatform"))
                         && !library.contains(QStringLiteral("kelo"), Qt::CaseInsensitive),
                     qPrintable(library));
        }
        // No search path of its own: nothing to find beside it, in the
        // build tree or through $ORIGIN (which the loader reads from /proc).
        for (const QString &searched : entries(section, QStringLiteral("RUNPATH")) + entries(section, QStringLiteral("RPATH"))) {
            QVERIFY2(!searched.contains(QStringLiteral("$ORIGIN")), qPrintable(searched));
            QVERIFY2(!searched.contains(QStringLiteral(KELO_BUILD_DIR)), qPrintable(searched));
        }
    }

    void runsWhereverItLies_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<Place>("place");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<Run>("run");

        const QString ready = QStringLiteral(KELO_READY);
        const QString drop = QStringLiteral(KELO_DROP);
        // Every folder readable: the readiness helper ends before it makes
        // a Qt object, so no display is there to be needed.
        QTest::newRow("KeloReady built, every folder readable") << ready << Place::Built << false << Run::NoDisplay;
        QTest::newRow("KeloReady installed, copied alone, every folder readable") << ready << Place::CopiedAlone << false << Run::NoDisplay;
        QTest::newRow("KeloReady installed, copied alone, a folder missing, window closed")
            << ready << Place::CopiedAlone << true << Run::WindowClosed;
        QTest::newRow("KeloReady installed, stray libraries, every folder readable")
            << ready << Place::StrayLibraries << false << Run::NoDisplay;
        QTest::newRow("KeloReady installed, stray libraries, a folder missing, window closed")
            << ready << Place::StrayLibraries << true << Run::WindowClosed;
        QTest::newRow("KeloReady installed, without /proc, every folder readable")
            << ready << Place::WithoutProc << false << Run::NoDisplay;
        // The picker ends as a cancel without a display, and on a close.
        QTest::newRow("KeloDrop installed, copied alone, no display") << drop << Place::CopiedAlone << false << Run::NoDisplay;
        QTest::newRow("KeloDrop installed, copied alone, window closed") << drop << Place::CopiedAlone << false << Run::WindowClosed;
        QTest::newRow("KeloDrop installed, stray libraries, window closed")
            << drop << Place::StrayLibraries << false << Run::WindowClosed;
        QTest::newRow("KeloDrop installed, without /proc, no display") << drop << Place::WithoutProc << false << Run::NoDisplay;
    }

    void runsWhereverItLies()
    {
        QFETCH(QString, program);
        QFETCH(Place, place);
        QFETCH(bool, missing);
        QFETCH(Run, run);

        QStringList arguments;
        if (program == QStringLiteral(KELO_READY)) {
            arguments << u"写真="_qs + path(QStringLiteral("写真")) << u"書類="_qs + path(QStringLiteral("写真"));
            if (missing)
                arguments << u"資料="_qs + path(QStringLiteral("gone"));
        }
        QProcessEnvironment environment = this->environment();
        QString command = program;
        switch (place) {
        case Place::Built:
            break;
        case Place::CopiedAlone:
            command = copyAlone(program);
            break;
        case Place::StrayLibraries:
            command = installed(program);
            environment.insert(QStringLiteral("LD_LIBRARY_PATH"), path(QStringLiteral("stray")));
            break;
        case Place::WithoutProc: {
#ifdef KELO_SANITIZED
            QSKIP("the sanitizers' own runtime reads /proc");
#endif
            QProcess probe;
            const QStringList wrapper = withoutProc();
            probe.start(wrapper.first(), wrapper.mid(1) << QStringLiteral("true"));
            if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
                QSKIP("no mount namespace of its own can be made here");
            arguments = wrapper.mid(1) << installed(program) << arguments;
            command = wrapper.first();
            break;
        }
        }
        QVERIFY(!command.isEmpty());

        PrivateXServer server;
        if (run == Run::WindowClosed) {
            QVERIFY(server.start());
            QVERIFY(server.startWindowManager());
            environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.display()));
        }
        QProcess running;
        running.setProcessEnvironment(environment);
        running.start(command, arguments);
        QVERIFY(running.waitForStarted());
        if (run == Run::WindowClosed) {
            const QByteArrayList windows = visibleWindowsOf(server.display(), running.processId(), 1);
            QVERIFY2(!windows.isEmpty(), running.readAllStandardError().left(400).constData());
            // The window manager's close, as its title bar's button asks it.
            QVERIFY(closeThroughWindowManager(server.display(), windows.first()));
        }
        QVERIFY2(running.waitForFinished(20000), "still running");
        QCOMPARE(running.exitStatus(), QProcess::NormalExit);
        const QByteArray err = running.readAllStandardError();
        QVERIFY2(err.isEmpty(), err.left(400).constData());
        QCOMPARE(running.exitCode(), 0);
        QCOMPARE(running.readAllStandardOutput(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestStandalone)
#include "tst_standalone.moc"
