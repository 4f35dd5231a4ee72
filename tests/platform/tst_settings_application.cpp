// Which settings program a desktop has, which activations are that
// program's, which of its pages is opened, and what the instruction beside
// the button says of it: decided from the desktop's name, the programs
// installed, and the desktop files they install with their pages.
#include "platform/linux/SettingsPrograms.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

// Both program names must equal the `program` of an entry in knownSettingsPrograms(): known()
// looks them up by exact string and ends the whole run when one is not there.
const QString Gnome = QStringLiteral("gnome-control-center");
const QString Kde = QStringLiteral("systemsettings");
// Stands for "no program" in the data tables, whose QString columns cannot hold an empty optional.
// It must differ from any real program name, and it has to be turned back into std::nullopt before
// it reaches known().
const QString NoProgram = QStringLiteral("<none>");

// Folds the optional into a string, so that a missing program can be compared with the expected
// column, and printed on a mismatch, like any other.
QString programOf(const std::optional<platform::SettingsProgram> &settings)
{
    return settings ? settings->program : NoProgram;
}

// The result refers into the list that knownSettingsPrograms() hands out, so that list has to
// outlive the call.
const platform::SettingsProgram &known(const QString &program)
{
    for (const platform::SettingsProgram &settings : platform::knownSettingsPrograms()) {
        if (settings.program == program)
            return settings;
    }
    // qFatal() does not return, which is why no return follows the loop. Getting here means a
    // mistake in a test row, not a result to report.
    qFatal("unknown settings program");
}

} // namespace

// Qt Test runs each slot once for each row that its _data slot adds. The decisions take "is it
// installed" as a function, which the tests answer from the row's own list, so the rows do not
// depend on the machine; installedPageIsOneTheProgramLists is the one that starts a real program.
class TestSettingsApplication : public QObject {
    Q_OBJECT

private slots:
    void desktopDecidesTheProgram_data();
    void desktopDecidesTheProgram();
    void onlyTheDesktopsProgramIsTheSettings_data();
    void onlyTheDesktopsProgramIsTheSettings();
    void noApplicationPassesForTheSettingsByItsIdentifier();
    void nearestPageThatExists_data();
    void nearestPageThatExists();
    void installedPageIsOneTheProgramLists_data();
    void installedPageIsOneTheProgramLists();
    void instructionFitsThePage_data();
    void instructionFitsThePage();
};

// A desktop known by name decides alone, even when its program is missing or the other one is
// installed. What is installed counts for an unknown or unnamed desktop, and there GNOME's program
// goes before KDE's.
void TestSettingsApplication::desktopDecidesTheProgram_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("program");
    QTest::newRow("GNOME") << u"GNOME"_qs << QStringList{Gnome, Kde} << Gnome;
    QTest::newRow("GNOME, its program missing") << u"GNOME"_qs << QStringList{Kde} << Gnome;
    // Splits into "ubuntu" and "GNOME". The first name decides nothing, so the answer has to come
    // from the second, against the one program that is installed.
    QTest::newRow("Ubuntu's GNOME") << u"ubuntu:GNOME"_qs << QStringList{Kde} << Gnome;
    QTest::newRow("GNOME Flashback") << u"GNOME-Flashback:GNOME"_qs << QStringList{} << Gnome;
    QTest::newRow("KDE Plasma") << u"KDE"_qs << QStringList{Gnome, Kde} << Kde;
    QTest::newRow("KDE Plasma, its program missing") << u"KDE"_qs << QStringList{Gnome} << Kde;
    QTest::newRow("unknown desktop, both installed") << u"XFCE"_qs << QStringList{Gnome, Kde} << Gnome;
    QTest::newRow("unknown desktop, KDE's installed") << u"XFCE"_qs << QStringList{Kde} << Kde;
    QTest::newRow("unknown desktop, none installed") << u"XFCE"_qs << QStringList{} << NoProgram;
    // An empty string splits into no names at all, so this row must end like an unknown desktop.
    QTest::newRow("no desktop named") << u""_qs << QStringList{Kde} << Kde;
}

