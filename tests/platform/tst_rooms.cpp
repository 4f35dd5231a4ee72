// What a room's file may include, as the build decides it: the compiler
// must find the header with the file's target's include folders (which hold
// the rooms the target links), and cmake/IncludeRules.cmake must let the
// include through (it holds what a target can't). A file with one include
// is given to both, as if it lay at a given place in the tree.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What one of the two checks says. `allowed` starts as false, and a check that could not run stays
// refused with its reason in `said`. The test looks for the expected refusal in that text, so such
// a failure is not mistaken for the right one.
struct Verdict {
    bool allowed = false;
    QString said;
};

// The compiler's preprocessor on the file, with the target's include
// folders. The file lies in a folder of its own, so that nothing is found
// beside it; the rules refuse what would be (a quoted header without its
// folder, a path with "..").
Verdict compilerFinds(const QString &target, const QString &file)
{
    // One folder a line, in a list named after the target: "kelodrop" reads kelodrop.txt.
    QFile list(QStringLiteral(KELO_ROOM_INCLUDES "/%1.txt").arg(target));
    if (!list.open(QIODevice::ReadOnly))
        return {false, QStringLiteral("no include folders written for ") + target};
    // With -E the compiler opens the headers but compiles and links nothing, so a verdict depends
    // on what can be found and not on whether a program could be built. Qt's headers may stop with
    // an error unless position-independent code is asked for, hence -fPIC.
    QStringList arguments{QStringLiteral("-std=c++20"), QStringLiteral("-fPIC"), QStringLiteral("-E"),
                          QStringLiteral("-o"), QStringLiteral("/dev/null")};
    for (const QByteArray &folder : list.readAll().split('\n')) {
        // A new line at the end of the list leaves an empty last piece. It would become a bare
        // "-I", which takes the next argument, the file to check, for its folder.
        if (!folder.isEmpty())
            arguments << QStringLiteral("-I") + QString::fromUtf8(folder);
    }
    arguments << file;
    QProcess compiler;
    compiler.start(QStringLiteral(KELO_CXX), arguments);
    // Also false when the compiler could not be started.
    if (!compiler.waitForFinished(60000))
        return {false, QStringLiteral("the compiler did not finish")};
    // The exit code means something only after a normal exit, so a crash counts as a refusal.
    // simplified() makes one line of the messages for the search that follows.
    return {compiler.exitStatus() == QProcess::NormalExit && compiler.exitCode() == 0,
            QString::fromUtf8(compiler.readAllStandardError()).simplified()};
}

// `file` is what is read and `place` is where the rules take it to lie, so nothing has to be
// written into the source tree.
Verdict rulesPass(const QString &file, const QString &place)
{
    QProcess check;
    // cmake needs its -D definitions before -P, or the script would not see them.
    check.start(QStringLiteral("cmake"), {QStringLiteral("-DSOURCE_ROOT=" KELO_SOURCE_ROOT),
                                          QStringLiteral("-DFILE=") + file, QStringLiteral("-DAS=") + place,
                                          QStringLiteral("-P"), QStringLiteral(KELO_INCLUDE_RULES)});
    if (!check.waitForFinished(30000))
        return {false, QStringLiteral("the rules' check did not finish")};
    // cmake breaks long messages over several indented lines. simplified() joins them with single
    // blanks, so that a refusal of many words is found whole.
    return {check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0,
            QString::fromUtf8(check.readAllStandardError()).simplified()};
}

} // namespace

class TestRooms : public QObject {
    Q_OBJECT

private slots:
    void includeRule_data();
    void includeRule();
};

