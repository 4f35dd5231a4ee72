// Which chooser comes up, on a session bus of the test's own: the desktop's
// through its portal where one answers, Qt's dialog where none is on the
// bus, where it has no chooser, or where it gives no answer within the
// limit. The portal here is the test's own object on that bus, which answers
// as the test row says; the desktops' real portals are driven end to end
// (tests/e2e/tst_wayland_e2e.cpp).
#include "platform/application/Application.h"
#include "platform/desktop/FolderChooser.h"
#include "tests/PrivateHome.h"
#include "tests/StandInPortal.h"
#include "tests/support/FakeDesktop.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <optional>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// How the test's portal answers OpenFile.
enum class Portal {
    Absent,          // nobody owns the portal's name, and the bus starts nothing
    WithoutChooser,  // the name is owned, with no FileChooser there
    Silent,          // OpenFile never answered
    Confirms,        // handle, then Response 0 with a folder
    Cancels,         // handle, then Response 1
    ConfirmsRemote,  // handle, then Response 0 with a folder on another machine
};

// The test's portal: OpenFile as the row says.
class FileChooserPortal : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

public:
    FileChooserPortal(QObject *owner, QDBusConnection bus, Portal how)
        : QDBusAbstractAdaptor(owner), m_bus(bus), m_how(how)
    {
    }

    QString parentWindow;
    QVariantMap options;
    // The folder a confirming chooser answers with: one that exists, as an
    // answer naming no folder is no choice.
    static inline QString s_folderUri;
    // The folder a confirming answer names, where not the default one.
    QString answer;

public slots:
    QDBusObjectPath OpenFile(const QString &parent, const QString &, const QVariantMap &given,
                             const QDBusMessage &message)
    {
        parentWindow = parent;
        options = given;
        QString sender = message.service().mid(1);
        sender.replace(u'.', u'_');
        const QString handle = PortalPath + QStringLiteral("/request/") + sender + u'/'
                               + given.value(QStringLiteral("handle_token")).toString();
        if (m_how == Portal::Silent) {
            message.setDelayedReply(true);
            return {};
        }
        // The answer comes later, as a chooser's would.
        QMetaObject::invokeMethod(this, [this, handle] { respond(handle); }, Qt::QueuedConnection);
        return QDBusObjectPath(handle);
    }

private:
    void respond(const QString &handle)
    {
        QDBusMessage response =
            QDBusMessage::createSignal(handle, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        QVariantMap results;
        const QString uri = m_how == Portal::ConfirmsRemote ? QStringLiteral("file://server/photos")
                            : !answer.isEmpty()                ? answer
                                                               : s_folderUri;
        results.insert(QStringLiteral("uris"), QStringList{uri});
        response << uint(m_how == Portal::Cancels ? 1 : 0) << results;
        m_bus.send(response);
    }

    QDBusConnection m_bus;
    Portal m_how;
};

} // namespace

Q_DECLARE_METATYPE(Portal)

class TestChooserFallback : public QObject {
    Q_OBJECT

public:
    TestChooserFallback(QByteArray address, const QTemporaryDir &dir)
        : m_address(std::move(address))
        , m_dir(dir)
    {
    }

private:
    QByteArray m_address;
    const QTemporaryDir &m_dir;
    // Passes the chooser on to the system's, with a short answer limit.
    FakeDesktop m_desktop;
    QWidget m_window;