void TestSettingsApplication::desktopDecidesTheProgram()
{
    QFETCH(QString, desktop);
    QFETCH(QStringList, installed);
    // The text has the form of XDG_CURRENT_DESKTOP, names separated by colons. Without
    // SkipEmptyParts, an empty text would become a list holding one empty name instead of an empty
    // list.
    const auto settings = platform::settingsProgramFor(desktop.split(u':', Qt::SkipEmptyParts),
                                                       [&installed](const QString &program) { return installed.contains(program); });
    QTEST(programOf(settings), "program");
}

// A row marked true expects its name to be replaced by SETTINGS_ID; one marked false expects the
// name back unchanged.
void TestSettingsApplication::onlyTheDesktopsProgramIsTheSettings_data()
{
    QTest::addColumn<QString>("desktopProgram");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("settings");
    // X11 WM_CLASS class and accessible name, then the Wayland app id.
    QTest::newRow("GNOME: its settings") << Gnome << u"gnome-control-center"_qs << true;
    QTest::newRow("GNOME: its settings by app id") << Gnome << u"org.gnome.Settings"_qs << true;
    QTest::newRow("GNOME: KDE's settings") << Gnome << u"systemsettings"_qs << false;
    QTest::newRow("GNOME: another application") << Gnome << u"XTerm"_qs << false;
    // Names are matched with their case. This one differs from the accepted "gnome-control-center"
    // in its first letter alone.
    QTest::newRow("GNOME: case differs") << Gnome << u"Gnome-control-center"_qs << false;
    QTest::newRow("KDE: its settings") << Kde << u"systemsettings"_qs << true;
    QTest::newRow("KDE: its settings by app id") << Kde << u"org.kde.systemsettings"_qs << true;
    QTest::newRow("KDE: its settings as Plasma 5.27's KWin knows them") << Kde << u"kdesystemsettings"_qs << true;
    QTest::newRow("KDE: GNOME's settings") << Kde << u"gnome-control-center"_qs << false;
    QTest::newRow("no settings program") << NoProgram << u"gnome-control-center"_qs << false;
    // The file managers show a folder's properties, where its access is
    // changed: leaving them counts as leaving the settings, on any desktop.
    QTest::newRow("GNOME: GNOME Files") << Gnome << u"org.gnome.Nautilus"_qs << true;
    QTest::newRow("GNOME: GNOME Files by program name") << Gnome << u"nautilus"_qs << true;
    QTest::newRow("KDE: Dolphin") << Kde << u"dolphin"_qs << true;
    QTest::newRow("KDE: Dolphin by app id") << Kde << u"org.kde.dolphin"_qs << true;
    QTest::newRow("KDE: GNOME Files") << Kde << u"org.gnome.Nautilus"_qs << true;
    QTest::newRow("no settings program: Dolphin") << NoProgram << u"dolphin"_qs << true;
    QTest::newRow("another file manager's look-alike") << Gnome << u"Nautilus"_qs << false;
    QTest::newRow("no settings program: Thunar (WM_CLASS, AT-SPI)") << NoProgram << u"Thunar"_qs << true;
    QTest::newRow("no settings program: Thunar (desktop file)") << NoProgram << u"thunar"_qs << true;
    QTest::newRow("no settings program: Nemo (WM_CLASS)") << NoProgram << u"Nemo"_qs << true;
    QTest::newRow("no settings program: Nemo (AT-SPI, desktop file)") << NoProgram << u"nemo"_qs << true;
    QTest::newRow("no settings program: Caja (WM_CLASS)") << NoProgram << u"Caja"_qs << true;
    QTest::newRow("no settings program: Caja (desktop file)") << NoProgram << u"caja"_qs << true;
    // "Caja" and "caja" are both accepted as exact spellings. A comparison that ignored case would
    // pass those two rows and fail on this one.
    QTest::newRow("Caja's look-alike") << NoProgram << u"CAJA"_qs << false;
}

void TestSettingsApplication::onlyTheDesktopsProgramIsTheSettings()
{
    QFETCH(QString, desktopProgram);
    QFETCH(QString, name);
    QFETCH(bool, settings);
    // NoProgram has to be caught before the lookup, because known() would abort on it.
    const std::optional<platform::SettingsProgram> program =
        desktopProgram == NoProgram ? std::nullopt : std::optional(known(desktopProgram));
    // Whatever is not the settings keeps its own name.
    QCOMPARE(platform::activationIdentifier(name, program),
             std::optional(settings ? platform::SETTINGS_ID : name));
}

