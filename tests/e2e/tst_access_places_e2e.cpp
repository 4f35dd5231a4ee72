#include "OrdinaryUser.h"
#include "XSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace e2e;

namespace {

// A user of this test's own: it ends every process of its user when done,
// and the Wayland sessions' fixtures run theirs as another.
const QString UserName = QStringLiteral("kelo-e2e-x11");
const QString FilesClass = QStringLiteral("org.gnome.Nautilus");
const QString ReadyClass = QStringLiteral("KeloReady");

// GNOME Files as the one file manager of the user's session.
const QByteArray NautilusService = "[D-BUS Service]\n"
                                   "Name=org.freedesktop.FileManager1\n"
                                   "Exec=/usr/bin/nautilus --gapplication-service\n";

// GNOME's settings, D-Bus activated as GNOME starts them.
const QByteArray SettingsService = "[D-BUS Service]\n"
                                   "Name=org.gnome.Settings\n"
                                   "Exec=/usr/bin/gnome-control-center --gapplication-service\n";
// The accessibility bus, through which the properties window is read.
const QByteArray AccessibilityService = "[D-BUS Service]\n"
                                        "Name=org.a11y.Bus\n"
                                        "Exec=/usr/libexec/at-spi-bus-launcher\n";
const QString SettingsClass = QStringLiteral("gnome-control-center");
const QString SandboxedApp = QStringLiteral("org.kelo.Brindol");

// The process that owns `window`, and whether it is the user's.
bool ownedBy(quint64 window, uint uid)
{
    const qint64 pid = windowPid(window);
    struct stat info{};
    return pid > 0 && ::stat(QByteArray("/proc/" + QByteArray::number(pid)).constData(), &info) == 0 && info.st_uid == uid;
}

QString windowName(quint64 window)
{
    return QString::fromUtf8(run(u"xdotool"_qs, {u"getwindowname"_qs, QString::number(window)}).trimmed());
}

} // namespace

class TestAccessPlacesE2E : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void ownClosedFolderShowsItsPropertiesInFront();
    void driveNotConnectedShowsWhereItWouldBe();
    void outsideTheSandboxOpensTheApplicationsPermissions();
    void noFileManagerOnTheBusOpensTheParentFolder();

private:
    // Starts KeloReady as the user with `arguments` (label=path); its
    // window, or 0.
    quint64 startReady(const QStringList &arguments);
    // Presses the focused button of the readiness window with the keyboard,
    // as a user does: the window activated, then Space.
    bool pressButton(quint64 window);
    // Whether KeloReady ended by itself within `timeoutMs`, with status 0
    // and nothing on stdout or stderr.
    bool readyEndedQuietly(int timeoutMs);
    // Clicks the middle of the object of `role` named `name` in GNOME
    // Files' `window`, found through the accessibility bus as the user.
    bool clickInFiles(quint64 window, const QString &role, const QString &name);

    std::unique_ptr<OrdinaryUser> m_user;
    std::unique_ptr<QProcess> m_ready;
    QTemporaryDir m_rootDir;
};