    // Asks for a chooser from the test's portal, which answers as `how`
    // says (`answer` for the folder it confirms); true once it has
    // completed. `options` gets what the chooser was asked with.
    bool chooseThroughPortal(Portal how, const QString &answer, QVariantMap *options = nullptr)
    {
        static int serial = 0;
        const QString name = QStringLiteral("portal-remembering-%1").arg(++serial);
        QDBusConnection portalBus = QDBusConnection::connectToBus(QString::fromLatin1(m_address), name);
        const auto disconnect = qScopeGuard([&name] { QDBusConnection::disconnectFromBus(name); });
        QObject desktop;
        auto *chooser = new FileChooserPortal(&desktop, portalBus, how);
        chooser->answer = answer;
        if (!portalBus.registerService(PortalService) || !portalBus.registerObject(PortalPath, &desktop))
            return false;
        bool completed = false;
        QPointer<platform::FolderChooser> up = platform::chooseFolder(
            m_desktop, m_window, QStringLiteral("フォルダを選んでください"), QStringLiteral("選ぶ"),
            [&completed](std::optional<QUrl>) { completed = true; });
        const bool ended = QTest::qWaitFor([&] { return completed && !up; });
        if (options)
            *options = chooser->options;
        return ended;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!m_address.isEmpty(), "no private session bus");
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        m_desktop.chooserAnswerLimit = 300ms;
        QVERIFY(QDir::home().mkpath(QStringLiteral("写真")));
        FileChooserPortal::s_folderUri =
            QUrl::fromLocalFile(QDir::home().filePath(QStringLiteral("写真"))).toString(QUrl::FullyEncoded);
        QVERIFY(FileChooserPortal::s_folderUri.endsWith(QLatin1String("/%E5%86%99%E7%9C%9F")));
    }

    void whichChooser_data()
    {
        QTest::addColumn<Portal>("portal");
        QTest::addColumn<bool>("qtDialog");
        QTest::addColumn<std::optional<QUrl>>("answer");
        const std::optional<QUrl> none;
        const std::optional<QUrl> folder = QUrl(FileChooserPortal::s_folderUri);
        QTest::newRow("no portal on the bus") << Portal::Absent << true << none;
        QTest::newRow("portal without a chooser") << Portal::WithoutChooser << true << none;
        QTest::newRow("portal that does not answer") << Portal::Silent << true << none;
        QTest::newRow("desktop's chooser confirmed") << Portal::Confirms << false << folder;
        QTest::newRow("desktop's chooser cancelled") << Portal::Cancels << false << none;
        QTest::newRow("another machine's folder") << Portal::ConfirmsRemote << false << none;
    }

    void whichChooser()
    {
        QFETCH(Portal, portal);
        QFETCH(bool, qtDialog);
        QFETCH(std::optional<QUrl>, answer);

        // The portal on a connection of its own, as another process has it.
        const QString name = QStringLiteral("portal-%1").arg(QTest::currentDataTag());
        QDBusConnection portalBus = QDBusConnection::connectToBus(QString::fromLatin1(m_address), name);
        const auto disconnect = qScopeGuard([&name] { QDBusConnection::disconnectFromBus(name); });
        QObject desktop;
        auto *chooser = new FileChooserPortal(&desktop, portalBus, portal);
        if (portal != Portal::Absent) {
            QVERIFY(portalBus.registerService(PortalService));
            if (portal != Portal::WithoutChooser)
                QVERIFY(portalBus.registerObject(PortalPath, &desktop));
        }

        QList<std::optional<QUrl>> completions;
        QPointer<platform::FolderChooser> up = platform::chooseFolder(
            m_desktop, m_window, QStringLiteral("フォルダを選んでください"), QStringLiteral("選ぶ"),
            [&completions](std::optional<QUrl> folder) { completions.append(folder); });
        // Never at once: the portal is asked first.
        QVERIFY(up && !up->dialog());

        if (qtDialog) {
            QTRY_VERIFY(up && up->dialog() && up->dialog()->isVisible());
            QVERIFY(up->showsMessage());
            up->dialog()->reject();
            QTRY_COMPARE(completions.size(), 1);
            QCOMPARE(completions.first(), std::optional<QUrl>());
        } else {
            QTRY_COMPARE(completions.size(), 1);
            QCOMPARE(completions.first(), answer);
            QVERIFY(!up || !up->dialog());
            // Off screen there is no X11 window to name.
            QCOMPARE(chooser->parentWindow, QString());
            QCOMPARE(chooser->options.value(QStringLiteral("directory")).toBool(), true);
            QCOMPARE(chooser->options.value(QStringLiteral("multiple")).toBool(), false);
            QCOMPARE(chooser->options.value(QStringLiteral("accept_label")).toString(), QStringLiteral("選ぶ"));
        }
        QTRY_VERIFY(!up);
    }

    // The folder confirmed in the desktop's chooser is where the next one
    // opens, asked for by its very bytes, whether they are UTF-8 or not;
    // a folder remembered as a plain path by an earlier version opens too.
    void nextChooserOpensAtTheFolderChosen_data()
    {
        QTest::addColumn<QByteArray>("folder"); // under the test's folder
        QTest::addColumn<QString>("uri");       // how the portal names it; empty: remembered as a plain path
        QTest::newRow("not UTF-8") << QByteArray("/\xff\xfenot-utf8") << "/%FF%FEnot-utf8";
        QTest::newRow("Latin-1 byte") << QByteArray("/caf\xe9") << "/caf%E9";
        QTest::newRow("Japanese") << QByteArray("/\xe5\x86\x99\xe7\x9c\x9f") << "/%E5%86%99%E7%9C%9F";
        QTest::newRow("comma, quote and backslash") << QByteArray("/a,b \"c\" d\\e") << "/a,b%20%22c%22%20d%5Ce";
        QTest::newRow("remembered as a plain path before") << QByteArray("/\xe5\x86\x99\xe7\x9c\x9f") << "";
    }

    void nextChooserOpensAtTheFolderChosen()
    {
        QFETCH(QByteArray, folder);
        QFETCH(QString, uri);
        const QByteArray base =
            QFile::encodeName(m_dir.path()) + "/chosen-" + QByteArray::number(qHash(QTest::currentDataTag()));
        QVERIFY(::mkdir(base.constData(), 0700) == 0);
        const QByteArray path = base + folder;
        QVERIFY(::mkdir(path.constData(), 0700) == 0);
        const auto removeFolder = qScopeGuard([&path] { ::rmdir(path.constData()); });
        if (uri.isEmpty()) {
            // As the chooser remembered a folder before: its path as text.
            const QString file = privatehome::config(m_dir) + QStringLiteral("/Kelo/")
                                 + QCoreApplication::applicationName() + QStringLiteral(".conf");
            QSettings defaults(file, QSettings::IniFormat);
            defaults.setValue(QStringLiteral("folderChooser/lastChosenFolder"), QString::fromUtf8(path));
            defaults.sync();
            QCOMPARE(defaults.status(), QSettings::NoError);
        } else {
            QVERIFY(chooseThroughPortal(Portal::Confirms, QStringLiteral("file://") + QString::fromUtf8(base) + uri));
        }
        QVariantMap options;
        QVERIFY(chooseThroughPortal(Portal::Cancels, QString(), &options));
        QCOMPARE(options.value(QStringLiteral("current_folder")).toByteArray(), path + '\0');
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    if (!privatehome::use(dir))
        return 1;
    PrivateBus bus(dir);
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address());
    platform::createApplication(argc, argv, platform::Screen::Offscreen);
    TestChooserFallback test(bus.address(), dir);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chooser_fallback.moc"