// A window can name its class as it likes (xterm -class ...): calling
// itself by the settings identifier makes no application the settings.
void TestSettingsApplication::noApplicationPassesForTheSettingsByItsIdentifier()
{
    // The answer is no identifier at all, with or without a settings program. Handed back
    // unchanged, the name would equal what the real settings are mapped to, and callers could not
    // tell the two apart.
    QCOMPARE(platform::activationIdentifier(platform::SETTINGS_ID, known(Gnome)), std::nullopt);
    QCOMPARE(platform::activationIdentifier(platform::SETTINGS_ID, std::nullopt), std::nullopt);
}

// The expected page is the bare page name, and an empty one means the main window. For GNOME,
// "applications" is found through gnome-applications-panel.desktop; for KDE, "kcm_flatpak" through
// kcm_flatpak.desktop.
void TestSettingsApplication::nearestPageThatExists_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("desktopFiles");
    QTest::addColumn<QString>("page");
    const QStringList gnome43{u"org.gnome.Settings.desktop"_qs, u"gnome-applications-panel.desktop"_qs,
                              u"gnome-sound-panel.desktop"_qs, u"gnome-location-panel.desktop"_qs};
    QTest::newRow("GNOME 43: applications, no privacy panel") << Gnome << gnome43 << u"applications"_qs;
    // The privacy file comes first in this list on purpose: the order of preference must come from
    // the program's entry, not from the order of the files.
    QTest::newRow("GNOME 44: both, applications first")
        << Gnome << QStringList{u"gnome-privacy-panel.desktop"_qs, u"gnome-applications-panel.desktop"_qs}
        << u"applications"_qs;
    QTest::newRow("GNOME with privacy but no applications")
        << Gnome << QStringList{u"gnome-privacy-panel.desktop"_qs, u"gnome-sound-panel.desktop"_qs} << u"privacy"_qs;
    QTest::newRow("GNOME with neither: main window") << Gnome << QStringList{u"gnome-sound-panel.desktop"_qs} << u""_qs;
    QTest::newRow("nothing installed: main window") << Gnome << QStringList() << u""_qs;
    // One name lacks the prefix and "-panel", the other the ".desktop" as well, so a loose match
    // on the page name would fail here.
    QTest::newRow("GNOME: a file named like the page alone is not its panel")
        << Gnome << QStringList{u"applications.desktop"_qs, u"privacy"_qs} << u""_qs;
    QTest::newRow("KDE with Flatpak permissions")
        << Kde << QStringList{u"kcm_trash.desktop"_qs, u"kcm_flatpak.desktop"_qs} << u"kcm_flatpak"_qs;
    QTest::newRow("KDE without: main window")
        << Kde << QStringList{u"kcm_trash.desktop"_qs, u"systemsettings.desktop"_qs} << u""_qs;
    QTest::newRow("KDE: GNOME's panels mean nothing to it") << Kde << gnome43 << u""_qs;
}

void TestSettingsApplication::nearestPageThatExists()
{
    QFETCH(QString, program);
    QFETCH(QStringList, desktopFiles);
    QTEST(platform::nearestPage(known(program),
                                [&desktopFiles](const QString &file) { return desktopFiles.contains(file); }),
          "page");
}

void TestSettingsApplication::installedPageIsOneTheProgramLists_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("GNOME") << Gnome;
    QTest::newRow("KDE Plasma") << Kde;
}