void TestAccessPlacesE2E::initTestCase()
{
    if (display().isEmpty())
        QSKIP("no test session");
    if (::geteuid() != 0)
        QSKIP("an ordinary user's case needs root to make the user");
    for (const char *tool : {"nautilus", "setpriv", "useradd", "dbus-daemon", "bwrap", "gnome-control-center"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
    }
    m_user = std::make_unique<OrdinaryUser>(UserName, QList<std::pair<QString, QByteArray>>{
                                                          {u"org.freedesktop.FileManager1.service"_qs, NautilusService},
                                                          {u"org.gnome.Settings.service"_qs, SettingsService},
                                                          {u"org.a11y.Bus.service"_qs, AccessibilityService}});
    QVERIFY2(m_user->failure().isEmpty(), qPrintable(m_user->failure()));
    if (!m_user->run(u"test"_qs, {u"-x"_qs, QStringLiteral(KELO_READY)}))
        QSKIP("an ordinary user cannot reach the built programs: the build lies in a folder only its owner may enter "
              "(scripts/test builds elsewhere then)");
    QVERIFY(m_rootDir.isValid());
}

void TestAccessPlacesE2E::cleanup()
{
    if (m_ready) {
        m_ready->kill();
        m_ready->waitForFinished();
        m_ready.reset();
    }
    for (const QString &place : {FilesClass, SettingsClass}) {
        for (const quint64 window : windowsOfClass(place))
            closeThroughWindowManager(window);
        waitUntil([place] { return windowsOfClass(place).isEmpty(); }, 10000);
    }
}

quint64 TestAccessPlacesE2E::startReady(const QStringList &arguments)
{
    m_ready = std::make_unique<QProcess>();
    m_ready->start(m_user->program(), m_user->arguments(QStringLiteral(KELO_READY), arguments));
    return waitForWindow(ReadyClass, 20000);
}

bool TestAccessPlacesE2E::pressButton(quint64 window)
{
    if (!xdotool({u"windowactivate"_qs, u"--sync"_qs, QString::number(window)}))
        return false;
    if (!waitUntil([window] { return activeWindow() == window; }, 5000))
        return false;
    return xdotool({u"key"_qs, u"space"_qs});
}

bool TestAccessPlacesE2E::readyEndedQuietly(int timeoutMs)
{
    if (!m_ready->waitForFinished(timeoutMs))
        return false;
    const bool quiet = m_ready->exitStatus() == QProcess::NormalExit && m_ready->exitCode() == 0
        && m_ready->readAllStandardOutput().isEmpty() && m_ready->readAllStandardError().isEmpty();
    m_ready.reset();
    return quiet;
}

bool TestAccessPlacesE2E::clickInFiles(quint64 window, const QString &role, const QString &name)
{
    QProcess client;
    client.start(m_user->program(), m_user->arguments(u"/usr/bin/python3"_qs, {QStringLiteral(KELO_A11Y_CLIENT),
                                                                                u"extents"_qs, FilesClass, role, name}));
    if (!client.waitForFinished(30000) || client.exitCode() != 0)
        return false;
    const QList<QByteArray> box = client.readAllStandardOutput().simplified().split(' ');
    if (box.size() != 4)
        return false;
    const QPoint inWindow(box[0].toInt() + box[2].toInt() / 2, box[1].toInt() + box[3].toInt() / 2);
    const QPoint onScreen = clientGeometry(window).topLeft() + inWindow;
    return input({u"mousemove"_qs, QString::number(onScreen.x()), QString::number(onScreen.y()), u"click"_qs, u"1"_qs});
}

// (a) The user's own folder of mode 000 and root's folder of mode 700.
// Root's row has no button: nothing this user can change, nothing started.
// The own folder's button brings its properties up, in front, from GNOME
// Files running as that user; the access given there ends the window.
void TestAccessPlacesE2E::ownClosedFolderShowsItsPropertiesInFront()
{
    const QString places = m_user->home() + u"/kelo-places"_qs;
    const QString photos = places + u"/写真"_qs;
    QVERIFY(m_user->run(u"mkdir"_qs, {u"-p"_qs, photos}));
    QVERIFY(m_user->run(u"chmod"_qs, {u"000"_qs, photos}));
    const QString rootsFolder = m_rootDir.filePath(u"私物"_qs);
    QVERIFY(QDir().mkpath(rootsFolder));
    QFile::setPermissions(m_rootDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                | QFile::ExeOther);
    QFile::setPermissions(rootsFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const quint64 ready = startReady({u"私物="_qs + rootsFolder, u"写真="_qs + photos});
    QVERIFY(ready);
    // The one button is the own folder's: Space presses it.
    QVERIFY(pressButton(ready));
    QVERIFY(waitUntil([] { return !windowsOfClass(FilesClass).isEmpty(); }));
    const quint64 properties = windowsOfClass(FilesClass).first();
    QVERIFY(ownedBy(properties, m_user->uid()));
    QCOMPARE(windowName(properties), QStringLiteral("プロパティ"));
    // In front: the window manager made it the active window.
    QVERIFY(waitUntil([properties] { return activeWindow() == properties; }, 5000));
    QCOMPARE(windowsOfClass(FilesClass).size(), 1);

    // Closed now, the readiness window only goes away; leaving the
    // properties for another application brings it back.
    QVERIFY(closeThroughWindowManager(ready));
    QVERIFY(waitUntil([] { return !windowVisible(ReadyClass); }, 5000));
    QVERIFY(xdotool({u"windowactivate"_qs, u"--sync"_qs, QString::number(properties)}));
    QVERIFY(!windowVisible(ReadyClass));
    Program other(u"xterm"_qs, {u"-class"_qs, u"KeloOther"_qs, u"-e"_qs, u"sleep"_qs, u"120"_qs});
    const quint64 otherWindow = waitForWindow(u"KeloOther"_qs);
    QVERIFY(otherWindow);
    QVERIFY(xdotool({u"windowactivate"_qs, u"--sync"_qs, QString::number(otherWindow)}));
    QVERIFY(waitUntil([] { return windowVisible(ReadyClass); }, 5000));

    // The administrator opens root's folder to everyone; the window waits
    // for the user's own.
    QFile::setPermissions(rootsFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                           | QFile::ExeOther);
    // The user goes back to the properties, opens "Permissions", and there
    // gives the owner "作成と削除" (create and delete: list, open and
    // replace), the third of the owner's choices.
    QVERIFY(xdotool({u"windowactivate"_qs, u"--sync"_qs, QString::number(properties)}));
    QVERIFY(waitUntil([properties] { return activeWindow() == properties; }, 5000));
    QVERIFY(clickInFiles(properties, u"list item"_qs, u"Permissions"_qs));
    QVERIFY(clickInFiles(properties, u"combo box"_qs, u"アクセス"_qs));
    QVERIFY(waitUntil([] { return windowsOfClass(FilesClass).size() > 1; }, 5000)); // its choices
    QVERIFY(input({u"key"_qs, u"Home"_qs, u"Down"_qs, u"Down"_qs, u"Return"_qs}));
    QVERIFY(readyEndedQuietly(10000));
    struct stat info{};
    QCOMPARE(::stat(QFile::encodeName(photos).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0700u);
}

// (b) A folder on a drive that isn't connected: the button shows the
// user's removable-media folder, where the drive comes when it is
// connected; once it is (a tmpfs mounted there, the folder made), the
// window ends by itself.
void TestAccessPlacesE2E::driveNotConnectedShowsWhereItWouldBe()
{
    const QString media = u"/media/"_qs + UserName;
    QVERIFY(QDir().mkpath(media));
    const QString drive = media + u"/KELO-SD"_qs;
    QDir(drive).removeRecursively();
    const quint64 ready = startReady({u"SD="_qs + drive + u"/写真"_qs});
    QVERIFY(ready);
    QVERIFY(pressButton(ready));
    QVERIFY(waitUntil([] { return !windowsOfClass(FilesClass).isEmpty(); }));
    const quint64 folder = windowsOfClass(FilesClass).first();
    QVERIFY(ownedBy(folder, m_user->uid()));
    // Titled "読み込み中…" (loading) at first, then by the folder shown.
    QVERIFY(waitUntil([folder] { return windowName(folder) == UserName; }, 10000));
    QVERIFY(waitUntil([folder] { return activeWindow() == folder; }, 5000));

    QVERIFY(QDir().mkpath(drive));
    QCOMPARE(::mount("KELO-SD", QFile::encodeName(drive).constData(), "tmpfs", 0,
                     QByteArray("size=1m,uid=" + QByteArray::number(m_user->uid())).constData()),
             0);
    QVERIFY(m_user->run(u"mkdir"_qs, {drive + u"/写真"_qs}));
    const bool ended = readyEndedQuietly(10000);
    ::umount(QFile::encodeName(drive).constData());
    QVERIFY(ended);
}

// (d) In a sandbox laid out as Flatpak lays it (its description in
// /.flatpak-info, the user's runtime folder and bus, the downloads folder
// and nothing else of home), a folder outside it: the button opens GNOME
// Settings' page of the application's permissions, reached over the
// session bus alone (GNOME Settings is started by the bus, outside).
void TestAccessPlacesE2E::outsideTheSandboxOpensTheApplicationsPermissions()
{
    const QString photos = m_user->home() + u"/Pictures/写真"_qs;
    QVERIFY(m_user->run(u"mkdir"_qs, {u"-p"_qs, photos, m_user->home() + u"/Downloads"_qs}));
    QTemporaryFile info;
    QVERIFY(info.open());
    info.write(QStringLiteral("[Application]\nname=%1\n\n[Context]\nfilesystems=xdg-download;\n")
                   .arg(SandboxedApp)
                   .toUtf8());
    info.flush();
    info.setPermissions(QFile::ReadOwner | QFile::ReadOther);
    const QString ready = QStringLiteral(KELO_READY);
    const QString build = ready.left(ready.lastIndexOf(u"/KeloReady/"_qs));
    const QStringList sandbox{
        u"--ro-bind"_qs, u"/usr"_qs, u"/usr"_qs, u"--ro-bind"_qs, u"/etc"_qs, u"/etc"_qs,
        u"--ro-bind"_qs, u"/var"_qs, u"/var"_qs, u"--symlink"_qs, u"usr/lib"_qs, u"/lib"_qs,
        u"--symlink"_qs, u"usr/lib64"_qs, u"/lib64"_qs, u"--symlink"_qs, u"usr/bin"_qs, u"/bin"_qs,
        u"--proc"_qs, u"/proc"_qs, u"--dev"_qs, u"/dev"_qs, u"--tmpfs"_qs, u"/tmp"_qs,
        u"--ro-bind"_qs, u"/tmp/.X11-unix"_qs, u"/tmp/.X11-unix"_qs,
        u"--bind"_qs, m_user->runtime(), m_user->runtime(),
        u"--bind"_qs, m_user->home() + u"/Downloads"_qs, m_user->home() + u"/Downloads"_qs,
        u"--ro-bind"_qs, build, build, u"--ro-bind"_qs, info.fileName(), u"/.flatpak-info"_qs,
        u"--setenv"_qs, u"XDG_CURRENT_DESKTOP"_qs, u"GNOME"_qs, u"--die-with-parent"_qs, u"--"_qs, ready,
        u"写真="_qs + photos};
    m_ready = std::make_unique<QProcess>();
    m_ready->start(m_user->program(), m_user->arguments(u"bwrap"_qs, sandbox));
    const quint64 window = waitForWindow(ReadyClass, 20000);
    QVERIFY(window);
    QVERIFY(pressButton(window));
    QVERIFY(waitUntil([] { return !windowsOfClass(SettingsClass).isEmpty(); }));
    const quint64 settings = windowsOfClass(SettingsClass).first();
    QVERIFY(ownedBy(settings, m_user->uid()));
    QVERIFY(waitUntil([settings] { return activeWindow() == settings; }, 5000));
}

// (e) A session whose bus offers no file manager: the own folder's button
// opens the folder that holds it in the default file manager (xdg-open),
// as another user with a bus of its own.
void TestAccessPlacesE2E::noFileManagerOnTheBusOpensTheParentFolder()
{
    if (QStandardPaths::findExecutable(u"xdg-open"_qs).isEmpty())
        QSKIP("xdg-open is not installed");
    OrdinaryUser plain(UserName + u"-plain"_qs, {});
    QVERIFY2(plain.failure().isEmpty(), qPrintable(plain.failure()));
    const QString parent = plain.home() + u"/kelo-held"_qs;
    const QString photos = parent + u"/写真"_qs;
    QVERIFY(plain.run(u"mkdir"_qs, {u"-p"_qs, photos}));
    QVERIFY(plain.run(u"chmod"_qs, {u"000"_qs, photos}));
    m_ready = std::make_unique<QProcess>();
    m_ready->start(plain.program(), plain.arguments(QStringLiteral(KELO_READY), {u"写真="_qs + photos}));
    const quint64 ready = waitForWindow(ReadyClass, 20000);
    QVERIFY(ready);
    QVERIFY(pressButton(ready));
    // Whichever file manager is the default for folders: with the X11
    // desktops' file managers installed too, Debian's own choice among
    // them all (the first of the desktop files, caja-folder-handler).
    quint64 shown = 0;
    QVERIFY(waitUntil([&shown] {
        QList<quint64> windows;
        for (const QString &fileManager : {FilesClass, u"dolphin"_qs, u"Thunar"_qs, u"Nemo"_qs, u"Caja"_qs})
            windows += windowsOfClass(fileManager);
        for (const quint64 window : windows) {
            if (windowName(window).startsWith(u"kelo-held"_qs))
                shown = window;
        }
        return shown != 0;
    }));
    QVERIFY(ownedBy(shown, plain.uid()));
    m_ready->kill();
    m_ready->waitForFinished();
    m_ready.reset();
    closeThroughWindowManager(shown);
}

QTEST_GUILESS_MAIN(TestAccessPlacesE2E)
#include "tst_access_places_e2e.moc"