void TestRooms::includeRule_data()
{
    // The target chooses the include folders for the compiler; the place matters to the rules
    // alone. The include carries its own quotes or angle brackets, since the two forms are
    // searched differently.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QByteArray>("include");
    // Empty: the include is allowed. Otherwise who refuses it, "compiler"
    // (the target does not find the header) or "rules", and a part of the
    // refusal.
    QTest::addColumn<QString>("refuser");
    QTest::addColumn<QString>("refusal");

    const QString compiler = QStringLiteral("compiler");
    const QString rules = QStringLiteral("rules");
    // GCC's words for a header it can't find, after the path as the include wrote it.
    const auto notFound = [](const char *header) {
        return QString::fromLatin1(header) + QStringLiteral(": No such file or directory");
    };

    QTest::newRow("a program uses a room it links")
        << "kelodrop" << "KeloDrop/App.cpp" << QByteArray("\"platform/desktop/Display.h\"") << QString()
        << QString();
    QTest::newRow("a program uses a room it doesn't link")
        << "kelodrop" << "KeloDrop/App.cpp" << QByteArray("\"platform/text/PhraseLabel.h\"") << compiler
        << notFound("platform/text/PhraseLabel.h");
    QTest::newRow("a program reaches into the system folder")
        << "kelodrop" << "KeloDrop/App.cpp" << QByteArray("\"platform/linux/SettingsPrograms.h\"") << compiler
        << notFound("platform/linux/SettingsPrograms.h");
    QTest::newRow("a program includes the other program")
        << "kelodrop" << "KeloDrop/App.cpp" << QByteArray("\"KeloReady/App.h\"") << compiler
        << notFound("KeloReady/App.h");
    QTest::newRow("a program uses an internal header")
        << "keloready" << "KeloReady/App.cpp" << QByteArray("\"platform/desktop/DesktopFolderChooser.h\"")
        << compiler << notFound("platform/desktop/DesktopFolderChooser.h");
    // The compiler finds this header in its own system folders whatever the target links, so here
    // the refusal has to come from the rules.
    QTest::newRow("a program calls the system")
        << "keloready" << "KeloReady/App.cpp" << QByteArray("<unistd.h>") << rules
        << "asks platform/ for what the system does";
    QTest::newRow("a program speaks to the session bus")
        << "keloready" << "KeloReady/App.cpp" << QByteArray("<dbus/dbus.h>") << rules
        << "only platform/linux/ speaks to the display server and the session bus";
    // Only the rules' verdict is looked at in this row. The compiler, given the file in a
    // temporary folder, says nothing about what the path would reach from its real place.
    QTest::newRow("a path that climbs out")
        << "keloready" << "KeloReady/App.cpp" << QByteArray("\"../platform/linux/Display.cpp\"") << rules
        << "named from the source root";
    QTest::newRow("a header named without its folder")
        << "keloready" << "KeloReady/App.cpp" << QByteArray("\"App.h\"") << rules << "named from the source root";
    QTest::newRow("a program uses its own header")
        << "keloready" << "KeloReady/App.cpp" << QByteArray("\"KeloReady/ReadyRow.h\"") << QString()
        << QString();
    QTest::newRow("drawing reaches up into desktop")
        << "platform_drawing" << "platform/drawing/Colors.cpp" << QByteArray("\"platform/desktop/Display.h\"")
        << compiler << notFound("platform/desktop/Display.h");
    QTest::newRow("drawing speaks to the display server")
        << "platform_drawing" << "platform/drawing/Colors.cpp" << QByteArray("<xcb/xcb.h>") << rules
        << "only platform/linux/ speaks to the display server";
    QTest::newRow("desktop uses a room it links")
        << "platform_desktop" << "platform/desktop/FolderChooser.cpp" << QByteArray("\"platform/drawing/Colors.h\"")
        << QString() << QString();
    QTest::newRow("desktop uses any header of a room it links")
        << "platform_desktop" << "platform/desktop/FolderChooser.cpp" << QByteArray("\"platform/drawing/Fonts.h\"")
        << QString() << QString();
    // The same header is refused to keloready above: the room's own target has a folder that its
    // users don't get.
    QTest::newRow("desktop uses its own internal header")
        << "platform_desktop" << "platform/desktop/FolderChooser.cpp"
        << QByteArray("\"platform/desktop/DesktopFolderChooser.h\"") << QString() << QString();
    QTest::newRow("desktop's own file speaks to the session bus")
        << "platform_desktop" << "platform/desktop/FolderChooser.cpp" << QByteArray("<QDBusConnection>") << rules
        << "only platform/linux/ speaks to the display server and the session bus";
    // Target and include are those of the row before. The place alone, under platform/linux/,
    // turns the refusal into a pass.
    QTest::newRow("desktop's system source speaks to the session bus")
        << "platform_desktop" << "platform/linux/PortalAnswers.cpp" << QByteArray("<QDBusConnection>") << QString()
        << QString();
    QTest::newRow("a system source uses its own room's system header")
        << "platform_desktop" << "platform/linux/SettingsOpener.cpp"
        << QByteArray("\"platform/linux/SettingsPrograms.h\"") << QString() << QString();
    // The same header as in the row before last's room, asked for by another target. The place is
    // under platform/linux/ both times, so the folder alone gives no right to it; the target's
    // include folders decide.
    QTest::newRow("a system source uses another room's system header")
        << "platform_windows" << "platform/linux/FrameAhead.cpp"
        << QByteArray("\"platform/linux/SettingsPrograms.h\"") << compiler
        << notFound("platform/linux/SettingsPrograms.h");
    QTest::newRow("a system source uses the shared reply owner")
        << "platform_desktop" << "platform/linux/AccessPlaces.cpp" << QByteArray("\"platform/linux/XcbReply.h\"")
        << QString() << QString();
    QTest::newRow("windows uses another room's internal header")
        << "platform_windows" << "platform/windows/Fronting.cpp"
        << QByteArray("\"platform/desktop/ActivationSources.h\"") << compiler
        << notFound("platform/desktop/ActivationSources.h");
    // No Qt folder is in this target's list, so even a plain Qt header is not found.
    QTest::newRow("the Qt-free folder probe includes Qt")
        << "platform_files" << "platform/files/FolderAccess.cpp" << QByteArray("<QString>") << compiler
        << notFound("QString");
    // Lying in the same folder of the tree doesn't help: the header must be reachable through the
    // target's include folders.
    QTest::newRow("the Qt-free folder probe includes its room's Qt half")
        << "platform_files" << "platform/files/FolderAccess.cpp" << QByteArray("\"platform/files/AccessBlock.h\"")
        << compiler << notFound("platform/files/AccessBlock.h");
    QTest::newRow("the folder probe uses the process room it links")
        << "platform_files" << "platform/files/FolderAccess.cpp" << QByteArray("\"platform/process/Descriptor.h\"")
        << QString() << QString();
    QTest::newRow("the folder probe uses any header of the process room")
        << "platform_files" << "platform/files/FolderAccess.cpp" << QByteArray("\"platform/process/Quiet.h\"")
        << QString() << QString();
    // The room has two targets. This one, the Qt half, may use the internal header, while the
    // Qt-free one above can't reach AccessBlock.h.
    QTest::newRow("the files room's Qt half uses the room's internal header")
        << "platform_files_qt" << "platform/files/ItemKinds.cpp" << QByteArray("\"platform/files/FolderHandle.h\"")
        << QString() << QString();
    QTest::newRow("the Qt-free process room includes Qt")
        << "platform_process" << "platform/process/Ending.cpp" << QByteArray("<QCoreApplication>") << compiler
        << notFound("QCoreApplication");
}

