#include "OrdinaryUser.h"
#include "XSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace e2e;

namespace {

const QString UserName = QStringLiteral("kelo-e2e");
const QString FilesClass = QStringLiteral("org.gnome.Nautilus");
const QString PressClass = QStringLiteral("kelo_access_press");

// GNOME Files as the one file manager of the user's session.
const QByteArray NautilusService = "[D-BUS Service]\n"
                                   "Name=org.freedesktop.FileManager1\n"
                                   "Exec=/usr/bin/nautilus --gapplication-service\n";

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

// Polls until `condition` holds or `timeoutMs` passes.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 20000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace

class TestAccessPlacesE2E : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void ownClosedFolderShowsItsPropertiesInFront();
    void driveNotConnectedShowsWhereItWouldBe();

private:
    // Starts the press window as the user, with one button per path; its
    // window, or 0.
    quint64 startPresses(const QList<QByteArray> &paths);
    // Presses button `index` (from 0) of the press window as a user would.
    bool press(quint64 window, int index);

    std::unique_ptr<OrdinaryUser> m_user;
    std::unique_ptr<QProcess> m_presses;
    QTemporaryDir m_rootDir;
};

void TestAccessPlacesE2E::initTestCase()
{
    if (display().isEmpty())
        QSKIP("no test session");
    if (::geteuid() != 0)
        QSKIP("an ordinary user's case needs root to make the user");
    for (const char *tool : {"nautilus", "setpriv", "useradd", "dbus-daemon"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
    }
    m_user = std::make_unique<OrdinaryUser>(UserName, QList<std::pair<QString, QByteArray>>{
                                                          {u"org.freedesktop.FileManager1.service"_qs, NautilusService}});
    QVERIFY2(m_user->failure().isEmpty(), qPrintable(m_user->failure()));
    QVERIFY(m_rootDir.isValid());
}

void TestAccessPlacesE2E::cleanup()
{
    if (m_presses) {
        m_presses->kill();
        m_presses->waitForFinished();
        m_presses.reset();
    }
    for (const quint64 window : windowsOfClass(FilesClass))
        closeThroughWindowManager(window);
    waitUntil([] { return windowsOfClass(FilesClass).isEmpty(); }, 10000);
}

quint64 TestAccessPlacesE2E::startPresses(const QList<QByteArray> &paths)
{
    QStringList arguments;
    for (const QByteArray &path : paths)
        arguments.append(QString::fromUtf8(path));
    m_presses = std::make_unique<QProcess>();
    m_presses->start(m_user->program(), m_user->arguments(QStringLiteral(KELO_ACCESS_PRESS), arguments));
    return waitForWindow(PressClass, 20000);
}

bool TestAccessPlacesE2E::press(quint64 window, int index)
{
    const QRect area = clientGeometry(window);
    // The buttons stack from the layout's margin down, 40 high, 6 apart.
    const int x = area.x() + 40;
    const int y = area.y() + 11 + 20 + index * 46;
    return input({u"mousemove"_qs, QString::number(x), QString::number(y), u"click"_qs, u"1"_qs});
}

// (a) The user's own folder of mode 000: its properties come up, in front,
// from GNOME Files running as that user. Before it, root's folder of mode
// 700 was pressed: nothing this user can change, so nothing is started for
// it (no second window, none before this one).
void TestAccessPlacesE2E::ownClosedFolderShowsItsPropertiesInFront()
{
    const QString places = m_user->home() + u"/kelo-places"_qs;
    QVERIFY(m_user->run(u"mkdir"_qs, {u"-p"_qs, places + u"/写真"_qs}));
    QVERIFY(m_user->run(u"chmod"_qs, {u"000"_qs, places + u"/写真"_qs}));
    const QString rootsFolder = m_rootDir.filePath(u"私物"_qs);
    QVERIFY(QDir().mkpath(rootsFolder));
    QFile::setPermissions(m_rootDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                | QFile::ExeOther);
    QFile::setPermissions(rootsFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const quint64 presses = startPresses({rootsFolder.toUtf8(), (places + u"/写真"_qs).toUtf8()});
    QVERIFY(presses);
    QVERIFY(press(presses, 0));
    QVERIFY(press(presses, 1));
    QVERIFY(waitUntil([] { return !windowsOfClass(FilesClass).isEmpty(); }));
    const quint64 properties = windowsOfClass(FilesClass).first();
    QVERIFY(ownedBy(properties, m_user->uid()));
    QCOMPARE(windowName(properties), QStringLiteral("プロパティ"));
    // In front: the window manager made it the active window.
    QVERIFY(waitUntil([properties] { return activeWindow() == properties; }, 5000));
    QCOMPARE(windowsOfClass(FilesClass).size(), 1);
}

// (b) A folder on a drive that isn't connected: GNOME Files at the user's
// removable-media folder, where the drive comes when it is connected.
void TestAccessPlacesE2E::driveNotConnectedShowsWhereItWouldBe()
{
    const QString media = u"/media/"_qs + UserName;
    QVERIFY(QDir().mkpath(media));
    const QString drive = media + u"/KELO-SD"_qs;
    QDir(drive).removeRecursively();
    const quint64 presses = startPresses({(drive + u"/写真"_qs).toUtf8()});
    QVERIFY(presses);
    QVERIFY(press(presses, 0));
    QVERIFY(waitUntil([] { return !windowsOfClass(FilesClass).isEmpty(); }));
    const quint64 folder = windowsOfClass(FilesClass).first();
    QVERIFY(ownedBy(folder, m_user->uid()));
    // Titled "読み込み中…" (loading) at first, then by the folder shown.
    QVERIFY(waitUntil([folder] { return windowName(folder) == UserName; }, 10000));
    QVERIFY(waitUntil([folder] { return activeWindow() == folder; }, 5000));
}

QTEST_GUILESS_MAIN(TestAccessPlacesE2E)
#include "tst_access_places_e2e.moc"
