// The places where folder access is changed, opened for an ordinary user
// (root lists every folder) in that user's own Wayland sessions under the
// desktops' compositors: GNOME Files under mutter, Dolphin under KWin, each
// the one file manager on the session's bus. The readiness window runs on
// XWayland; the file managers are native Wayland clients.
#include "SessionUser.h"
#include "XSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <csignal>
#include <functional>
#include <memory>
#include <pwd.h>
#include <unistd.h>

using namespace e2e;

namespace {

const QString ReadyClass = QStringLiteral("KeloReady");
const QString UserName = QStringLiteral(KELO_E2E_USER);

// Makes the session named by the test row the one the e2e helpers work in.
bool enterSession(const QByteArray &variable)
{
    const QByteArray state = qgetenv(variable.constData());
    qputenv("KELO_E2E_STATE", state);
    return !state.isEmpty() && QFile::exists(QFile::decodeName(state) + QStringLiteral("/env"));
}

// The user's process of `program` (its name as the kernel keeps it), 0
// while there is none.
qint64 usersProcess(const QString &program, uint uid)
{
    const QStringList entries = QDir(u"/proc"_qs).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        QFile comm(u"/proc/"_qs + entry + u"/comm"_qs);
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != program.toUtf8())
            continue;
        if (QFileInfo(u"/proc/"_qs + entry).ownerId() == uid)
            return entry.toLongLong();
    }
    return 0;
}

} // namespace

class TestAccessPlacesWaylandE2E : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void ownClosedFolderShowsItsPropertiesAndComesBack_data();
    void ownClosedFolderShowsItsPropertiesAndComesBack();

private:
    SessionUser m_user;
    std::unique_ptr<QProcess> m_ready;
    qint64 m_placeProcess = 0;
};

void TestAccessPlacesWaylandE2E::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("an ordinary user's session needs root to make the user");
    m_user = SessionUser(UserName);
    QVERIFY2(m_user.exists(), "the user's session fixture made no user");
    if (!m_user.canRun(QStringLiteral(KELO_READY)))
        QSKIP("an ordinary user cannot reach the built programs: the build lies in a folder only its owner may enter "
              "(scripts/test builds elsewhere then)");
}

void TestAccessPlacesWaylandE2E::cleanup()
{
    if (m_ready) {
        m_ready->kill();
        m_ready->waitForFinished();
        m_ready.reset();
    }
    if (m_placeProcess > 0)
        ::kill(static_cast<pid_t>(m_placeProcess), SIGTERM);
    m_placeProcess = 0;
}

void TestAccessPlacesWaylandE2E::ownClosedFolderShowsItsPropertiesAndComesBack_data()
{
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<QString>("fileManager");
    QTest::newRow("GNOME (mutter) with GNOME Files") << QByteArray("KELO_E2E_GNOME") << u"nautilus"_qs;
    QTest::newRow("KDE Plasma (KWin) with Dolphin") << QByteArray("KELO_E2E_KDE") << u"dolphin"_qs;
}

// (a) The user's own folder of mode 000: its button brings the file
// manager's properties of it up, and active (the readiness window on
// XWayland is no longer); closed meanwhile, the readiness window comes back
// when the user leaves the properties for another application; the access
// given ends it with status 0 and nothing written.
void TestAccessPlacesWaylandE2E::ownClosedFolderShowsItsPropertiesAndComesBack()
{
    QFETCH(QByteArray, session);
    QFETCH(QString, fileManager);
    QVERIFY2(enterSession(session), "the user's Wayland session fixture is not running");
    const QString photos = m_user.home() + u"/kelo-wayland/写真 "_qs + fileManager;
    QVERIFY(m_user.run(u"mkdir"_qs, {u"-p"_qs, photos}));
    QVERIFY(m_user.run(u"chmod"_qs, {u"000"_qs, photos}));

    m_ready = std::make_unique<QProcess>();
    m_ready->start(u"setpriv"_qs, m_user.arguments(QStringLiteral(KELO_READY), {u"写真="_qs + photos}));
    const quint64 window = waitForWindow(ReadyClass, 20000);
    QVERIFY(window);
    const QRect screen = grabScreen().rect();
    const QPoint probe = screen.center();
    const QColor before = grabScreen().pixelColor(probe);

    // The user clicks the window's title bar, then presses Space.
    const QRect frame = frameGeometry(window);
    const QRect client = clientGeometry(window);
    QVERIFY(input({u"mousemove"_qs, QString::number(frame.x() + 60), QString::number((frame.top() + client.top()) / 2),
                   u"sleep"_qs, u"0.1"_qs, u"click"_qs, u"1"_qs}));
    QVERIFY(waitUntil([window] { return activeWindow() == window; }, 5000));
    QVERIFY(input({u"key"_qs, u"space"_qs}));

    QVERIFY(waitUntil([this, &fileManager] { return (m_placeProcess = usersProcess(fileManager, m_user.uid())) != 0; }));
    // Its window comes up in the middle, and active: no XWayland window is.
    QVERIFY(waitUntil([&probe, &before] { return grabScreen().pixelColor(probe) != before; }));
    QVERIFY2(waitUntil([window] { return activeWindow() != window; }, 5000), "the properties did not come to the front");

    // Closed now, the readiness window only goes away; leaving the
    // properties for another application brings it back.
    QVERIFY(closeThroughWindowManager(window));
    QVERIFY(waitUntil([] { return !windowVisible(ReadyClass); }, 5000));
    Program other(u"xterm"_qs, {u"-class"_qs, u"KeloOtherApp"_qs, u"-geometry"_qs, u"40x8+40+600"_qs, u"-e"_qs,
                                u"sleep"_qs, u"120"_qs});
    const quint64 otherWindow = waitForWindow(u"KeloOtherApp"_qs, 15000);
    QVERIFY(otherWindow);
    // KWin activates the new window by itself, mutter once it is clicked.
    const QPoint otherCentre = clientGeometry(otherWindow).center();
    QVERIFY(input({u"mousemove"_qs, QString::number(otherCentre.x()), QString::number(otherCentre.y()), u"sleep"_qs,
                   u"0.1"_qs, u"click"_qs, u"1"_qs}));
    QVERIFY2(waitUntil([] { return windowVisible(ReadyClass); }, 10000), "leaving the properties brought nothing back");

    QVERIFY(m_user.run(u"chmod"_qs, {u"700"_qs, photos}));
    QVERIFY(m_ready->waitForFinished(5000));
    E2E_VERIFY_EXITED(*m_ready, "");
}

QTEST_GUILESS_MAIN(TestAccessPlacesWaylandE2E)
#include "tst_access_places_wayland_e2e.moc"
