// The file managers that answer org.freedesktop.FileManager1: the names
// each is known by (from the table, its executable and its desktop files),
// the words for its properties, and the names activations are told apart
// by.
#include "platform/linux/AccessPlaceTexts.h"
#include "platform/linux/FileManagerOwner.h"
#include "platform/linux/FileManagers.h"
#include "platform/linux/SettingsPrograms.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using platform::AccessPlace;
using platform::DesktopEntry;
using platform::FileManager;

namespace {

// Where each program is installed, as the resolver finds it.
QString resolveIn(const QString &program)
{
    // Keys are bare names as well as paths, because a program may come from a desktop file as
    // either: the entries below hold "thunar" and "/usr/bin/caja". Whatever spelling goes in, one
    // program gives one path, so two spellings can be matched by comparing results.
    static const QList<std::pair<QString, QString>> installed{
        {u"thunar"_qs, u"/usr/bin/thunar"_qs},     {u"Thunar"_qs, u"/usr/bin/thunar"_qs},
        {u"/usr/bin/Thunar"_qs, u"/usr/bin/thunar"_qs}, {u"/usr/bin/thunar"_qs, u"/usr/bin/thunar"_qs},
        {u"caja"_qs, u"/usr/bin/caja"_qs},         {u"/usr/bin/caja"_qs, u"/usr/bin/caja"_qs},
        {u"pcmanfm"_qs, u"/usr/bin/pcmanfm"_qs},   {u"/usr/bin/pcmanfm"_qs, u"/usr/bin/pcmanfm"_qs},
        {u"xterm"_qs, u"/usr/bin/xterm"_qs},
    };
    // The match is exact and case-sensitive, which is why "Thunar" and "thunar" each have a row.
    for (const auto &[name, path] : installed) {
        if (name == program)
            return path;
    }
    // An empty result means not installed. Two empty results must not count as the same program:
    // "/opt/fm/bin/filer" and "thunar-settings" both end here, yet filer is expected to get no
    // name from that entry.
    return {};
}

// Each entry is a desktop file's id, its program and its StartupWMClass. Two of them run Caja, one
// by path and one by name, so both ids have to be collected for it. The xterm entry belongs to a
// program that is no file manager, and its names must not turn up under another one.
const QList<DesktopEntry> Entries{
    {u"thunar"_qs, u"thunar"_qs, {}},
    {u"thunar-settings"_qs, u"thunar-settings"_qs, {}},
    {u"caja"_qs, u"/usr/bin/caja"_qs, {}},
    {u"caja-folder-handler"_qs, u"caja"_qs, {}},
    {u"pcmanfm"_qs, u"pcmanfm"_qs, u"Pcmanfm"_qs},
    {u"debian-xterm"_qs, u"xterm"_qs, u"XTerm"_qs},
};

} // namespace

// Qt Test runs each slot once for every row of the slot with the same name plus _data, so the two
// have to be renamed together. Apart from the last test, which looks at the programs installed on
// the machine, the cases use fixed tables, literal text or temporary folders.
class TestFileManagers : public QObject {
    Q_OBJECT

private slots:
    void namesComeFromTheExecutableAndItsDesktopFiles_data();
    void namesComeFromTheExecutableAndItsDesktopFiles();
    void eachDesktopRunsItsOwn_data();
    void eachDesktopRunsItsOwn();
    void propertiesWordsAreTheFileManagersOwn_data();
    void propertiesWordsAreTheFileManagersOwn();
    void theAnsweringOneIsThePlace_data();
    void theAnsweringOneIsThePlace();
    void execLinesNameTheirProgram_data();
    void execLinesNameTheirProgram();
    void desktopFilesAreRead_data();
    void desktopFilesAreRead();
    void serviceFilesTellWhoWouldAnswer();
    void installedOnesAreFoundByTheirDesktopFiles_data();
    void installedOnesAreFoundByTheirDesktopFiles();
};

