// Which settings program a desktop has, which activations are that
// program's, and which of its pages is opened: decided from the desktop's
// name, the programs installed, and what the program lists of itself.
#include "platform/linux/SettingsPrograms.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString Gnome = QStringLiteral("gnome-control-center");
const QString Kde = QStringLiteral("systemsettings");
const QString NoProgram = QStringLiteral("<none>");

// What Debian 12's gnome-control-center 43 prints for --list.
const QByteArray Gnome43List = "Available panels:\n\tapplications\n\tbackground\n\tbluetooth\n\tcamera\n\tcolor\n"
                               "\tdatetime\n\tdefault-apps\n\tdiagnostics\n\tdisplay\n\tinfo-overview\n\tkeyboard\n"
                               "\tlocation\n\tmicrophone\n\tmouse\n\tmultitasking\n\tnetwork\n\twifi\n\tnotifications\n"
                               "\tonline-accounts\n\tpower\n\tprinters\n\tregion\n\tremovable-media\n\tscreen\n"
                               "\tsearch\n\tsharing\n\tsound\n\tthunderbolt\n\tuniversal-access\n\tusage\n"
                               "\tuser-accounts\n\twacom\n\twwan\n";

QString programOf(const std::optional<platform::SettingsProgram> &settings)
{
    return settings ? settings->program : NoProgram;
}

const platform::SettingsProgram &known(const QString &program)
{
    for (const platform::SettingsProgram &settings : platform::knownSettingsPrograms()) {
        if (settings.program == program)
            return settings;
    }
    qFatal("unknown settings program");
}

} // namespace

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
    void installedProgramsListTheirPages_data();
    void installedProgramsListTheirPages();
};

void TestSettingsApplication::desktopDecidesTheProgram_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("program");
    QTest::newRow("GNOME") << u"GNOME"_qs << QStringList{Gnome, Kde} << Gnome;
    QTest::newRow("GNOME, its program missing") << u"GNOME"_qs << QStringList{Kde} << Gnome;
    QTest::newRow("Ubuntu's GNOME") << u"ubuntu:GNOME"_qs << QStringList{Kde} << Gnome;
    QTest::newRow("GNOME Flashback") << u"GNOME-Flashback:GNOME"_qs << QStringList{} << Gnome;
    QTest::newRow("KDE Plasma") << u"KDE"_qs << QStringList{Gnome, Kde} << Kde;
    QTest::newRow("KDE Plasma, its program missing") << u"KDE"_qs << QStringList{Gnome} << Kde;
    QTest::newRow("unknown desktop, both installed") << u"XFCE"_qs << QStringList{Gnome, Kde} << Gnome;
    QTest::newRow("unknown desktop, KDE's installed") << u"XFCE"_qs << QStringList{Kde} << Kde;
    QTest::newRow("unknown desktop, none installed") << u"XFCE"_qs << QStringList{} << NoProgram;
    QTest::newRow("no desktop named") << u""_qs << QStringList{Kde} << Kde;
}

void TestSettingsApplication::desktopDecidesTheProgram()
{
    QFETCH(QString, desktop);
    QFETCH(QStringList, installed);
    const auto settings = platform::settingsProgramFor(desktop.split(u':', Qt::SkipEmptyParts),
                                                       [&installed](const QString &program) { return installed.contains(program); });
    QTEST(programOf(settings), "program");
}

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
    QTest::newRow("GNOME: case differs") << Gnome << u"Gnome-control-center"_qs << false;
    QTest::newRow("KDE: its settings") << Kde << u"systemsettings"_qs << true;
    QTest::newRow("KDE: its settings by app id") << Kde << u"org.kde.systemsettings"_qs << true;
    QTest::newRow("KDE: GNOME's settings") << Kde << u"gnome-control-center"_qs << false;
    QTest::newRow("no settings program") << NoProgram << u"gnome-control-center"_qs << false;
}

