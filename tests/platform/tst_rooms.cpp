// The include rules of the rooms, as the build holds every target's files
// to them: a file with one include is checked with a real target's rule, as
// if it lay at a given place in the tree.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestRooms : public QObject {
    Q_OBJECT

private slots:
    void includeRule_data();
    void includeRule();
};

void TestRooms::includeRule_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QByteArray>("include");
    // Empty: the include is allowed. Otherwise a part of the refusal.
    QTest::addColumn<QString>("refusal");

    QTest::newRow("a program uses a room it links")
        << "kelodrop" << "KeloDrop/App.cpp" << QByteArray("\"platform/desktop/Display.h\"") << QString();
    QTest::newRow("a program reaches into the system folder")
        << "kelodrop" << "KeloDrop/App.cpp" << QByteArray("\"platform/linux/SettingsPrograms.h\"")
        << "system source of another room";
    QTest::newRow("a program includes the other program")
        << "kelodrop" << "KeloDrop/App.cpp" << QByteArray("\"KeloReady/App.h\"")
        << "KeloDrop may not include KeloReady";
    QTest::newRow("a program uses an internal header")
        << "keloready" << "KeloReady/App.cpp" << QByteArray("\"platform/desktop/DesktopFolderChooser.h\"")
        << "internal to platform/desktop";
    QTest::newRow("a program calls the system")
        << "keloready" << "KeloReady/App.cpp" << QByteArray("<unistd.h>")
        << "asks platform/ for what the system does";
    QTest::newRow("a path that climbs out")
        << "keloready" << "KeloReady/App.cpp" << QByteArray("\"../platform/linux/Display.cpp\"")
        << "name headers from the source root";
    QTest::newRow("drawing reaches up into desktop")
        << "platform_drawing" << "platform/drawing/Colors.cpp" << QByteArray("\"platform/desktop/Display.h\"")
        << "platform/drawing may not include platform/desktop";
    QTest::newRow("drawing speaks to the display server")
        << "platform_drawing" << "platform/drawing/Colors.cpp" << QByteArray("<xcb/xcb.h>")
        << "only platform/linux/ speaks to the display server";
    QTest::newRow("desktop uses the one drawing header it may")
        << "platform_desktop" << "platform/desktop/FolderChooser.cpp" << QByteArray("\"platform/drawing/Colors.h\"")
        << QString();
    QTest::newRow("desktop uses another drawing header")
        << "platform_desktop" << "platform/desktop/FolderChooser.cpp" << QByteArray("\"platform/drawing/Fonts.h\"")
        << "platform/desktop may not include platform/drawing";
    QTest::newRow("a system source uses its own room's system header")
        << "platform_desktop" << "platform/linux/SettingsOpener.cpp"
        << QByteArray("\"platform/linux/SettingsPrograms.h\"") << QString();
    QTest::newRow("a system source uses another room's system header")
        << "platform_windows" << "platform/linux/FrameAhead.cpp"
        << QByteArray("\"platform/linux/SettingsPrograms.h\"") << "system source of another room";
    QTest::newRow("a system source uses the shared reply owner")
        << "platform_desktop" << "platform/linux/AccessPlaces.cpp" << QByteArray("\"platform/linux/XcbReply.h\"")
        << QString();
    QTest::newRow("the Qt-free folder probe includes Qt")
        << "platform_files" << "platform/files/FolderAccess.cpp" << QByteArray("<QString>") << "is Qt-free";
    QTest::newRow("the folder probe uses the descriptor owner")
        << "platform_files" << "platform/files/FolderAccess.cpp" << QByteArray("\"platform/process/Descriptor.h\"")
        << QString();
    QTest::newRow("the folder probe uses more of process/")
        << "platform_files" << "platform/files/FolderAccess.cpp" << QByteArray("\"platform/process/Quiet.h\"")
        << "platform/files may not include platform/process";
    QTest::newRow("the Qt-free process room includes Qt")
        << "platform_process" << "platform/process/Ending.cpp" << QByteArray("<QCoreApplication>") << "is Qt-free";
}

void TestRooms::includeRule()
{
    QFETCH(QString, target);
    QFETCH(QString, place);
    QFETCH(QByteArray, include);
    QFETCH(QString, refusal);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("checked.cpp")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("// checked\n#include " + include + "\n");
    file.close();

    QProcess check;
    check.start(QStringLiteral("cmake"),
                {QStringLiteral("-DRULES=" KELO_BUILD_DIR "/room-rules/%1.cmake").arg(target),
                 QStringLiteral("-DFILE=") + file.fileName(), QStringLiteral("-DAS=") + place,
                 QStringLiteral("-P"), QStringLiteral(KELO_ROOM_CHECK)});
    QVERIFY(check.waitForFinished(30000));
    const QString said = QString::fromUtf8(check.readAllStandardError()).simplified();
    if (refusal.isEmpty()) {
        QVERIFY2(check.exitCode() == 0, qPrintable(said));
        return;
    }
    QVERIFY2(check.exitCode() != 0, "the include was let through");
    QVERIFY2(said.contains(place + QStringLiteral(":2:")), qPrintable(said));
    QVERIFY2(said.contains(refusal), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("docs/architecture.md")), qPrintable(said));
}

QTEST_GUILESS_MAIN(TestRooms)
#include "tst_rooms.moc"