// The names are compared as a whole list, so their order counts and a repeat would fail. For
// Thunar, the id "thunar" from the entries equals a name already there and is expected once.
void TestFileManagers::namesComeFromTheExecutableAndItsDesktopFiles_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("known");
    // "org.xfce.thunar" is in none of the entries, so it has to come with the known file manager
    // itself.
    QTest::newRow("Thunar, its executable")
        << u"/usr/bin/thunar"_qs << u"thunar"_qs
        << QStringList{u"Thunar"_qs, u"thunar"_qs, u"org.xfce.thunar"_qs} << true;
    // Started by its D-Bus service as /usr/bin/Thunar: argv0 is that link.
    QTest::newRow("Thunar, by the link its service starts")
        << u"/usr/bin/Thunar"_qs << u"thunar"_qs
        << QStringList{u"Thunar"_qs, u"thunar"_qs, u"org.xfce.thunar"_qs} << true;
    // The entry "caja" adds nothing new, while "caja-folder-handler" runs the same /usr/bin/caja
    // and so adds its id at the end.
    QTest::newRow("Caja, with its folder handler's desktop file")
        << u"/usr/bin/caja"_qs << u"caja"_qs << QStringList{u"Caja"_qs, u"caja"_qs, u"caja-folder-handler"_qs} << true;
    // The id equals the program and is not repeated; the window class differs by its capital and
    // is added.
    QTest::newRow("an unknown one: its program and desktop file")
        << u"/usr/bin/pcmanfm"_qs << u"pcmanfm"_qs << QStringList{u"pcmanfm"_qs, u"Pcmanfm"_qs} << false;
    // With nothing resolved and no entry matching, the last part of the path is the only name
    // left.
    QTest::newRow("an unknown one without a desktop file")
        << u"/opt/fm/bin/filer"_qs << u"filer"_qs << QStringList{u"filer"_qs} << false;
}

void TestFileManagers::namesComeFromTheExecutableAndItsDesktopFiles()
{
    QFETCH(QString, executable);
    QFETCH(QString, program);
    QFETCH(QStringList, names);
    QFETCH(bool, known);
    // Entries and resolver are passed in, so the result does not depend on what this machine has
    // installed.
    const FileManager manager = platform::fileManagerFor(executable, Entries, resolveIn);
    QCOMPARE(manager.program, program);
    QCOMPARE(manager.names, names);
    // A file manager counts as known when it brings its own words for the properties; an unknown
    // one leaves them empty.
    QCOMPARE(!manager.propertiesInstruction.isEmpty(), known);
}

void TestFileManagers::eachDesktopRunsItsOwn_data()
{
    QTest::addColumn<QString>("desktops");
    QTest::addColumn<QString>("program");
    QTest::newRow("Xfce") << u"XFCE"_qs << u"thunar"_qs;
    QTest::newRow("Cinnamon") << u"X-Cinnamon"_qs << u"nemo"_qs;
    QTest::newRow("MATE") << u"MATE"_qs << u"caja"_qs;
    QTest::newRow("KDE Plasma") << u"KDE"_qs << u"dolphin"_qs;
    QTest::newRow("GNOME") << u"GNOME"_qs << u"nautilus"_qs;
    // The list splits into "ubuntu" and "GNOME". The first part alone decides nothing, so the
    // search has to go on to the second.
    QTest::newRow("Ubuntu's GNOME") << u"ubuntu:GNOME"_qs << u"nautilus"_qs;
    QTest::newRow("an unknown desktop") << u"LXQt"_qs << QString();
    QTest::newRow("none named") << QString() << QString();
}

void TestFileManagers::eachDesktopRunsItsOwn()
{
    QFETCH(QString, desktops);
    QFETCH(QString, program);
    // Skipping empty parts turns an empty string into an empty list, not into a list holding one
    // empty name.
    const std::optional<FileManager> manager =
        platform::desktopFileManager(desktops.split(u':', Qt::SkipEmptyParts));
    // No file manager is compared as an empty string, which is what the rows for the unknown and
    // the unnamed desktop expect.
    QCOMPARE(manager ? manager->program : QString(), program);
}

// The sentences are compared character for character, so a change to the wording shown to users
// has to be made here too.
void TestFileManagers::propertiesWordsAreTheFileManagersOwn_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("instruction");
    QTest::newRow("GNOME Files") << u"nautilus"_qs
                                 << u"開いたプロパティで「Permissions」を開き、所有者の「アクセス」を「作成と削除」にしてください。"_qs;
    QTest::newRow("Dolphin") << u"dolphin"_qs
                             << u"開いたプロパティの「パーミッション」で、所有者を「内容の変更、表示が可能」にしてください。"_qs;
    QTest::newRow("Thunar") << u"thunar"_qs
                            << u"開いたプロパティの「アクセス権」で、所有者の「アクセス権(A)」を「読込と書込」にしてください。"
                               u"「再帰的に変更しますか?」と聞かれたら、「いいえ(N)」でかまいません。"_qs;
    QTest::newRow("Nemo") << u"nemo"_qs
                          << u"開いたプロパティの「パーミッション」で、所有者の「フォルダーのアクセス権」を"
                             u"「ファイルの作成と削除」にしてください。"_qs;
    QTest::newRow("Caja") << u"caja"_qs
                          << u"開いたプロパティの「アクセス権」で、所有者の「フォルダーのアクセス権」を「作成と削除」にしてください。"_qs;
    // The general sentence quotes no label, since the labels of an unknown program's dialog cannot
    // be told.
    QTest::newRow("an unknown one")
        << u"pcmanfm"_qs << u"開いたプロパティのアクセス権で、所有者がフォルダの中を読み書きできるようにしてください。"_qs;
}