// The page chosen from the installed desktop files, held against what the
// installed program itself lists (GNOME: "Available panels:" and one
// tab-indented name a line; KDE: a heading and "name - description" lines):
// it is one that the program has, and no nearer one that it has is passed
// over.
void TestSettingsApplication::installedPageIsOneTheProgramLists()
{
    QFETCH(QString, program);
    if (QStandardPaths::findExecutable(program).isEmpty())
        QSKIP("not installed");
    QProcess list;
    // setProcessEnvironment() replaces the whole environment, so it starts from a copy of this
    // process's own. The offscreen platform lets a Qt program list its pages without a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    list.setProcessEnvironment(environment);
    list.start(program, {u"--list"_qs});
    // Also false when the program could not be started, not just when it runs out of time.
    QVERIFY(list.waitForFinished(30000));
    const QList<QByteArray> lines = list.readAllStandardOutput().split('\n');
    // A heading and one page, each ending in a newline, split into three pieces, the last one
    // empty. Fewer mean that no page was listed, and the comparison below would prove nothing.
    QVERIFY(lines.size() > 2);
    QStringList listed;
    for (const QByteArray &line : lines.mid(1)) {
        // Takes off the leading tab, so that the name runs to the first space. "kcm_flatpak - ..."
        // has it at 11 and gives "kcm_flatpak"; a GNOME line of one word has none and is taken
        // whole.
        const QByteArray simple = line.simplified();
        const qsizetype end = simple.indexOf(' ');
        if (!simple.isEmpty())
            listed.append(QString::fromUtf8(end < 0 ? simple : simple.left(end)));
    }
    const platform::SettingsProgram &settings = known(program);
    const QString page = platform::nearestInstalledPage(settings);
    // Stays empty when the program lists none of its nearest pages, which is also how the main
    // window is written.
    QString expected;
    // The entry's pages stand in order of preference, so the first one listed is the one to
    // expect.
    for (const QString &nearest : settings.nearestPages) {
        if (listed.contains(nearest)) {
            expected = nearest;
            break;
        }
    }
    QCOMPARE(page, expected);
    // Debian 12's GNOME 43 has the applications panel and no privacy one.
    if (program == Gnome && listed.contains(u"applications"_qs) && !listed.contains(u"privacy"_qs))
        QCOMPARE(page, u"applications"_qs);
}

void TestSettingsApplication::instructionFitsThePage_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("instruction");
    const QString mainWindow =
        u"開いた設定には、フォルダを許可する所がありません。フォルダのアクセス権を確かめてください。"_qs;
    QTest::newRow("GNOME, applications")
        << Gnome << u"applications"_qs
        << u"開いた一覧で「Brindol」を選ぶと、「組み込みの権限」の「ファイルシステム」で、使えるフォルダを確かめられます。"
           u"一覧に無い時は、フォルダのアクセス権を確かめてください。"_qs;
    QTest::newRow("GNOME, privacy")
        << Gnome << u"privacy"_qs
        << u"開いた「プライバシー」には、フォルダを許可する所がありません。フォルダのアクセス権を確かめてください。"_qs;
    QTest::newRow("GNOME, main window") << Gnome << u""_qs << mainWindow;
    QTest::newRow("KDE, Flatpak permissions")
        << Kde << u"kcm_flatpak"_qs
        << u"開いた一覧で「Brindol」を選び、「Filesystem Access」でフォルダにチェックを入れてください。"
           u"一覧に無い時は、フォルダのアクセス権を確かめてください。"_qs;
    QTest::newRow("KDE, main window") << Kde << u""_qs << mainWindow;
    // A page without a text of its own falls back to the main window's words, rather than to an
    // empty instruction or those for Flatpak.
    QTest::newRow("KDE, a page it has no words for") << Kde << u"kcm_trash"_qs << mainWindow;
    QTest::newRow("no settings program")
        << NoProgram << u""_qs
        << u"この PC には、開ける設定がありません。フォルダのアクセス権を確かめてください。"_qs;
}

void TestSettingsApplication::instructionFitsThePage()
{
    QFETCH(QString, program);
    QFETCH(QString, page);
    const std::optional<platform::SettingsProgram> settings =
        program == NoProgram ? std::nullopt : std::optional(known(program));
    // The application's name is passed in, and the rows that tell the user to pick it from a list
    // expect it between the brackets.
    const QString text = platform::settingsPageInstruction(settings, page, u"Brindol"_qs);
    QTEST(text, "instruction");
    // The macOS page's ［＋］ is on none of these pages.
    QVERIFY(!text.contains(u"［＋］"));
}

// Needs no display: a QCoreApplication is enough for the strings and the child process used here.
QTEST_GUILESS_MAIN(TestSettingsApplication)
#include "tst_settings_application.moc"