void TestSettingsApplication::onlyTheDesktopsProgramIsTheSettings()
{
    QFETCH(QString, desktopProgram);
    QFETCH(QString, name);
    QFETCH(bool, settings);
    const std::optional<platform::SettingsProgram> program =
        desktopProgram == NoProgram ? std::nullopt : std::optional(known(desktopProgram));
    // Whatever is not the settings keeps its own name.
    QCOMPARE(platform::applicationIdentifier(name, program),
             std::optional(settings ? platform::SYSTEM_SETTINGS_IDENTIFIER : name));
}

// A window can name its class as it likes (xterm -class ...): calling
// itself by the settings identifier makes no application the settings.
void TestSettingsApplication::noApplicationPassesForTheSettingsByItsIdentifier()
{
    QCOMPARE(platform::applicationIdentifier(platform::SYSTEM_SETTINGS_IDENTIFIER, known(Gnome)), std::nullopt);
    QCOMPARE(platform::applicationIdentifier(platform::SYSTEM_SETTINGS_IDENTIFIER, std::nullopt), std::nullopt);
}

void TestSettingsApplication::nearestPageThatExists_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("page");
    QTest::newRow("GNOME 43: applications, no privacy panel") << Gnome << Gnome43List << u"applications"_qs;
    QTest::newRow("GNOME with privacy but no applications")
        << Gnome << QByteArray("Available panels:\n\tprivacy\n\tsound\n") << u"privacy"_qs;
    QTest::newRow("GNOME with neither: main window") << Gnome << QByteArray("Available panels:\n\tsound\n") << u""_qs;
    QTest::newRow("nothing listed: main window") << Gnome << QByteArray() << u""_qs;
    QTest::newRow("a page named only in the heading") << Gnome << QByteArray("applications\n\tsound\n") << u""_qs;
    QTest::newRow("KDE with Flatpak permissions")
        << Kde
        << QByteArray("The following modules are available:\n"
                      "kcm_flatpak  - Flatpak permissions\ncookies      - Configure the way cookies work\n")
        << u"kcm_flatpak"_qs;
    QTest::newRow("KDE without: main window")
        << Kde
        << QByteArray("The following modules are available:\n"
                      "cookies      - Configure the way cookies work\nproxy        - Configure the proxy servers used\n")
        << u""_qs;
}

void TestSettingsApplication::nearestPageThatExists()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, list);
    QTEST(platform::nearestPage(known(program), list), "page");
}

void TestSettingsApplication::installedProgramsListTheirPages_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("GNOME") << Gnome;
    QTest::newRow("KDE Plasma") << Kde;
}

// The installed programs asked as the opener asks them: the page chosen is
// one they list, and where they list one of the nearest pages, one is
// chosen.
void TestSettingsApplication::installedProgramsListTheirPages()
{
    QFETCH(QString, program);
    if (QStandardPaths::findExecutable(program).isEmpty())
        QSKIP("not installed");
    QProcess list;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    list.setProcessEnvironment(environment);
    list.start(program, {u"--list"_qs});
    QVERIFY(list.waitForFinished(30000));
    const QByteArray output = list.readAllStandardOutput();
    const QStringList lines = QString::fromUtf8(output).split(u'\n');
    QVERIFY2(lines.size() > 2, output.constData());
    const platform::SettingsProgram &settings = known(program);
    const QString page = platform::nearestPage(settings, output);
    bool anyNearest = false;
    for (const QString &nearest : settings.nearestPages)
        anyNearest = anyNearest || lines.contains(u'\t' + nearest) || output.contains('\n' + nearest.toUtf8() + ' ');
    QCOMPARE(!page.isEmpty(), anyNearest);
    if (!page.isEmpty())
        QVERIFY(output.contains(page.toUtf8()));
    // Debian 12's GNOME 43 has the applications panel and no privacy one.
    if (program == Gnome && output.contains("\tapplications\n") && !output.contains("\tprivacy\n"))
        QCOMPARE(page, u"applications"_qs);
}

QTEST_GUILESS_MAIN(TestSettingsApplication)
#include "tst_settings_application.moc"