// The file manager that answers decides the words, whatever the desktop.
void TestFileManagers::propertiesWordsAreTheFileManagersOwn()
{
    QFETCH(QString, program);
    QFETCH(QString, instruction);
    // Nautilus, Dolphin and Nemo are in neither the entries nor the resolver's table, so their
    // words have to be found from the program name alone.
    const FileManager manager = platform::fileManagerFor(u"/usr/bin/"_qs + program, Entries, resolveIn);
    // Each program is also tried under desktops that run another one, such as Dolphin under GNOME,
    // where a choice made by desktop would give the wrong words.
    for (const QString &desktop : {u"GNOME"_qs, u"KDE"_qs, u"XFCE"_qs}) {
        QCOMPARE(platform::accessPlaceInstruction(AccessPlace::FolderProperties, u"Brindol"_qs, {desktop}, manager),
                 instruction);
    }
}

// "answering" says whether a file manager has been identified, and "place" whether the name is
// then taken for the settings place.
void TestFileManagers::theAnsweringOneIsThePlace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("answering");
    QTest::addColumn<bool>("place");
    QTest::newRow("the unknown one that answered, by its program") << u"pcmanfm"_qs << true << true;
    QTest::newRow("the unknown one that answered, by its desktop file") << u"Pcmanfm"_qs << true << true;
    QTest::newRow("the same, when it did not answer") << u"pcmanfm"_qs << false << false;
    QTest::newRow("a known one, whoever answered") << u"Nemo"_qs << true << true;
    QTest::newRow("a known one, before anyone answered") << u"Caja"_qs << false << true;
    // XTerm is the window class of one of the entries, but being listed there does not make it a
    // file manager.
    QTest::newRow("another application") << u"XTerm"_qs << true << false;
}

void TestFileManagers::theAnsweringOneIsThePlace()
{
    QFETCH(QString, name);
    QFETCH(bool, answering);
    QFETCH(bool, place);
    // The one that answers is pcmanfm in every row, so "Nemo" has to be recognised without being
    // the one that answered.
    const std::optional<FileManager> manager =
        answering ? std::optional(platform::fileManagerFor(u"/usr/bin/pcmanfm"_qs, Entries, resolveIn)) : std::nullopt;
    // A name that is not the place comes back unchanged, not as an empty optional.
    QCOMPARE(platform::activationIdentifier(name, std::nullopt, manager),
             std::optional(place ? platform::SETTINGS_ID : name));
}

void TestFileManagers::execLinesNameTheirProgram_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QString>("program");
    QTest::newRow("a name and a field code") << u"thunar %U"_qs << u"thunar"_qs;
    // A path is kept whole and not cut down to its last part; only the arguments go.
    QTest::newRow("a path") << u"/usr/bin/caja --no-default-window"_qs << u"/usr/bin/caja"_qs;
    // The quotes are removed, and the space between them does not end the program.
    QTest::newRow("quoted, with a space") << u"\"/opt/My FM/fm\" %U"_qs << u"/opt/My FM/fm"_qs;
    QTest::newRow("quoted, no space") << u"\"/opt/fm\" %U"_qs << u"/opt/fm"_qs;
    // Both env and the assignments after it are passed over: the program is the first word that is
    // neither.
    QTest::newRow("through env") << u"env LANG=C GDK_BACKEND=x11 nemo %U"_qs << u"nemo"_qs;
    QTest::newRow("empty") << QString() << QString();
}

void TestFileManagers::execLinesNameTheirProgram()
{
    QFETCH(QString, exec);
    // QTEST fetches the expected value from the named column itself, so only the input needs a
    // QFETCH.
    QTEST(platform::execProgram(exec), "program");
}

void TestFileManagers::desktopFilesAreRead_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("entry");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("wmClass");
    QTest::newRow("Dolphin's") << QByteArray("[Desktop Entry]\nType=Application\nExec=dolphin %u\nStartupWMClass=dolphin\n")
                               << true << u"dolphin"_qs << u"dolphin"_qs;
    // Were groups ignored, the later Exec could replace the first and give "other" instead of
    // "thunar".
    QTest::newRow("an action's Exec is not the entry's")
        << QByteArray("[Desktop Entry]\nExec=thunar %U\n\n[Desktop Action open-computer]\nExec=other computer:///\n")
        << true << u"thunar"_qs << QString();
    QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nExec=caja\nHidden=true\n") << false << QString() << QString();
    QTest::newRow("no Exec") << QByteArray("[Desktop Entry]\nType=Link\nURL=file:///\n") << false << QString() << QString();
}