void TestRooms::includeRule()
{
    QFETCH(QString, target);
    QFETCH(QString, place);
    QFETCH(QByteArray, include);
    QFETCH(QString, refuser);
    QFETCH(QString, refusal);

    // Made anew for each row and holding nothing but the checked file, so a quoted include finds
    // no neighbour there.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("checked.cpp")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The comment line puts the include on the second line, which the rules' message must name as
    // ":2:".
    file.write("// checked\n#include " + include + "\n");
    // Closing writes out what is buffered. The compiler and cmake are other processes and would
    // otherwise find an empty file.
    file.close();

    const Verdict found = compilerFinds(target, file.fileName());
    const Verdict passed = rulesPass(file.fileName(), place);
    // An allowed include has to pass both checks: a header that is found may still break a rule,
    // and one the rules let through may be out of the target's reach.
    if (refuser.isEmpty()) {
        QVERIFY2(found.allowed, qPrintable(found.said));
        QVERIFY2(passed.allowed, qPrintable(passed.said));
        return;
    }
    // The rules' verdict is left open here. They need not know what a target links, so they may
    // well let this include pass.
    if (refuser == QStringLiteral("compiler")) {
        QVERIFY2(!found.allowed, "the target found the header");
        // A refusal alone is not enough: a missing folder list or an error in some other header
        // would also give one.
        QVERIFY2(found.said.contains(refusal), qPrintable(found.said));
        return;
    }
    QVERIFY2(!passed.allowed, "the rules let the include through");
    // The message must name the place in the tree and not the temporary file, for example
    // "KeloReady/App.cpp:2:".
    QVERIFY2(passed.said.contains(place + QStringLiteral(":2:")), qPrintable(passed.said));
    QVERIFY2(passed.said.contains(refusal), qPrintable(passed.said));
    // A refusal also has to send its reader to the document that explains the rules.
    QVERIFY2(passed.said.contains(QStringLiteral("docs/architecture.md")), qPrintable(passed.said));
}

QTEST_GUILESS_MAIN(TestRooms)
#include "tst_rooms.moc"