void TestFileManagers::desktopFilesAreRead()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, entry);
    const std::optional<DesktopEntry> read = platform::parseDesktopEntry(u"id"_qs, text);
    QCOMPARE(read.has_value(), entry);
    // Rows that expect no entry have nothing to dereference, and their last two columns go unused.
    if (read) {
        QCOMPARE(read->id, u"id"_qs);
        QTEST(read->program, "program");
        QTEST(read->startupWMClass, "wmClass");
    }
}

// Only the services that take org.freedesktop.FileManager1 count, each
// program once, over every folder.
void TestFileManagers::serviceFilesTellWhoWouldAnswer()
{
    QTemporaryDir user;
    QTemporaryDir system;
    QVERIFY(user.isValid() && system.isValid());
    // The file is closed when the lambda returns, so its text is on disk before the folders are
    // read.
    const auto write = [](const QString &path, const QByteArray &text) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(system.filePath(u"org.xfce.Thunar.FileManager1.service"_qs),
          "[D-BUS Service]\nName=org.freedesktop.FileManager1\nExec=/usr/bin/Thunar --gapplication-service\n");
    write(system.filePath(u"org.xfce.Thunar.service"_qs),
          "[D-BUS Service]\nName=org.xfce.Thunar\nExec=/usr/bin/Thunar --gapplication-service\n");
    // The same program now offers the name from both folders, and the list must still hold it
    // once.
    write(user.filePath(u"fm.service"_qs),
          "[D-BUS Service]\nName=org.freedesktop.FileManager1\nExec=/usr/bin/Thunar --gapplication-service\n");
    // The program is given as the Exec line spells it, without its argument and without following
    // the link to /usr/bin/thunar.
    QCOMPARE(platform::fileManagerServicePrograms({user.path(), system.path()}), QStringList{u"/usr/bin/Thunar"_qs});
    write(user.filePath(u"caja.service"_qs), "[D-BUS Service]\nName=org.freedesktop.FileManager1\nExec=/usr/bin/caja\n");
    // Caja comes first because the order matters here: the user's folder is listed before the
    // system's, and caja.service sorts before fm.service.
    QCOMPARE(platform::fileManagerServicePrograms({user.path(), system.path()}),
             (QStringList{u"/usr/bin/caja"_qs, u"/usr/bin/Thunar"_qs}));
    // A folder that does not exist gives an empty list and is no error.
    QCOMPARE(platform::fileManagerServicePrograms({user.filePath(u"missing"_qs)}), QStringList());
}

void TestFileManagers::installedOnesAreFoundByTheirDesktopFiles_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("desktopFile");
    // As /proc/PID/exe names them: the link Thunar's service starts is
    // resolved there.
    QTest::newRow("Thunar") << u"/usr/bin/thunar"_qs << u"thunar"_qs;
    QTest::newRow("Nemo") << u"/usr/bin/nemo"_qs << u"nemo"_qs;
    QTest::newRow("Caja") << u"/usr/bin/caja"_qs << u"caja"_qs;
    // The id differs from the program name here, so the executable's file name alone would not
    // give it.
    QTest::newRow("Dolphin") << u"/usr/bin/dolphin"_qs << u"org.kde.dolphin"_qs;
    QTest::newRow("GNOME Files") << u"/usr/bin/nautilus"_qs << u"org.gnome.Nautilus"_qs;
}

// The desktop files installed on this system (Debian's) run the file
// managers under names of their own, found from the executable alone.
void TestFileManagers::installedOnesAreFoundByTheirDesktopFiles()
{
    QFETCH(QString, executable);
    QFETCH(QString, desktopFile);
    // The skip covers this row only; the other file managers are still tried.
    if (!QFile::exists(executable))
        QSKIP("not installed");
    // Only the executable is passed, so the desktop files come from the system and not from the
    // entries above.
    const FileManager manager = platform::identifyFileManager(executable);
    // Containment is enough, as an installed system may have further desktop files for the same
    // program. A failure prints the names that were found.
    QVERIFY2(manager.names.contains(desktopFile), qPrintable(manager.names.join(u' ')));
    QVERIFY(!manager.propertiesInstruction.isEmpty());
    // The name found has to work in use as well: an activation carrying that desktop file's id
    // must lead to the settings place.
    QCOMPARE(platform::activationIdentifier(desktopFile, std::nullopt, manager), std::optional(platform::SETTINGS_ID));
}

// The guiless main creates a QCoreApplication, so these tests need no display. The moc include has
// to follow because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestFileManagers)
#include "tst_file_managers.moc"
